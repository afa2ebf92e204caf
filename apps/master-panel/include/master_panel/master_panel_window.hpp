// SPDX-License-Identifier: GPL-3.0-or-later
// The master panel's window: the connect screen, then the panel, with the Traffic pane.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <chrono>
#include <filesystem>
#include <string>

#include "desktop/action_runner.hpp"
#include "desktop/connect_screen.hpp"
#include "desktop/port_runner.hpp"
#include "master_panel/traffic_pane.hpp"
#include "master_panel/watch_pane.hpp"
#include "master_panel/panel_screen.hpp"
#include "serial/port.hpp"
#include "window_basics/log_folder.hpp"

namespace master_panel {

class master_panel_window final : public QMainWindow {
public:
    // Dumped logs go into the folder the user chose last (File → Log folder…),
    // else into `start_folder` (by default the one the program started in)
    // when it may be written and is not the program's own, else into
    // Documents' "Plant watering logs".
    explicit master_panel_window(std::chrono::milliseconds read_timeout = serial::read_timeout,
                                 local_clock now = &QDateTime::currentDateTime,
                                 const std::filesystem::path& start_folder = desktop::start_folder(),
                                 QWidget* parent = nullptr);
    ~master_panel_window() override;

    // The connect screen's OK: "COM" + port text, the speed by the whole-number rule.
    void open_com(const QString& port, const QString& speed);

    bool connected() const { return port_.is_open(); }
    // File → Disconnect: the watch stopped, a round on the line cancelled, the
    // port closed and the connect screen back, nothing told. Not while an
    // action runs (its progress dialog has Cancel).
    void end_connection();
    // An exchange runs, or its boxes are still open.
    bool busy() const { return actions_.busy(); }
    // The panel once connected; kept, hidden, while the connect screen is back after a hang-up.
    panel_screen* panel() const { return panel_; }
    traffic_pane* traffic() const { return traffic_; }
    // View → Watch: the sensors read every interval, drawn live.
    watch_pane* watch() const { return watch_; }
    window_basics::log_folder& log_folder() { return log_folder_; }

protected:
    // Closing mid-action cancels the exchange; nothing more is shown.
    void closeEvent(QCloseEvent* event) override;

private:
    void show_connect_screen();
    void show_panel();
    void replace_screen(QWidget* next);
    void connection_lost(const std::string& reason);
    // The watch stopped and hidden until the next connection.
    void end_watch();
    // The dock in front of its tab, at a fair share of the window the first time.
    void show_dock(QDockWidget* dock);

    local_clock now_;
    window_basics::log_folder log_folder_;
    traffic_pane* traffic_;
    // The status bar: how the watch goes at its left (hidden while a passing
    // message shows), the connection at its right, always.
    QLabel* watch_status_;
    QLabel* connection_;
    std::vector<QDockWidget*> docks_sized_;
    std::chrono::milliseconds read_timeout_;
    watch_pane* watch_ = nullptr;
    panel_screen* panel_ = nullptr;
    QWidget* panel_page_ = nullptr;  // the panel in its scroll area
    QString last_port_text_ = desktop::initial_port_text;
    QString last_speed_text_ = desktop::initial_speed_text;
    desktop::port_runner port_;
    desktop::action_runner actions_;
};

}  // namespace master_panel
