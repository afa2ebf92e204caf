// The library's port seam over Qt SerialPort, in blocking use.
#pragma once

#include <QSerialPort>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "ardfunc/ser_com.hpp"

namespace serial {

// How long one byte of a reply may take. A unit answers in milliseconds; one
// second also rides out a busy unit, while a silent one still ends a whole
// 256-byte reply within minutes, not for ever.
inline constexpr std::chrono::milliseconds read_timeout{1000};

class qt_serial_port final : public ardfunc::ser_com {
public:
    // `while_waiting` runs every few milliseconds while a read waits, so that
    // a window can keep painting; empty for programs without one.
    qt_serial_port(std::unique_ptr<QSerialPort> port, std::chrono::milliseconds timeout,
                   std::function<void()> while_waiting = {});
    ~qt_serial_port() override;

    void write(const ardfunc::frame& send_d) override;
    std::optional<ardfunc::byte> read_byte() override;
    void discard_pending_input() override;

    bool is_open() const;
    void close();
    void set_while_waiting(std::function<void()> while_waiting) { while_waiting_ = std::move(while_waiting); }

    // Called when the line fails while no read or write is under way (the unit
    // was unplugged while nobody talked to it). The port is closed by then;
    // the callback runs inside Qt's signal, so it must not destroy this port.
    // A failure during a read or write is thrown by that call instead.
    void set_on_lost(std::function<void(const std::string& reason)> on_lost) { on_lost_ = std::move(on_lost); }

private:
    [[noreturn]] void fail(const std::string& what);
    void port_error(QSerialPort::SerialPortError error);

    std::unique_ptr<QSerialPort> port_;
    std::chrono::milliseconds timeout_;
    std::function<void()> while_waiting_;
    std::function<void(const std::string&)> on_lost_;
    int exchanges_under_way_ = 0;
    QMetaObject::Connection error_connection_;
};

struct open_outcome {
    std::unique_ptr<qt_serial_port> port;  // empty when the port could not be opened
    std::string reason;                    // why not, in words a user can act on
};

// Opens the device that "COM{port_text}" maps to, 8N1 without flow control.
open_outcome open_serial_port(const std::string& com_name, long long speed, std::chrono::milliseconds timeout);

}  // namespace serial
