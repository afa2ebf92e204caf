// master-panel: the master unit's clock, watering, pods, sensors and history from a window.
#include <QApplication>

#include "desktop/settings.hpp"
#include "master_panel/master_panel_window.hpp"
#include "program_info/report_shown.hpp"
#include "program_info/version.hpp"

int main(int argc, char* argv[]) {
    if (program_info::answered_version(argc, argv, "master-panel")) return 0;  // needs no display
    QApplication app(argc, argv);
    desktop::name_program("master-panel");
    master_panel::master_panel_window window;
    window.show();
    program_info::report_shown_when_asked();
    return app.exec();
}
