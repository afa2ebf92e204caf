// SPDX-License-Identifier: MIT
// The master side of a new pseudo-terminal, raw, for peers played in-process.
#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace test_support {

// Returns the master's descriptor and sets `client_path` to the side a client
// opens. Raw, because a fresh pty has XON/XOFF and echo on, which would
// swallow bytes 17 and 19 and echo requests back.
inline int open_raw_pty(std::string& client_path) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pty");
    termios tio{};
    ::tcgetattr(master, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master, TCSANOW, &tio);
    client_path = ::ptsname(master);
    return master;
}

}  // namespace test_support
