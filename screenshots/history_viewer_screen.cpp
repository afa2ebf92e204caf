// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the history viewer on a simulated 256-record history (or as many
// records as asked, to compare how dense lines look), or on a folder of some
// days of the year of logs (with its outage, a dump taken twice and a file
// offered), to a PNG file, without a display.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <fstream>
#include <string_view>

#include "ardfunc/history_file.hpp"
#include "charts/chart_view.hpp"
#include "file_names/file_names.hpp"
#include "test_support/year_of_logs.hpp"
#include "unit_sim/simulated_records.hpp"
#include "viewer/viewer_window.hpp"
#include "window_basics/settings.hpp"

namespace {

// Days of the year of logs from 8 March: slave 3 is off on the 12th.
void write_folder(const std::filesystem::path& folder, int days) {
    const std::vector<std::filesystem::path> logs = test_support::write_year_of_logs(folder, 66, days);
    // Slave 1's dump of the 9th, taken again an hour later without an erase.
    std::filesystem::copy_file(logs[test_support::year_unit_count], folder / "histoy log 10-03-2026 01-00.txt");
    std::ofstream(folder / "garden notes.txt", std::ios::binary) << "1 9-3-26 7:30  WATERED POD 1 WITH 200 mL OF WATER.\r\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool folder_of_days = argc >= 3 && std::string_view(argv[1]) == "--folder";
    const int at = folder_of_days ? 3 : 1;  // the output's argument
    if (argc - at != 1 && argc - at != 3 && (folder_of_days || argc - at != 4)) {
        fprintf(stderr,
                "usage: history-viewer-screenshot OUTPUT_PNG [WIDTH HEIGHT [RECORDS]]\n"
                "       history-viewer-screenshot --folder DAYS OUTPUT_PNG [WIDTH HEIGHT]\n");
        return 2;
    }
    QApplication app(argc, argv);
    // Pictures of a first start: nothing the user's programs remember.
    const QTemporaryDir settings;
    window_basics::keep_settings_in(settings.path());
    QTemporaryDir folder;
    QString opened;
    if (folder_of_days) {
        opened = folder.path();
        write_folder(file_names::to_path(opened), atoi(argv[2]));
    } else {
        opened = folder.filePath("histoy log 11-06-2026 21-40.txt");
        std::ofstream out(file_names::to_path(opened), std::ios::binary);
        ardfunc::wirte_history_file(out, unit_sim::simulated_records(argc - at == 4 ? atoi(argv[at + 3]) : 256, 1));
    }
    viewer::viewer_window window;
    // The README's picture, unless a size is asked for.
    window.resize(argc - at >= 3 ? atoi(argv[at + 1]) : 1400, argc - at >= 3 ? atoi(argv[at + 2]) : 950);
    window.open_logs(QStringList{opened});
    window.show();
    QApplication::processEvents();
    // A watering selected, to show its ring in the chart.
    auto* table = window.findChild<QTableView*>("records");
    table->selectRow(37);
    // The mouse over the soil chart, two fifths in: its crosshair, and the
    // lines' values there in the status bar.
    auto* soil = window.findChild<charts::chart_view*>("soil chart");
    const QRectF plot = soil->frame().plot;
    const QPointF mouse(plot.left() + plot.width() * 0.4, plot.top() + plot.height() * 0.45);
    QMouseEvent move(QEvent::MouseMove, mouse, soil->mapToGlobal(mouse), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(soil, &move);
    QApplication::processEvents();
    return window.grab().save(argv[at]) ? 0 : 1;
}
