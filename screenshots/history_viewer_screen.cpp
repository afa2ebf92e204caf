// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the history viewer on a simulated 256-record history (or as many
// records as asked, to compare how dense lines look) to a PNG file, without a display.
#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>
#include <fstream>

#include "ardfunc/history_file.hpp"
#include "file_names/file_names.hpp"
#include "unit_sim/simulated_records.hpp"
#include "viewer/viewer_window.hpp"
#include "window_basics/settings.hpp"

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 4 && argc != 5) {
        fprintf(stderr, "usage: history-viewer-screenshot OUTPUT_PNG [WIDTH HEIGHT [RECORDS]]\n");
        return 2;
    }
    QApplication app(argc, argv);
    // Pictures of a first start: nothing the user's programs remember.
    const QTemporaryDir settings;
    window_basics::keep_settings_in(settings.path());
    QTemporaryDir folder;
    const QString log = folder.filePath("histoy log 11-06-2026 21-40.txt");
    {
        std::ofstream out(file_names::to_path(log), std::ios::binary);
        ardfunc::wirte_history_file(out, unit_sim::simulated_records(argc == 5 ? atoi(argv[4]) : 256, 1));
    }
    viewer::viewer_window window;
    // The README's picture, unless a size is asked for.
    window.resize(argc >= 4 ? atoi(argv[2]) : 1400, argc >= 4 ? atoi(argv[3]) : 950);
    window.open_logs({log});
    window.show();
    QApplication::processEvents();
    // A watering selected, to show its ring in the chart.
    auto* table = window.findChild<QTableView*>("records");
    table->selectRow(37);
    QApplication::processEvents();
    return window.grab().save(argv[1]) ? 0 : 1;
}
