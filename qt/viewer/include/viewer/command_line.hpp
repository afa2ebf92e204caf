// SPDX-License-Identifier: GPL-3.0-or-later
// The logs named on the viewer's command line, as the system names them.
#pragma once

#include <filesystem>
#include <vector>

namespace viewer {

// The names after the program's: argv's bytes on Linux, so that a name that
// is not UTF-8 still opens; on Windows Qt's arguments, which Qt takes from the
// wide command line. Call once the QApplication has taken its own options
// out of argv.
std::vector<std::filesystem::path> paths_of_arguments(int argc, char** argv);

}  // namespace viewer
