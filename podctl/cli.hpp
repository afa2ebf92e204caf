// podctl's whole run, apart from main so that tests can drive it in-process.
#pragma once

#include <QStringList>
#include <ostream>

namespace podctl {

enum exit_status { success = 0, unit_failed = 1, usage_error = 2, port_failed = 3 };

struct streams {
    std::ostream& out;
    std::ostream& err;
    bool err_is_terminal;
};

// `arguments` includes the program name, as QCoreApplication::arguments().
int run(const QStringList& arguments, streams io);

}  // namespace podctl
