#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "window/slave_config_window.hpp"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    window::slave_config_window window;
    window.startwindow();
    window.show();
    // For the start-up benchmark: says when the connect screen is up.
    if (qEnvironmentVariableIsSet("SLAVE_CONFIG_REPORT_SHOWN")) {
        QTimer::singleShot(0, [] {
            std::puts("shown");
            std::fflush(stdout);
        });
    }
    return app.exec();
}
