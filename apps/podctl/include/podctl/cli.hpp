// SPDX-License-Identifier: GPL-3.0-or-later
// podctl's whole run, apart from main so that tests can drive it in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "serial/device_name.hpp"

namespace podctl {

enum exit_status { success = 0, unit_failed = 1, usage_error = 2, port_failed = 3 };

struct streams {
    std::ostream& out;
    std::ostream& err;
    bool err_is_terminal;
};

// The device --port names: a name starting with COM maps as the window maps
// its "COM" + entry (COM3 is /dev/ttyS2, COM/dev/pts/4 is /dev/pts/4); any
// other is the device itself (/dev/pts/4, ./unit, or ttyUSB0 under /dev). On
// Windows, where devices have no paths, every name maps as the window's entry
// does: 5 and COM5 are \\.\COM5.
std::string device_of_port(const std::string& port, serial::name_system system = serial::this_system);

// "podctl: the CSV could not be written to standard output: No space left on
// device": a CSV cut short by `error` (errno; 0 when the system gave none).
std::string csv_not_written_text(int error);

// `arguments` includes the program name. Each is taken as UTF-8 for the
// options and commands, while log names are passed on as the bytes they are
// (POSIX file names need not be UTF-8), so give argv as it is there.
int run(const std::vector<std::string>& arguments, streams io);

}  // namespace podctl
