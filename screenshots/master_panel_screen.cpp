// Renders the master panel, connected to a unit and with the Traffic pane open, to a PNG file without a display.
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "desktop/settings.hpp"
#include "master_panel/master_panel_window.hpp"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: master-panel-screenshot OUTPUT_PNG DEVICE\n");
        return 2;
    }
    QApplication app(argc, argv);
    // Pictures of a first start: nothing the user's programs remember.
    const QTemporaryDir settings;
    desktop::keep_settings_in(settings.path());
    master_panel::master_panel_window window;
    window.show();
    window.open_com(argv[2], "9600");
    if (!window.connected()) return 1;
    window.traffic()->show();
    // Queries show no box of their own: their replies fill the panel and the pane.
    for (const char* name : {"read_parameters", "read_pod_sensors", "read_slave_sensors"}) {
        window.panel()->findChild<QPushButton*>(name)->click();
        while (window.busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QApplication::processEvents();
    // The whole panel, whatever the offscreen screen's size.
    const QSize panel = window.panel()->sizeHint();
    window.resize(panel.width() + 30, panel.height() + 240);
    window.resizeDocks({window.traffic()}, {170}, Qt::Vertical);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return window.grab().save(argv[1]) ? 0 : 1;
}
