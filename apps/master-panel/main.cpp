// SPDX-License-Identifier: GPL-3.0-or-later
// master-panel: the master unit's clock, watering, pods, sensors and history from a window.
#include <QApplication>

#include "master_panel/master_panel_window.hpp"
#include "program_info/report_shown.hpp"
#include "program_info/version.hpp"
#include "window_basics/settings.hpp"

namespace {

// Answers the two print-and-exit options, or else runs the panel as one window under Qt's event
// loop. The text below is what the help option prints. main tries the options first, and only when
// neither was given builds the application object, then the window, and stays in the loop until it
// ends.
constexpr char usage[] =
    "Usage: master-panel\n"
    "Drives a plant-watering master unit over a serial line from one window: its clock,\n"
    "watering mode and pump constant, the pods' settings, sensor and parameter reads, and\n"
    "its history, which \"Dump master history\" writes as a log into the folder the panel was\n"
    "started from when it may be written there and it is not the program's own folder, else into\n"
    "Documents/Plant watering logs; File > Log folder... chooses another, remembered. The window\n"
    "first asks for the COM port and the speed.\n"
    "\n"
    "A board that restarts when the port opens ignores the line for a second or two: the first\n"
    "command after connecting says \"no response\", later ones work. In the Connection menu, \"Wait\n"
    "after opening\" (1 to 2 s) cures it; so may unticking \"Raise DTR on opening\" (on Windows).\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

}  // namespace

int main(int argc, char* argv[]) {
    if (program_info::answered_version(argc, argv, "master-panel")) return 0;  // needs no display
    if (program_info::answered_help(argc, argv, usage)) return 0;
    // Built before the window because Qt allows no widget without an application object.
    QApplication app(argc, argv);
    window_basics::name_program("master-panel");
    // A local declared after the application, so it is destroyed first. Its defaults give it the
    // real clock and the start folder.
    master_panel::master_panel_window window;
    window.show();
    program_info::report_shown_when_asked();
    // The loop's result becomes the exit code.
    return app.exec();
}
