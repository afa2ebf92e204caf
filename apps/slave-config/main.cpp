// slave-config: the window that configures a slave and copies or erases a unit's history.
#include <QApplication>

#include "desktop/settings.hpp"
#include "program_info/report_shown.hpp"
#include "program_info/version.hpp"
#include "slave_config/slave_config_window.hpp"

int main(int argc, char* argv[]) {
    if (program_info::answered_version(argc, argv, "slave-config")) return 0;
    QApplication app(argc, argv);
    desktop::name_program("slave-config");
    slave_config::slave_config_window window;
    window.show_connect_screen();
    window.show();
    program_info::report_shown_when_asked();
    return app.exec();
}
