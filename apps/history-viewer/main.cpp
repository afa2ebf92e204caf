// SPDX-License-Identifier: GPL-3.0-or-later
// history-viewer LOG...: charts, table and summary of history logs.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "program_info/report_shown.hpp"
#include "program_info/version.hpp"
#include "charts/chart_view.hpp"
#include "viewer/command_line.hpp"
#include "viewer/viewer_window.hpp"
#include "window_basics/settings.hpp"

namespace {

// For the start-up benchmark: says "shown" once both charts have been painted.
class report_when_painted final : public QObject {
public:
    explicit report_when_painted(int views) : waiting_(views) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            if (--waiting_ == 0) {
                // Posted, so that it runs once this paint has finished.
                QTimer::singleShot(0, [] {
                    std::puts("shown");
                    std::fflush(stdout);
                });
            }
        }
        return false;
    }

private:
    int waiting_;
};

constexpr char usage[] =
    "Usage: history-viewer [LOG]...\n"
    "Shows history logs as charts, a summary and a table of records. A LOG that\n"
    "is a folder gives every log in it (histoy log *.txt; its other files that read as logs\n"
    "are offered). Logs follow one another in the order they were dumped (the\n"
    "time in their names), others by file name; a record that two dumps of a\n"
    "unit share is shown once. More can be opened with File > Open (Ctrl+O),\n"
    "File > Open Folder (Ctrl+Shift+O) or dropped on the window.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

}  // namespace

int main(int argc, char* argv[]) {
    if (program_info::answered_version(argc, argv, "history-viewer")) return 0;  // needs no display
    if (program_info::answered_help(argc, argv, usage)) return 0;
    QApplication app(argc, argv);
    window_basics::name_program("history-viewer");
    viewer::viewer_window window;
    // Shown first, so that the charts are laid out once, at the window's own size.
    window.show();
    window.open_logs(viewer::paths_of_arguments(argc, argv));
    // Closed while its logs were read: the event loop would wait for nothing.
    if (!window.isVisible()) return 0;
    report_when_painted reporter(2);
    if (qEnvironmentVariableIsSet("HISTORY_VIEWER_REPORT_SHOWN")) {
        for (auto* view : window.findChildren<charts::chart_view*>()) view->installEventFilter(&reporter);
    }
    program_info::report_shown_when_asked();
    return app.exec();
}
