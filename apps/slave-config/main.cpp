// SPDX-License-Identifier: GPL-3.0-or-later
// slave-config: the window that configures a slave and copies or erases a unit's history.
#include <QApplication>

#include "program_info/report_shown.hpp"
#include "program_info/version.hpp"
#include "slave_config/slave_config_window.hpp"
#include "window_basics/settings.hpp"

namespace {

// Handed to answered_help in main as the text for --help. The order of log folders it describes is
// also stated at the window's constructor, so a change to that rule has to be made in both texts.
constexpr char usage[] =
    "Usage: slave-config\n"
    "Configures a plant-watering slave unit over a serial line: gives it its ID and the\n"
    "number of pods it serves, copies its history into a log file (\"histoy log DD-MM-YYYY\n"
    "HH-MM.txt\") in the folder it was started from (when it may write there and it is not the\n"
    "program's own folder; else in Documents/Plant watering logs, or in the folder chosen with\n"
    "\"Log folder...\" on the window's right-click menu), and erases its history. The window\n"
    "first asks for the COM port number and the speed.\n"
    "\n"
    "A board that restarts when the port opens ignores the line for a second or two: the first\n"
    "command after connecting says \"no response\", later ones work. In the Connection menu (on\n"
    "the window's right-click menu), \"Wait after opening\" (1 to 2 s) cures it; so may\n"
    "unticking \"Raise DTR on opening\" (on Windows).\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

}  // namespace

int main(int argc, char* argv[]) {
    // Both questions are answered before QApplication exists, so they work without a display; a
    // true result means the answer was given and the program ends with 0.
    if (program_info::answered_version(argc, argv, "slave-config")) return 0;
    if (program_info::answered_help(argc, argv, usage)) return 0;
    QApplication app(argc, argv);
    window_basics::name_program("slave-config");
    // Declared after app, so it is destroyed first, as Qt requires of widgets.
    slave_config::slave_config_window window;
    // The constructor leaves the layout empty; without this call the window would open with no
    // screen in it.
    window.show_connect_screen();
    window.show();
    program_info::report_shown_when_asked();
    return app.exec();
}
