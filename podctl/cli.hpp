// podctl's whole run, apart from main so that tests can drive it in-process.
#pragma once

#include <QStringList>
#include <ostream>
#include <string>

namespace podctl {

enum exit_status { success = 0, unit_failed = 1, usage_error = 2, port_failed = 3 };

struct streams {
    std::ostream& out;
    std::ostream& err;
    bool err_is_terminal;
};

// The name "COM{port entry}" the window would form for --port DEVICE: a
// DEVICE that starts with COM is that name already (COM3, COM/dev/pts/4),
// any other is what one types into the window's entry (/dev/pts/4, ttyUSB0).
std::string com_name_of_port(const std::string& device);

// `arguments` includes the program name, as QCoreApplication::arguments().
int run(const QStringList& arguments, streams io);

}  // namespace podctl
