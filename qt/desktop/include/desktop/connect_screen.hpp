// The connect screen: where the user names the serial port and its speed.
// Shared by every window program that talks to a unit.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <functional>
#include <string>

#include "desktop/port_runner.hpp"

namespace desktop {

// Its texts, as the users know them.
inline const QString port_label_text = "Enter COM port number:";
inline const QString speed_label_text = "Enter COM port speed:";
inline const QString ok_text = "OK";
inline const QString initial_port_text = "3";
inline const QString initial_speed_text = "9600";
inline const QString open_failed_title = "Error";
inline const QString open_failed_text = "Can't open this COM port.";
inline const QString connection_lost_text = "The connection to the COM port was lost.";

// The one "Error" box for a port that went away, with the reason as detail;
// the window is back on its connect screen when it shows.
void show_connection_lost(QWidget* parent, const std::string& reason);

// Row 0: "Enter COM port number:" and the port entry; row 1: "Enter COM port
// speed:" and the speed entry; row 2: OK. The port entry suggests the ports
// present, listed on a thread of its own once the event loop runs.
class connect_screen final : public QWidget {
public:
    connect_screen(const QString& port_text, const QString& speed_text, QWidget* parent = nullptr);
    ~connect_screen() override;

    // Called with both entries' texts as they are when OK is clicked.
    void on_ok(std::function<void(const QString& port_text, const QString& speed_text)> handler);

    QLineEdit* port_entry() const { return port_entry_; }
    QLineEdit* speed_entry() const { return speed_entry_; }

private:
    void suggest_present_ports();

    QLineEdit* port_entry_;
    QLineEdit* speed_entry_;
    QPushButton* ok_;
    QThread* port_scan_ = nullptr;
};

// The OK action: the speed read by the whole-number rule (not a number: does
// nothing, returns false), the device named "COM" + the port text, opened on
// `port`. A failure shows the "Error" box "Can't open this COM port." with
// the reason beneath it. True when the port is open.
bool open_typed_port(port_runner& port, const QString& port_text, const QString& speed_text, QWidget* parent);

}  // namespace desktop
