// The history viewer's window: charts, the table of records and a summary for
// one or more history logs. Other windows open it with show_history_viewer.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QStringList>
#include <QTableView>
#include <memory>

#include "viewer/history_charts.hpp"
#include "viewer/record_table_model.hpp"

namespace viewer {

class viewer_window final : public QMainWindow {
public:
    explicit viewer_window(QWidget* parent = nullptr);
    ~viewer_window() override;

    // Shows these logs instead of those on show, one after another in
    // file-name order. Logs that cannot be read are named in one box; the
    // others are shown. When none can be read, those on show stay.
    void open_logs(const QStringList& paths);

    // Both return false after telling the user in a box.
    bool export_csv(const QString& path);
    bool export_chart_png(const QString& path);

    const history_on_show& on_show() const { return shown_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build_menus();
    void apply_filter();
    void fill_unit_filter();
    void fill_series_list();
    void select_record(int record);
    void choose_logs();
    void choose_csv();
    void choose_png();

    history_on_show shown_;
    record_table_model model_;
    QTableView* table_;
    QComboBox* event_filter_;
    QComboBox* unit_filter_;
    QListWidget* series_list_;
    QLabel* summary_;
    QWidget* chart_pane_;
    std::unique_ptr<history_charts> charts_;
    QStringList hidden_series_;  // unticked by the user, by name, kept across filters
    bool filling_ = false;
};

// Opens a window of its own on the log at `path`; it is deleted when closed.
viewer_window* show_history_viewer(const QString& path, QWidget* parent = nullptr);

}  // namespace viewer
