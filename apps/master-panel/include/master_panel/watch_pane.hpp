// SPDX-License-Identifier: GPL-3.0-or-later
// The Watch pane: the chosen slaves' and pods' sensors read every interval,
// drawn live with the history viewer's charts, optionally recorded as CSV.
#pragma once

#include <QCheckBox>
#include <QDateTime>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/sensor_watch.hpp"
#include "ardfunc/traced_port.hpp"
#include "desktop/action_runner.hpp"
#include "master_panel/local_clock.hpp"
#include "viewer/chart_view.hpp"
#include "viewer/history_charts.hpp"
#include "viewer/history_records.hpp"
#include "viewer/series_list.hpp"

namespace master_panel {

// How long the charts keep readings.
inline constexpr std::chrono::hours watch_kept{6};

class watch_pane final : public QDockWidget {
public:
    // Each round runs through `actions` between the user's actions, its
    // bytes traced into `trace`, its readings stamped by the window's clock
    // `now`; `status` shows the pane's news in the window's status bar.
    watch_pane(desktop::action_runner& actions, ardfunc::traced_port::sink trace,
               std::function<void(const QString&)> status, local_clock now, QWidget* parent = nullptr);
    ~watch_pane() override;

    // The line the rounds run on, for the shortest interval.
    void set_line(long long speed, std::chrono::milliseconds read_timeout);

    // Starts watching the chosen units at the typed interval, first asking
    // for the CSV's name when recording is on; false, with why in the status
    // bar and beside the interval, when the interval is not a number of
    // seconds the line can serve or nothing is chosen.
    bool start();
    // Stops watching (an unplug too); the charts stay.
    void stop();
    // The CSV's name while recording; empty asks the user when watching starts.
    void record_to(const QString& path) { record_path_ = path; }

    bool watching() const { return timer_->isActive(); }
    bool recording() const { return recording_.isOpen(); }
    int rounds() const { return rounds_; }
    int bad_replies() const { return bad_replies_; }
    // The readings the charts hold, oldest first.
    const std::vector<ardfunc::history_entry>& readings() const { return shown_.logs.front().contents.entries; }
    const viewer::history_charts& charts() const { return *charts_; }

private:
    std::vector<ardfunc::watched_unit> chosen_units() const;
    void update_shortest();
    void poll();
    void round_ended(const std::vector<ardfunc::sensor_reading>& readings);
    void record(const std::vector<ardfunc::history_entry>& rows);
    void stop_recording(const QString& why);
    void redraw();
    void show_status();

    desktop::action_runner& actions_;
    ardfunc::traced_port::sink trace_;
    std::function<void(const QString&)> status_;
    local_clock now_;
    long long speed_ = 9600;
    std::chrono::milliseconds read_timeout_{1000};
    std::array<QCheckBox*, ardfunc::watched_slave_limit> slaves_{};
    std::array<QCheckBox*, ardfunc::watched_pod_limit> pods_{};
    QLineEdit* interval_ = nullptr;
    QLabel* shortest_ = nullptr;
    QCheckBox* record_ = nullptr;
    QPushButton* start_ = nullptr;
    QTimer* timer_ = nullptr;
    std::unique_ptr<viewer::history_charts> charts_;
    viewer::series_list* legend_ = nullptr;
    viewer::history_on_show shown_;
    std::vector<ardfunc::watched_unit> units_;
    int rounds_ = 0;
    int bad_replies_ = 0;
    // The recording: rows built by the CSV writer into `csv_text_`, written to
    // the file each round, synced each minute.
    QString record_path_;
    QFile recording_;
    std::ostringstream csv_text_;
    std::unique_ptr<ardfunc::history_csv_writer> csv_;
    QDateTime last_sync_;
};

}  // namespace master_panel
