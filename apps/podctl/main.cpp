// SPDX-License-Identifier: GPL-3.0-or-later
// podctl: every protocol command from the command line.
#include <unistd.h>

#include <QCoreApplication>
#include <iostream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "podctl/cli.hpp"
#include "program_info/version.hpp"

int main(int argc, char** argv) {
#ifdef _WIN32
    // Text mode would turn every "\n" into "\r\n", and the CR LF of a CSV row
    // into CR CR LF: what podctl writes is the same bytes as on Linux.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
#endif
    if (program_info::answered_version(argc, argv, "podctl")) return 0;
#ifndef _WIN32
    // POSIX file names are bytes, not always UTF-8; QCoreApplication::arguments() would change them.
    const std::vector<std::string> arguments(argv, argv + argc);
#endif
    QCoreApplication app(argc, argv);
#ifdef _WIN32
    // Windows gives the command line as UTF-16, which Qt's arguments keep whole.
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(argument.toStdString());
#endif
    return podctl::run(arguments, {std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1});
}
