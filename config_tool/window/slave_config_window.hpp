// The tool's single window: the connect screen, then the configuration screen.
#pragma once

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <functional>
#include <memory>

#include "serial_port/qt_serial_port.hpp"
#include "window/qt_message_boxes.hpp"

namespace window {

inline const QStringList id_names = {"ID 1", "ID 2", "ID 3", "ID 4", "ID 5", "ID 6"};

class slave_config_window final : public QWidget {
public:
    explicit slave_config_window(std::chrono::milliseconds read_timeout = serial::read_timeout,
                                 QWidget* parent = nullptr);
    ~slave_config_window() override;

    // The connect screen, with the entries' texts given (as last typed after a
    // lost connection).
    void startwindow(const QString& port_text = "3", const QString& speed_text = "9600");
    void mainwindow();

    void open_com(const QString& port, const QString& speed);
    void send();
    void dump_history_log();
    void clear_history();

    serial::qt_serial_port* serial_port() const { return serial_port_.get(); }

private:
    // Runs one exchange with the unit at a time; a serial failure closes the
    // port and returns to the connect screen after one "Error" box.
    void run_action(const std::function<std::vector<ardfunc::message>(ardfunc::ser_com&)>& action);
    void connection_lost(const std::string& reason);
    void line_failed_while_idle(const std::string& reason);
    void remove_every_widget();
    void suggest_present_ports(QLineEdit* port_entry);
    void finish_port_scan();

    QGridLayout* grid_;
    qt_message_boxes boxes_;
    std::chrono::milliseconds read_timeout_;
    std::unique_ptr<serial::qt_serial_port> serial_port_;
    QComboBox* id_menu_ = nullptr;
    QLineEdit* num_entry_ = nullptr;
    QString last_port_text_ = "3";
    QString last_speed_text_ = "9600";
    bool busy_ = false;
    std::string lost_during_action_;  // a line failure seen while an action showed a box
    QThread* port_scan_ = nullptr;
};

}  // namespace window
