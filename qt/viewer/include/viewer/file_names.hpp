// SPDX-License-Identifier: GPL-3.0-or-later
// File names between Qt's text and the system's own form, which keeps every
// byte of a name that is not UTF-8 (Linux) and every character (Windows).
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

namespace viewer {

std::filesystem::path path_of(const QString& name);
// For showing: a name that is not UTF-8 shows its bad bytes as replacement characters.
QString text_of(const std::filesystem::path& path);
// A text the library wrote with a path in it ("PATH: REASON").
QString text_of_system_text(const std::string& text);

// The names on the command line after the program's, as the system gives
// them: argv's bytes on Linux; on Windows Qt's arguments, which Qt takes from
// the wide command line. Call once the QApplication has taken its own options
// out of argv.
std::vector<std::filesystem::path> paths_of_arguments(int argc, char** argv);

}  // namespace viewer
