// SPDX-License-Identifier: GPL-3.0-or-later
// The history viewer's window: charts, the table of records and a summary for
// one or more history logs. Other windows open it with show_history_viewer.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QStringList>
#include <QTableView>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "progress/delayed_progress.hpp"
#include "charts/chart_view.hpp"
#include "charts/series_list.hpp"
#include "viewer/history_charts.hpp"
#include "viewer/history_reading.hpp"
#include "viewer/record_table_model.hpp"

namespace viewer {

class viewer_window final : public QMainWindow {
public:
    explicit viewer_window(QWidget* parent = nullptr);
    ~viewer_window() override;

    // Shows these logs, and the logs in these folders, instead of those on
    // show, one after another (see log_order_before); a folder's other files
    // that read as logs are offered in a bar above the charts (see
    // read_history). Logs that cannot be read (a FIFO, a read error, one too
    // large for memory) are named in one box; the others are shown, and what
    // was named is the newest in recent_logs(). When none can be read, those
    // on show stay. The logs are read on threads of their own while the
    // window paints, with a progress dialog and Cancel after half a second;
    // this returns once they are on show, cancelled, or the window was closed
    // meanwhile (a closed window is closed only then).
    void open_logs(const std::vector<std::filesystem::path>& sources);
    void open_logs(const QStringList& sources);

    // Each returns false after telling the user in a box. The picture is
    // `size` pixels (the PDF's page `size` points), both charts as on show
    // under a title (the logs' names and the time span), the legend of the
    // series on show below them.
    bool export_csv(const QString& path);
    bool export_chart_png(const QString& path, QSize size);
    bool export_chart_pdf(const QString& path, QSize size);
    QString picture_title() const;

    const history_on_show& on_show() const { return shown_; }
    // How records two dumps share are shown: once, unless View > Count Every
    // Record in Every Log is on (remembered).
    repeats_shown repeats() const;
    const history_charts& charts() const { return *charts_; }

    // How one log is read; tests put a slow or failing reader here.
    void set_log_reader(log_reader reader) { read_log_ = std::move(reader); }

    // The name an export is offered under, without its extension: the log's
    // own, the folder's of logs from one folder.
    QString export_name() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct log_reading;
    // The logs read, or nothing when the reading was cancelled.
    std::optional<history_reading> read_in_background(const std::vector<std::filesystem::path>& sources);
    void show_logs(history_reading read, const std::vector<std::filesystem::path>& sources);
    void let_go_of_records();
    void show_history();  // the history on show, in every part of the window
    void show_offer();
    void add_offered();
    void set_title();
    void cancel_reading();
    void paint_reading(QProgressDialog& dialog) const;
    void build_menus();
    void fill_recent_menu();
    // Shows the records the filter lets through: `anew` for a history just
    // opened, else as a change of filter, which keeps the zoom.
    void apply_filter(bool anew);
    void fill_unit_filter();
    void select_record(int record);
    void choose_logs();
    void choose_folder();
    void choose_csv();
    void choose_png();
    void choose_pdf();

    history_on_show shown_;
    record_table_model model_;
    QTableView* table_;
    QComboBox* event_filter_;
    QComboBox* unit_filter_;
    charts::series_list* series_list_;
    QLabel* summary_;
    QWidget* chart_pane_;
    QMenu* recent_menu_ = nullptr;
    QAction* every_record_ = nullptr;  // View > Count Every Record in Every Log
    std::unique_ptr<history_charts> charts_;
    bool filling_ = false;
    QString readout_;  // the last readout shown in the status bar
    QFrame* offer_bar_;
    QLabel* offer_text_;
    // Kept, so that the recent list written while logs are shown reaches the
    // disk from the event loop after they are painted: a settings file is synced
    // to disk as it is written, which can take a tenth of a second.
    QSettings* settings_;
    log_reader read_log_ = ardfunc::for_each_history_entry_in_file;
    std::vector<std::filesystem::path> sources_;  // as named for the logs on show
    std::vector<std::filesystem::path> offered_;
    std::shared_ptr<log_reading> reading_;  // while logs are read
    QEventLoop* waiting_ = nullptr;         // for them
    int logs_read_ = 0, logs_to_read_ = 0;
    bool close_when_read_ = false;
    progress::delayed_progress progress_;
};

// The size of the last picture exported, as the next export offers it.
QSize picture_size();
inline constexpr QSize default_picture_size{1600, 1000};

// The logs and folders opened last, newest first, as File > Open Recent
// offers them: at most recent_log_count, each a path of sane length (a
// damaged settings file costs nothing), as the system gave it.
std::vector<std::filesystem::path> recent_logs();
inline constexpr int recent_log_count = 10;
inline constexpr int longest_recent_path = 4096;

// Opens a window of its own on the log at `path`; it is deleted when closed.
viewer_window* show_history_viewer(const QString& path, QWidget* parent = nullptr);

}  // namespace viewer
