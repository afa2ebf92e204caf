// podctl: every protocol command from the command line.
#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "podctl/cli.hpp"
#include "program_info/version.hpp"

int main(int argc, char** argv) {
    if (program_info::answered_version(argc, argv, "podctl")) return 0;
    QCoreApplication app(argc, argv);
    return podctl::run(QCoreApplication::arguments(), {std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1});
}
