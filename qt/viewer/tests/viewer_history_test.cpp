// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer window on many logs as one history: folders opened, dropped and
// offered, a slice of a year of logs with its gap and a repeated dump, the
// recent list, exports named after the logs, names that are not UTF-8, logs
// too large for memory, and a cancel that stops the reading.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <new>

#include "ardfunc/path_text.hpp"
#include "qt_test_support/box_closer.hpp"
#include "test_support/temp_folder.hpp"
#include "test_support/year_of_logs.hpp"
#include "viewer/command_line.hpp"
#include "viewer/viewer_window.hpp"

using viewer::viewer_window;
namespace fs = std::filesystem;

namespace {

fs::path write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

QString text_of(const fs::path& path) { return QString::fromStdString(ardfunc::path_text(path)); }

const char* const one_lockout = "1 9-6-26 6:15  LOCKOUT ISSUED: 3.\r\n";

// Runs the event loop until `done` holds; false when it did not within a
// time far beyond what it takes on a loaded machine.
template <typename F>
bool wait_for(F done) {
    QDeadlineTimer give_up(std::chrono::seconds(30));
    while (!done()) {
        if (give_up.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QWidget* offer_bar(viewer_window& w) { return w.findChild<QWidget*>("offer bar"); }

TEST(HistoryViewerFolders, AFolderShowsItsDumpsAndOffersItsOtherLogs) {
    test_support::temp_folder folder;
    write(folder.path() / "histoy log 09-06-2026 07-00.txt", one_lockout);
    write(folder.path() / "histoy log 10-06-2026 07-00.txt", "1 10-6-26 6:15  LOCKOUT ISSUED: 4.\r\n");
    write(folder.path() / "garden notes.txt", "1 11-6-26 6:15  LOCKOUT ISSUED: 5.\r\n");
    write(folder.path() / "shopping.txt", "soil, pots\n");
    viewer_window w;
    w.show();
    w.open_logs(QStringList{text_of(folder.path())});
    EXPECT_EQ(w.windowTitle().toStdString(), "2 logs — History viewer");
    EXPECT_EQ(w.on_show().records.size(), 2u);
    ASSERT_TRUE(offer_bar(w)->isVisible());
    EXPECT_EQ(offer_bar(w)->findChild<QLabel*>()->text().toStdString(),
              "garden notes.txt, in the same folder, reads as a history log too.");
    // The folder is what Open Recent offers again, not its 2 logs.
    EXPECT_EQ(viewer::recent_logs(), std::vector<fs::path>{folder.path()});

    offer_bar(w)->findChild<QPushButton*>("add offered")->click();
    EXPECT_EQ(w.windowTitle().toStdString(), "3 logs — History viewer");
    EXPECT_EQ(w.on_show().records.size(), 3u);
    EXPECT_FALSE(offer_bar(w)->isVisible());
}

TEST(HistoryViewerFolders, AFolderDroppedOnTheWindowOpens) {
    test_support::temp_folder folder;
    write(folder.path() / "histoy log 09-06-2026 07-00.txt", one_lockout);
    viewer_window w;
    w.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(text_of(folder.path()))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    ASSERT_TRUE(wait_for([&] { return w.on_show().logs.size() == 1; }));
    EXPECT_EQ(w.windowTitle().toStdString(), "histoy log 09-06-2026 07-00.txt — History viewer");
}

// Three days of the year's logs, with its one outage, and one log dumped a
// second time without an erase: one history, the gap named and drawn, the
// repeated dump's records counted once.
TEST(HistoryViewerFolders, ASliceOfAYearOfLogsIsOneHistory) {
    test_support::temp_folder folder;
    const int first_day = 69, days = 3;  // 11 to 13 March: slave 2 is off on the 12th
    const std::vector<fs::path> logs = test_support::write_year_of_logs(folder.path(), first_day, days);
    ASSERT_EQ(logs.size(), std::size_t{days * test_support::year_unit_count});
    // Slave 0's log of the 12th, dumped again an hour later.
    const fs::path again = folder.path() / "histoy log 13-03-2026 01-00.txt";
    fs::copy_file(logs[test_support::year_unit_count], again);

    viewer_window w;
    w.resize(1000, 700);
    w.show();
    w.open_logs(QStringList{text_of(folder.path())});
    const auto& shown = w.on_show();
    EXPECT_EQ(w.windowTitle().toStdString(), "22 logs — History viewer");
    EXPECT_EQ(shown.records.size(), std::size_t{days * test_support::year_unit_count * test_support::year_log_records});
    ASSERT_EQ(shown.merged.size(), 1u);
    EXPECT_EQ(shown.merged[0].records, test_support::year_log_records);
    EXPECT_EQ(shown.logs[static_cast<std::size_t>(shown.merged[0].log)].path, again);

    const QString summary = w.findChild<QLabel*>("summary")->text();
    EXPECT_TRUE(summary.contains("\n256 repeated records shown once: histoy log 13-03-2026 01-00.txt repeats 256 records of "
                                 "histoy log 13-03-2026 00-00.txt"))
        << summary.toStdString();
    // The outage, and only it, from the last reading before to the first after.
    ASSERT_EQ(shown.gaps.size(), 1u);
    EXPECT_EQ(shown.gaps[0].unit, (viewer::unit_ref{viewer::unit_ref::slave, 2}));
    EXPECT_TRUE(summary.contains(QRegularExpression("\nSlave 3: no records from 12 Mar 2026 04:(0\\d|10) to 12 Mar 2026 09:(2\\d)$")))
        << summary.toStdString();
    // Slave 3's lines break there.
    const double middle = (shown.records[static_cast<std::size_t>(shown.gaps[0].before)].x +
                           shown.records[static_cast<std::size_t>(shown.gaps[0].after)].x) / 2;
    int broken = 0;
    for (const auto& drawn : w.charts().series()) {
        if (!drawn.name.startsWith("Slave 3 ")) continue;
        EXPECT_EQ(drawn.gaps, std::vector<double>{middle}) << drawn.name.toStdString();
        ++broken;
    }
    EXPECT_EQ(broken, 3);
}

TEST(HistoryViewerFolders, RecordsTwoDumpsShareAreCountedOnceUnlessEveryLogIsToCountThemAsTheyStand) {
    test_support::temp_folder folder;
    write(folder.path() / "histoy log 09-06-2026 07-00.txt", one_lockout);
    write(folder.path() / "histoy log 10-06-2026 07-00.txt", std::string(one_lockout) + "2 10-6-26 6:15  LOCKOUT ISSUED: 4.\r\n");
    viewer_window w;
    w.open_logs(std::vector<fs::path>{folder.path()});
    auto* every = w.findChild<QAction*>("every_record");
    ASSERT_NE(every, nullptr);
    EXPECT_TRUE(every->isCheckable());
    EXPECT_FALSE(every->isChecked());
    EXPECT_EQ(w.on_show().records.size(), 2u);
    EXPECT_TRUE(w.findChild<QLabel*>("summary")->text().contains("\n1 repeated record shown once: "));

    // The logs on show are read again, every record of each counted.
    every->trigger();
    EXPECT_EQ(w.on_show().records.size(), 3u);
    EXPECT_TRUE(w.on_show().merged.empty());
    EXPECT_TRUE(w.findChild<QLabel*>("summary")->text().contains("\nEvery log's records counted as they stand in it"));

    // Remembered for the next window, and turned off there.
    viewer_window next;
    auto* next_every = next.findChild<QAction*>("every_record");
    EXPECT_TRUE(next_every->isChecked());
    next.open_logs(std::vector<fs::path>{folder.path()});
    EXPECT_EQ(next.on_show().records.size(), 3u);
    next_every->trigger();
    EXPECT_EQ(next.on_show().records.size(), 2u);
    EXPECT_FALSE(viewer_window().findChild<QAction*>("every_record")->isChecked());
}

TEST(HistoryViewerFolders, OpenRecentIsOfferedInAFreshWindowOnceALogOpened) {
    test_support::temp_folder folder;
    viewer_window w;
    auto* recent = w.findChild<QMenu*>("open_recent");
    EXPECT_FALSE(recent->isEnabled());
    const fs::path log = write(folder.path() / "a.txt", one_lockout);
    w.open_logs(QStringList{text_of(log)});
    // Enabled now, in this window: a disabled submenu would never be filled.
    EXPECT_TRUE(recent->isEnabled());
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions()[0]->text(), QDir::toNativeSeparators(text_of(log)));
}

TEST(HistoryViewerFolders, ADamagedRecentListGivesAtMostTenSaneEntries) {
    QStringList stored = {"", QString(viewer::longest_recent_path + 1, 'x'), "/logs/a.txt", "/logs/a.txt"};
    // Enough to show an unbounded list (the damage seen held 200,000, which
    // takes a minute to store under the sanitizers).
    for (int i = 0; i < 2'000; ++i) stored << QString("/logs/%1.txt").arg(i);
    QSettings().setValue("viewer/recent_logs", stored);
    QStringList expected = {"/logs/a.txt"};
    for (int i = 0; expected.size() < viewer::recent_log_count; ++i) expected << QString("/logs/%1.txt").arg(i);
    std::vector<fs::path> expected_paths;
    for (const QString& path : expected) expected_paths.push_back(path.toStdString());

    viewer_window w;
    auto* recent = w.findChild<QMenu*>("open_recent");
    EXPECT_EQ(recent->actions().size(), viewer::recent_log_count);
    EXPECT_EQ(viewer::recent_logs(), expected_paths);
    // What was out of bounds is gone from the settings too.
    EXPECT_EQ(QSettings().value("viewer/recent_logs").toStringList(), expected);
    // A value that is no list at all gives nothing.
    QSettings().setValue("viewer/recent_logs", QString(viewer::longest_recent_path + 1, 'y'));
    EXPECT_EQ(viewer::recent_logs(), std::vector<fs::path>{});
}

TEST(HistoryViewerFolders, ExportsAreNamedAfterTheLogsAndSayWhereTheyWent) {
    test_support::temp_folder folder;
    fs::create_directories(folder.path() / "garden 2026");
    fs::create_directories(folder.path() / "other");
    const fs::path a = write(folder.path() / "garden 2026" / "histoy log 09-06-2026 07-00.txt", one_lockout);
    const fs::path b = write(folder.path() / "garden 2026" / "histoy log 10-06-2026 07-00.txt", "1 10-6-26 6:15  LOCKOUT ISSUED: 4.\r\n");
    const fs::path c = write(folder.path() / "other" / "histoy log 11-06-2026 07-00.txt", "1 11-6-26 6:15  LOCKOUT ISSUED: 5.\r\n");
    const struct {
        std::vector<fs::path> logs;
        const char* name;
    } cases[] = {
        {{}, "history"},
        {{a}, "histoy log 09-06-2026 07-00"},
        {{folder.path() / "garden 2026"}, "garden 2026"},
        {{a, b}, "garden 2026"},
        {{a, c}, "histoy log 09-06-2026 07-00 and more"},
    };
    for (const auto& c : cases) {
        viewer_window w;
        if (!c.logs.empty()) w.open_logs(c.logs);
        EXPECT_EQ(w.export_name().toStdString(), c.name);
    }

    viewer_window w;
    w.open_logs({a});
    const QString csv = text_of(folder.path() / "out.csv"), png = text_of(folder.path() / "out.png");
    ASSERT_TRUE(w.export_csv(csv));
    EXPECT_EQ(w.statusBar()->currentMessage(), "CSV written to " + QDir::toNativeSeparators(csv));
    ASSERT_TRUE(w.export_chart_png(png, QSize(400, 300)));
    EXPECT_EQ(w.statusBar()->currentMessage(), "Picture written to " + QDir::toNativeSeparators(png));
    const QString pdf = text_of(folder.path() / "out.pdf");
    ASSERT_TRUE(w.export_chart_pdf(pdf, QSize(400, 300)));
    EXPECT_EQ(w.statusBar()->currentMessage(), "PDF written to " + QDir::toNativeSeparators(pdf));
}

#ifndef _WIN32  // Windows names files in UTF-16: every name is text there
TEST(HistoryViewerFolders, AFolderWhoseNameIsNotUtf8IsOfferedAgainUnderOpenRecent) {
    test_support::temp_folder root;
    // Latin-1 "Grün", as another system's code page wrote it.
    const fs::path folder = root.path() / "Gr\xfcn logs";
    fs::create_directory(folder);
    write(folder / "histoy log 09-06-2026 07-00.txt", one_lockout);
    {
        viewer_window w;
        w.open_logs(std::vector<fs::path>{folder});
        ASSERT_EQ(w.on_show().records.size(), 1u);
    }
    EXPECT_EQ(viewer::recent_logs(), std::vector<fs::path>{folder});
    viewer_window next;
    qt_test_support::box_closer boxes;
    auto* recent = next.findChild<QMenu*>("open_recent");
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 1);
    recent->actions()[0]->trigger();
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(next.on_show().records.size(), 1u);
}

TEST(HistoryViewerFolders, ALogWhoseNameIsNotUtf8OpensFromTheCommandLine) {
    test_support::temp_folder folder;
    const fs::path log = write(folder.path() / fs::path(std::string("histoy log \xff\xfe.txt")), one_lockout);
    std::string program = "history-viewer", name = log.string();
    char* argv[] = {program.data(), name.data(), nullptr};
    const std::vector<fs::path> named = viewer::paths_of_arguments(2, argv);
    ASSERT_EQ(named, std::vector<fs::path>{log});
    viewer_window w;
    qt_test_support::box_closer boxes;
    w.open_logs(named);
    EXPECT_TRUE(boxes.seen.empty());
    ASSERT_EQ(w.on_show().logs.size(), 1u);
    EXPECT_EQ(w.on_show().logs[0].path, log);
    EXPECT_EQ(w.on_show().records.size(), 1u);
}
#endif

#ifdef __linux__
// Reading /proc/self/mem from its start fails with EIO, as a stick pulled mid-read does.
TEST(HistoryViewerFolders, AReadErrorNamesTheLogWithTheSystemsReasonAndTheOthersAreShown) {
    test_support::temp_folder folder;
    const fs::path a = write(folder.path() / "a.txt", one_lockout);
    viewer_window w;
    qt_test_support::box_closer boxes;
    w.open_logs({fs::path("/proc/self/mem"), a});
    EXPECT_EQ(boxes.titles_and_texts(), (std::vector<std::pair<QString, QString>>{
                                            {"History viewer", "These logs could not be read:\n/proc/self/mem: Input/output error"}}));
    ASSERT_EQ(w.on_show().logs.size(), 1u);
    EXPECT_EQ(w.on_show().records.size(), 1u);
}
#endif

TEST(HistoryViewerFolders, ALogTooLargeForMemoryIsNamedAndTheOthersShown) {
    test_support::temp_folder folder;
    const fs::path a = write(folder.path() / "a.txt", one_lockout);
    const fs::path big = write(folder.path() / "big.txt", "1 9-6-26 6:16  LOCKOUT ISSUED: 4.\r\n");
    viewer_window w;
    w.set_log_reader([](const fs::path& path, const std::function<bool(const ardfunc::history_entry&)>& visit) {
        const auto read = ardfunc::for_each_history_entry_in_file(path, visit);
        if (path.filename() == "big.txt") throw std::bad_alloc();
        return read;
    });
    qt_test_support::box_closer boxes;
    w.open_logs({a, big});
    EXPECT_EQ(boxes.titles_and_texts(),
              (std::vector<std::pair<QString, QString>>{
                  {"History viewer", "These logs could not be read:\n" + text_of(big) + ": too large for this computer's memory"}}));
    ASSERT_EQ(w.on_show().logs.size(), 1u);
    EXPECT_EQ(w.on_show().records.size(), 1u);
}

TEST(HistoryViewerFolders, CancelStopsTheReadingItself) {
    test_support::temp_folder folder;
    const fs::path endless = write(folder.path() / "endless.txt", one_lockout);
    auto stopped = std::make_shared<std::promise<void>>();
    auto give_up = std::make_shared<std::atomic<bool>>(false);
    std::future<void> reader_stopped = stopped->get_future();
    viewer_window w;
    w.show();
    // A log without end: read until the reading says to stop.
    w.set_log_reader([stopped, give_up](const fs::path&, const std::function<bool(const ardfunc::history_entry&)>& visit) {
        ardfunc::history_entry e;
        e.event = ardfunc::history_event::lockout;
        while (!*give_up) {
            if (!visit(e)) {
                stopped->set_value();
                break;
            }
        }
        return ardfunc::log_file_reading{};
    });
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (auto* dialog : w.findChildren<QProgressDialog*>()) {
            if (!dialog->isVisible()) continue;
            cancel.stop();
            dialog->findChild<QPushButton*>()->click();
        }
    });
    cancel.start(10);
    w.open_logs({endless});
    // The reader was told to stop, not only left behind: a wait for that state.
    const bool stopped_reading = reader_stopped.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    *give_up = true;
    EXPECT_TRUE(stopped_reading);
    EXPECT_TRUE(w.on_show().logs.empty());
}

}  // namespace
