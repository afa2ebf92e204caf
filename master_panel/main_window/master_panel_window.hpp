// The master panel's window: the connect screen, then the panel, with the Traffic pane.
#pragma once

#include <QMainWindow>
#include <chrono>
#include <memory>

#include "ardfunc/traced_port.hpp"
#include "panel/panel_screen.hpp"
#include "serial/qt_serial_port.hpp"
#include "window/qt_message_boxes.hpp"
#include "main_window/traffic_pane.hpp"

namespace master_panel {

class master_panel_window final : public QMainWindow {
public:
    explicit master_panel_window(std::chrono::milliseconds read_timeout = serial::read_timeout,
                                 local_clock now = &QDateTime::currentDateTime, QWidget* parent = nullptr);
    ~master_panel_window() override;

    // The connect screen's OK: "COM" + port text, the speed by the whole-number rule.
    void open_com(const QString& port, const QString& speed);

    bool connected() const { return port_ != nullptr; }
    panel_screen* panel() const { return panel_; }
    traffic_pane* traffic() const { return traffic_; }

private:
    void show_connect_screen();
    void show_panel();
    void replace_screen(QWidget* next);
    // One exchange at a time on this thread, the window kept painting and
    // its input shut; a serial failure goes back to the connect screen.
    void run(const exchange& action, const std::function<void()>& then);
    void connection_lost(const std::string& reason);

    window::qt_message_boxes boxes_;
    std::chrono::milliseconds read_timeout_;
    local_clock now_;
    traffic_pane* traffic_;
    panel_screen* panel_ = nullptr;
    std::unique_ptr<serial::qt_serial_port> port_;
    std::unique_ptr<ardfunc::traced_port> traced_;
    QString last_port_text_ = "3";
    QString last_speed_text_ = "9600";
    bool busy_ = false;
};

}  // namespace master_panel
