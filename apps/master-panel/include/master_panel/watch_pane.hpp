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
#include <optional>
#include <sstream>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/round_schedule.hpp"
#include "ardfunc/sensor_watch.hpp"
#include "ardfunc/traced_port.hpp"
#include "desktop/action_runner.hpp"
#include "master_panel/local_clock.hpp"
#include "master_panel/number_field.hpp"
#include "master_panel/watch_readings.hpp"
#include "charts/series_list.hpp"
#include "viewer/history_charts.hpp"

namespace master_panel {

// How long the charts keep readings.
inline constexpr std::chrono::hours watch_kept{6};

// "watch 03-02-2026 12-04.csv": the recording's name offered first, dated as
// the history logs are.
QString default_recording_name(const QDateTime& at);

class watch_pane final : public QDockWidget {
public:
    // Each round runs through `actions` between the user's actions, its
    // bytes traced into `trace`, its readings stamped by the window's clock
    // `now`; `status` shows how the watch goes (round, replies, recording)
    // in the window's status bar.
    watch_pane(desktop::action_runner& actions, ardfunc::traced_port::sink trace,
               std::function<void(const QString&)> status, local_clock now, QWidget* parent = nullptr);
    ~watch_pane() override;

    // The line the rounds run on: its name for the CSV's file column, its
    // speed and time-out for the shortest interval.
    void set_line(const QString& port_name, long long speed, std::chrono::milliseconds read_timeout);

    // Starts watching the chosen units at the typed interval, first asking
    // for the CSV's name when recording is on; the charts start empty. False,
    // with why beside the field and in the status bar, when the interval is
    // not a number of seconds the line can serve or nothing is chosen.
    bool start();
    // Stops watching (an unplug too); the charts stay. A round on the line
    // then ends without a trace in them or in the recording.
    void stop();
    // The CSV's name while recording; empty asks the user when watching starts.
    void record_to(const QString& path) { record_path_ = path; }

    bool watching() const { return schedule_.has_value(); }
    bool recording() const { return recording_.isOpen(); }
    // A round's exchange is on the line or its end not yet handled.
    bool round_running() const { return round_running_; }
    int rounds() const { return rounds_; }
    int bad_replies() const { return bad_replies_; }
    // The readings the charts hold, oldest first.
    const std::deque<ardfunc::history_entry>& readings() const { return kept_.entries(); }
    const viewer::history_charts& charts() const { return *charts_; }

    // What the end of a round of this watch does with its readings: stamps
    // them with the clock, keeps, draws and records them. Rounds call it;
    // public for the benchmarks, which feed it rounds without a line.
    void take_round(const std::vector<ardfunc::sensor_reading>& readings);

private:
    std::vector<ardfunc::watched_unit> chosen_units() const;
    void update_shortest();
    // Starts the round that is due, if one is, and sets the timer for the next.
    void on_schedule();
    void poll();
    bool open_recording(const QString& path);
    // The round's rows, `text` of the CSV writer, appended to the recording.
    void record(const std::string& text);
    void stop_recording(const QString& why);
    // Every call into the charts: the kept readings brought onto them, the
    // hint they show while there are none.
    void show_on_charts();
    void show_status();

    desktop::action_runner& actions_;
    ardfunc::traced_port::sink trace_;
    std::function<void(const QString&)> status_;
    local_clock now_;
    QString port_name_;
    long long speed_ = 9600;
    std::chrono::milliseconds read_timeout_{1000};
    std::array<QCheckBox*, ardfunc::watched_slave_limit> slaves_{};
    std::array<QCheckBox*, ardfunc::watched_pod_limit> pods_{};
    QLineEdit* interval_ = nullptr;
    QLabel* shortest_ = nullptr;
    QCheckBox* record_ = nullptr;
    QPushButton* start_ = nullptr;
    refusal_caption* refusals_ = nullptr;
    // Wakes the pane when the next round is due; the schedule, not the
    // timer, says whether it is (a timer may wake early).
    QTimer* timer_ = nullptr;
    std::optional<ardfunc::round_schedule> schedule_;
    std::unique_ptr<viewer::history_charts> charts_;
    charts::series_list* legend_ = nullptr;
    watch_readings kept_{watch_kept};
    std::vector<ardfunc::watched_unit> units_;
    // Each start makes a new watch; a round ending for another is dropped.
    int watch_id_ = 0;
    bool round_running_ = false;
    int rounds_ = 0;
    int bad_replies_ = 0;
    // The recording: rows built by the CSV writer into `csv_text_`, appended
    // to the file each round, synced each minute of the window's clock.
    QString record_path_;
    QFile recording_;
    QString recorded_to_;         // the last recording's path, kept after it ends
    bool recording_failed_ = false;
    qint64 recorded_size_ = 0;    // the file's bytes up to its last complete row
    std::ostringstream csv_text_;
    std::unique_ptr<ardfunc::history_csv_writer> csv_;
    QDateTime last_sync_;
};

}  // namespace master_panel
