// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer on a year of logs (test_support/year_of_logs.hpp) at 1400 × 900:
// one wheel step, and one step of a drag, each until both charts are painted
// again, median of many; zoomed in and out again over the year, and panned
// at a week's zoom.
// usage: viewer-frame-bench [--picture PNG] [FOLDER]   (run with QT_QPA_PLATFORM=offscreen)
// FOLDER holds the year already written (year-of-logs FOLDER); else it is written first.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "charts/chart_view.hpp"
#include "frame_steps.hpp"
#include "test_support/year_of_logs.hpp"
#include "viewer/viewer_window.hpp"
#include "window_basics/settings.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int arg = 1;
    const char* picture = argc > 2 && std::strcmp(argv[1], "--picture") == 0 ? argv[2] : nullptr;
    if (picture != nullptr) arg += 2;
    const auto folder = std::filesystem::temp_directory_path() / ("viewer-frame-bench-" + std::to_string(QCoreApplication::applicationPid()));
    window_basics::keep_settings_in(QString::fromStdString((folder / "settings").string()));
    QStringList logs;
    if (arg < argc) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[arg])) logs << QString::fromStdString(entry.path().string());
    } else {
        for (const auto& path : test_support::write_year_of_logs(folder / "year")) logs << QString::fromStdString(path.string());
    }

    viewer::viewer_window window;
    window.resize(1400, 900);
    window.show();
    window.open_logs(logs);
    QApplication::processEvents();
    auto* air = window.findChild<charts::chart_view*>("air chart");
    if (picture != nullptr) window.grab().save(picture);

    // What the events asked to paint, painted: both charts, once each.
    const auto paint_both = [&] { QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest); };
    bench::print_zoom_and_pan("viewer", air, air->frame().plot.center(), paint_both);
    std::filesystem::remove_all(folder);
    return 0;
}
