// SPDX-License-Identifier: GPL-3.0-or-later
// The connect screen: where the user names the serial port and its speed.
// Shared by every window program that talks to a unit.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <QAbstractItemModel>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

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

// The device the port entry's text opens: "COM" + the text, mapped.
std::string typed_device(const QString& port_text);

// The detail of the box: the plain explanation in words a person understands,
// then the system's own words where they help (serial::connection_lost_detail).
QString connection_lost_detail(const std::string& device, const std::string& reason);

// The one "Error" box for a port that went away, with the detail beneath;
// the window is back on its connect screen when it shows.
void show_connection_lost(QWidget* parent, const std::string& device, const std::string& reason);

// A serial port present: the port entry's text that opens it, and the
// adapter's own words for it where the system gives them ("USB-SERIAL CH340").
struct listed_port {
    QString text;
    QString description;
    bool operator==(const listed_port&) const = default;
};
using port_lister = std::function<std::vector<listed_port>()>;
// The system's list (QSerialPortInfo). Takes a while: never on the GUI thread.
std::vector<listed_port> system_ports();

// How often the ports present are listed again while a connect screen shows.
inline constexpr std::chrono::milliseconds port_list_interval{1500};

// slave-config binds no key on its screens; master-panel's Enter presses OK.
enum class enter_key { does_nothing, presses_ok };

// Row 0: "Enter COM port number:" and the port entry; row 1: "Enter COM port
// speed:" and the speed entry; row 2: OK. The port entry suggests, with their
// descriptions, the ports that appeared while the screen showed (newest
// first), the port that opened last, then the other ports present; they are
// listed on a thread of their own, once the event loop runs and then every
// port_list_interval. The speed entry suggests the speed that opened last.
class connect_screen final : public QWidget {
public:
    connect_screen(const QString& port_text, const QString& speed_text, QWidget* parent = nullptr,
                   enter_key enter = enter_key::does_nothing, port_lister lister = system_ports);
    ~connect_screen() override;

    // Called with both entries' texts as they are when OK is clicked.
    void on_ok(std::function<void(const QString& port_text, const QString& speed_text)> handler);

    QLineEdit* port_entry() const { return port_entry_; }
    QLineEdit* speed_entry() const { return speed_entry_; }
    // The port entry's suggestions, in order: each one's text opens it.
    QStringList suggested_ports() const;

private:
    void suggest_ports();
    void list_ports();
    void ports_listed(const std::vector<listed_port>& present);

    QLineEdit* port_entry_;
    QLineEdit* speed_entry_;
    QPushButton* ok_;
    port_lister lister_;
    QString last_port_text_;
    QAbstractItemModel* suggestions_ = nullptr;
    QThread* port_scan_ = nullptr;
    bool listed_once_ = false;
    std::vector<listed_port> present_;
    std::vector<QString> appeared_;  // texts of ports that came while the screen showed, newest first
};

// The OK action: the speed read by the whole-number rule (not a number: does
// nothing, returns false), the device named "COM" + the port text, opened on
// `port`. A failure shows the "Error" box "Can't open this COM port." with
// the reason beneath it. The line is opened as the Connection menu remembers
// it (connection_menu.hpp). True when the port is open; its texts are then
// remembered for the next run.
bool open_typed_port(port_runner& port, const QString& port_text, const QString& speed_text, QWidget* parent);

}  // namespace desktop
