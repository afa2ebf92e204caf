#include <QApplication>

#include "window/slave_config_window.hpp"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    window::slave_config_window window;
    window.startwindow();
    window.show();
    return app.exec();
}
