// SPDX-License-Identifier: GPL-3.0-or-later
// The serial port as the programs hold it: the library's port seam, plus
// closing, a cancel from another thread and word of a failure while idle.
// Each system has its own adapter behind it; open_serial_port picks it.
#pragma once

#include <QObject>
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

// How the line is set when the port opens. Many USB-serial boards restart
// when DTR rises and ignore the line for a second or two while their boot
// loader runs: the first request after opening then gets no response. Either
// leave DTR (on some boards RTS) down, or let the unit settle before the
// first request.
struct line_options {
    bool dtr = true;  // Data Terminal Ready raised while the port is open
    bool rts = true;  // Request To Send raised while the port is open
    // After opening, the line is left alone this long: the first call that
    // touches it waits out what is left.
    std::chrono::milliseconds settle{0};
};

// The longest settle time taken: a boot loader needs a few seconds at most.
inline constexpr std::chrono::milliseconds longest_settle{60000};

// Use it from the thread it was opened on; cancel() is the one call any
// thread may make.
class port : public ardfunc::ser_com {
public:
    virtual bool is_open() const = 0;
    virtual void close() = 0;

    // From any thread: the wait in progress, or the next port call, throws
    // ardfunc::operation_cancelled, until clear_cancel().
    virtual void cancel() = 0;
    virtual void clear_cancel() = 0;

    // `handler` runs on `context`'s thread with the system's words when the
    // port fails while no call is made on it (a unit unplugged while idle). A
    // port that cannot tell (the Windows one) never calls it: its next call
    // throws serial_error instead.
    virtual void on_idle_failure(QObject* context, std::function<void(const std::string& why)> handler) {
        (void)context;
        (void)handler;
    }

    // What is left of the settle time since opening; zero once it is over.
    std::chrono::milliseconds settle_left() const;
    // Waits out what is left of it; a cancel ends the wait with
    // ardfunc::operation_cancelled. Every call that touches the line begins
    // with it, so that nothing reaches a unit that is still starting.
    void wait_until_settled();

protected:
    // From the moment the line is open: `settle` from now.
    void settle_for(std::chrono::milliseconds settle);
    // Sleeps until `deadline`; true when a cancel came first.
    virtual bool cancelled_before(std::chrono::steady_clock::time_point deadline) = 0;

private:
    std::chrono::steady_clock::time_point settled_at_{};
};

struct open_outcome {
    std::unique_ptr<serial::port> port;  // empty when the port could not be opened
    std::string reason;          // why not, in words a user can act on
};

// Opens `device` (a path such as /dev/ttyUSB0, or \\.\COM3 on Windows: see
// device_path) at `speed`, 8N1 without flow control, DTR and RTS as `line`
// says. A POSIX system raises both as it opens a port, before any program
// can stop it: DTR off lowers it at once after, and `settle` is what cures a
// board that restarts there.
open_outcome open_serial_port(const std::string& device, long long speed, std::chrono::milliseconds timeout,
                              const line_options& line = {});

}  // namespace serial
