// SPDX-License-Identifier: GPL-3.0-or-later
// Renders both screens of the window to PNG files, without a display.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "slave_config/slave_config_window.hpp"
#include "window_basics/settings.hpp"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        fprintf(stderr, "usage: window-screenshots OUTPUT_FOLDER DEVICE\n");
        return 2;
    }
    QApplication app(argc, argv);
    // Pictures of a first start: nothing the user's programs remember.
    const QTemporaryDir settings;
    window_basics::keep_settings_in(settings.path());
    const QDir out(argv[1]);
    slave_config::slave_config_window window;
    window.show_connect_screen();
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(out.filePath("connect-screen.png"))) return 1;
    window.open_com(argv[2], "9600");
    if (!window.port().is_open()) return 1;
    QApplication::processEvents();
    window.adjustSize();
    QApplication::processEvents();
    return window.grab().save(out.filePath("configuration-screen.png")) ? 0 : 1;
}
