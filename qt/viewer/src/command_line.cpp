// SPDX-License-Identifier: GPL-3.0-or-later
// The logs named on the command line.
#include "viewer/command_line.hpp"

#include <QCoreApplication>
#include <QStringList>

#include "file_names/file_names.hpp"

namespace viewer {

std::vector<std::filesystem::path> paths_of_arguments(int argc, char** argv) {
    std::vector<std::filesystem::path> paths;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) paths.push_back(file_names::to_path(arguments[i]));
#else
    // QCoreApplication::arguments() decodes them as UTF-8, losing any other byte.
    for (int i = 1; i < argc; ++i) paths.emplace_back(argv[i]);
#endif
    return paths;
}

}  // namespace viewer
