// SPDX-License-Identifier: GPL-3.0-or-later
// Serves a simulated unit on the master side of a pseudo-terminal.
#pragma once

#include <chrono>
#include <string>

#include "unit_sim/simulated_unit.hpp"

namespace unit_sim {

class pty_server {
public:
    // Creates the pty pair, raw; throws std::runtime_error when it cannot.
    pty_server();
    ~pty_server();
    pty_server(const pty_server&) = delete;
    pty_server& operator=(const pty_server&) = delete;

    // The side a client opens.
    const std::string& client_path() const { return client_path_; }

    // Answers requests until `stop` is set or a hang-up fault closes the line.
    // With a line rate (`baud` > 0) each reply starts once the request could
    // have crossed such a line and goes out one byte per 10/baud s, as a real
    // line would carry it; a pty by itself has no rate at all. With
    // `deaf_after_open`, whatever arrives within that time after a client
    // opens the device is dropped, as a board that restarts on opening and
    // runs its boot loader ignores the line.
    void serve(simulated_unit& unit, const volatile int& stop, int baud = 0,
               std::chrono::milliseconds deaf_after_open = {});

private:
    using clock = std::chrono::steady_clock;
    void write_bytes(const std::vector<ardfunc::byte>& b);
    // Sends `b` at one byte per `byte_time` after `start`; returns when the last is out.
    clock::time_point write_paced(const std::vector<ardfunc::byte>& b, clock::time_point start,
                                  clock::duration byte_time, const volatile int& stop);

    int master_ = -1;
    // Our own client fd: the master never sees EIO between clients. Closed
    // when clients' opens are to be seen: while no client holds the device,
    // the master side reports a hang-up.
    int keep_open_ = -1;
    std::string client_path_;
};

}  // namespace unit_sim
