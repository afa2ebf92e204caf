// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the master panel, connected to a unit and with the Traffic pane open,
// or its Watch pane after a few fast rounds, to a PNG file without a display.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "master_panel/master_panel_window.hpp"
#include "window_basics/settings.hpp"

namespace {

// Two slaves and four pods, watched at the shortest interval (a 50 ms
// time-out at 115200 Bd) for 40 rounds: the simulated day runs an hour per
// real minute, so the readings move.
int watch_picture(const char* output, const char* device, QSize size) {
    master_panel::master_panel_window window(std::chrono::milliseconds(50));
    window.show();
    window.open_com(device, "115200");
    if (!window.connected()) return 1;
    master_panel::watch_pane& pane = *window.watch();
    pane.show();
    for (const char* name : {"watch_slave2", "watch_pod2", "watch_pod3", "watch_pod4"}) {
        pane.findChild<QCheckBox*>(name)->setChecked(true);
    }
    const QString shortest = pane.findChild<QLabel*>("watch_shortest")->text().section(' ', 3, 3);
    pane.findChild<QLineEdit*>("watch_interval")->setText(shortest);
    window.resize(size);
    window.resizeDocks({&pane}, {size.height() * 56 / 100}, Qt::Vertical);
    if (!pane.start()) return 1;
    if (!QTest::qWaitFor([&] { return pane.rounds() >= 40; }, 120000)) return 1;
    pane.stop();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return window.grab().save(output) ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool watch = (argc == 4 || argc == 6) && std::string_view(argv[1]) == "--watch";
    if (argc != 3 && argc != 5 && !watch) {
        std::fprintf(stderr, "usage: master-panel-screenshot [--watch] OUTPUT_PNG DEVICE [WIDTH HEIGHT]\n");
        return 2;
    }
    QApplication app(argc, argv);
    // Pictures of a first start: nothing the user's programs remember.
    const QTemporaryDir settings;
    window_basics::keep_settings_in(settings.path());
    if (watch) return watch_picture(argv[2], argv[3], argc == 6 ? QSize(std::atoi(argv[4]), std::atoi(argv[5])) : QSize(1600, 1000));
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
    // The whole panel, whatever the offscreen screen's size; or the size asked for.
    const QSize panel = window.panel()->sizeHint();
    if (argc == 5) window.resize(std::atoi(argv[3]), std::atoi(argv[4]));
    else window.resize(panel.width() + 30, panel.height() + 240);
    window.resizeDocks({window.traffic()}, {170}, Qt::Vertical);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return window.grab().save(argv[1]) ? 0 : 1;
}
