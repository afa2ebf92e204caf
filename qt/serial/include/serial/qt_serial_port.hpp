// The library's port seam over Qt SerialPort, in blocking use, with a cancel
// that wakes a waiting read at once.
#pragma once

#include <QSerialPort>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "ardfunc/ser_com.hpp"

namespace serial {

// How long one byte of a reply may take. A unit answers in milliseconds; one
// second also rides out a busy unit, while a silent one still ends a whole
// 256-byte reply within minutes, not for ever.
inline constexpr std::chrono::milliseconds read_timeout{1000};

// Use it from one thread only, the one it was opened on (a QSerialPort's
// notifiers belong to its thread); cancel() is the one call any thread may make.
class qt_serial_port final : public ardfunc::ser_com {
public:
    qt_serial_port(std::unique_ptr<QSerialPort> port, std::chrono::milliseconds timeout);
    ~qt_serial_port() override;
    qt_serial_port(const qt_serial_port&) = delete;
    qt_serial_port& operator=(const qt_serial_port&) = delete;

    void write(const ardfunc::frame& send_d) override;
    // Waits without polling: on the port's descriptor and the cancel signal together.
    std::optional<ardfunc::byte> read_byte() override;
    void discard_pending_input() override;
    std::optional<ardfunc::frame> discard_and_report_pending_input() override;

    bool is_open() const;
    void close();

    // From any thread: the wait in progress, or the next port call, throws
    // ardfunc::operation_cancelled, until clear_cancel().
    void cancel();
    void clear_cancel();

    // For the error signal of a port that goes away while nobody reads.
    QSerialPort& device() { return *port_; }

private:
    [[noreturn]] void fail(const std::string& what);
    void throw_if_cancelled() const;
    // Each call that touches the line: cancelled or closed ports refuse it.
    void check_usable() const;
    // True once bytes are in Qt's buffer, false at the deadline.
    bool wait_for_bytes(std::chrono::steady_clock::time_point deadline);

    std::unique_ptr<QSerialPort> port_;
    std::chrono::milliseconds timeout_;
    std::atomic<bool> cancelled_{false};
    int cancel_signal_ = -1;  // an eventfd that cancel() makes readable
};

struct open_outcome {
    std::unique_ptr<qt_serial_port> port;  // empty when the port could not be opened
    std::string reason;                    // why not, in words a user can act on
};

// Opens `device` (a path such as /dev/ttyUSB0, or COM3 on Windows) at
// `speed`, 8N1 without flow control.
open_outcome open_serial_port(const std::string& device, long long speed, std::chrono::milliseconds timeout);

}  // namespace serial
