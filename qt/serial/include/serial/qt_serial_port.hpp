// SPDX-License-Identifier: GPL-3.0-or-later
// The port over Qt SerialPort, in blocking use, with a cancel that wakes a
// waiting read at once: the adapter for Linux.
#pragma once

#include <QSerialPort>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "serial/port.hpp"

namespace serial {

// Use it from one thread only, the one it was opened on (a QSerialPort's
// notifiers belong to its thread); cancel() is the one call any thread may make.
class qt_serial_port final : public port {
public:
    // `settle`: see line_options.
    qt_serial_port(std::unique_ptr<QSerialPort> port, std::chrono::milliseconds timeout,
                   std::chrono::milliseconds settle = {});
    ~qt_serial_port() override;
    qt_serial_port(const qt_serial_port&) = delete;
    qt_serial_port& operator=(const qt_serial_port&) = delete;

    void write(const ardfunc::frame& send_d) override;
    // Waits without polling: on the port's descriptor and the cancel signal together.
    std::optional<ardfunc::byte> read_byte() override;
    void discard_pending_input() override;
    std::optional<ardfunc::frame> discard_and_report_pending_input() override;

    bool is_open() const override;
    void close() override;
    void cancel() override;
    void clear_cancel() override;
    // From Qt's error signal: a read or resource error.
    void on_idle_failure(QObject* context, std::function<void(const std::string& why)> handler) override;

protected:
    bool cancelled_before(std::chrono::steady_clock::time_point deadline) override;

private:
    [[noreturn]] void fail(const std::string& what);
    void throw_if_cancelled() const;
    // Each call that touches the line: cancelled or closed ports refuse it,
    // and a unit still settling after the opening is waited for.
    void check_usable();
    // Sleeps on the port's descriptor (when `with_port`) and the cancel
    // signal until `deadline`: what woke it.
    enum class woken { deadline, port, cancel };
    woken sleep_until(std::chrono::steady_clock::time_point deadline, bool with_port);
    // True once bytes are in Qt's buffer, false at the deadline.
    bool wait_for_bytes(std::chrono::steady_clock::time_point deadline);

    std::unique_ptr<QSerialPort> port_;
    std::chrono::milliseconds timeout_;
    std::atomic<bool> cancelled_{false};
    int cancel_signal_ = -1;  // an eventfd that cancel() makes readable
};

}  // namespace serial
