// podctl: every protocol command from the command line.
#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "cli.hpp"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return podctl::run(QCoreApplication::arguments(), {std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1});
}
