// Serves a simulated unit on the master side of a pseudo-terminal.
#pragma once

#include <string>

#include "simulated_unit.hpp"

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
    void serve(simulated_unit& unit, const volatile int& stop);

private:
    void write_bytes(const std::vector<ardfunc::byte>& b);

    int master_ = -1;
    int keep_open_ = -1;  // our own client fd: the master never sees EIO between clients
    std::string client_path_;
};

}  // namespace unit_sim
