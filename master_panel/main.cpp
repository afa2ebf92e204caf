// master-panel: the master unit's clock, watering, pods, sensors and history from a window.
#include <QApplication>

#include "main_window/master_panel_window.hpp"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    master_panel::master_panel_window window;
    window.show();
    return app.exec();
}
