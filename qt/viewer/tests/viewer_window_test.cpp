// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer window on the offscreen platform: table rows, chart series, filters, summary, export,
// unreadable logs, what it remembers and its About box.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <sstream>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/path_text.hpp"
#include "file_names/file_names.hpp"
#include "qt_test_support/box_closer.hpp"
#include "test_support/temp_folder.hpp"

#ifndef _WIN32  // a full disk and a named pipe are made with POSIX calls
#include <sys/stat.h>

#include "test_support/file_size_limit.hpp"
#endif
#include "charts/chart_view.hpp"
#include "viewer/viewer_window.hpp"

using charts::chart_view;
using viewer::viewer_window;

namespace {

// One record of each of four kinds, a minute apart. Slaves and pods count from 0 in the log and
// from 1 in the window, so POD 2 here is pod 3 in the expected texts. Several tests below rely on
// its 4 rows and on its 5 series, three in the air chart and two in the soil chart.
const char* const example_log =
    "1 1-2-3 4:5  WATERED POD 2 WITH 150 mL OF WATER.\r\n"
    "2 1-2-3 4:6  SENSORS OF SLAVE 1: LIGHT: 200 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.25 %.\r\n"
    "3 1-2-3 4:7  UNKNOWN EVENT 9, DATA: 0 0 0 0 0 0 0 0 0 0.\r\n"
    "4 1-2-3 4:8  WATERING OF POD 0 HAS FAILED.\r\n";

// Binary mode keeps each "\r\n" as written on every platform. The stream is a temporary, closed at
// the end of its statement, so the file is complete before its path is handed on.
QString write_log(const test_support::temp_folder& folder, const std::string& name, const std::string& text) {
    const auto path = folder.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return QString::fromStdString(path.string());
}

// Reads the model behind the table view, so the rows are those the filters leave. An empty cell
// shows as two spaces between bars, as in "unknown |  | type 9".
std::vector<std::string> table_rows(viewer_window& w) {
    const QAbstractItemModel* model = w.findChild<QTableView*>("records")->model();
    std::vector<std::string> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
        rows.push_back(cells.join(" | ").toStdString());
    }
    return rows;
}

// The series on show in a chart by name, with their points' y values; rings of the selection under "ring".
std::map<std::string, std::vector<double>> drawn(viewer_window& w, const char* chart) {
    // The chart's id is what ties the window-wide list of series to this one view.
    const std::size_t id = w.findChild<chart_view*>(chart)->chart();
    std::map<std::string, std::vector<double>> out;
    for (const charts::series& s : w.charts().series()) {
        // Hidden series are passed over, and a name enters the map only with its first point. A
        // chart with nothing to show therefore compares equal to an empty map.
        if (s.chart != id || !s.visible) continue;
        for (const charts::chart_point& p : s.points) out[s.name.toStdString()].push_back(p.y);
    }
    // A ring knows its axis but not its chart, so the chart is looked up through the axis.
    for (const auto& ring : w.charts().set().rings()) {
        if (w.charts().set().axes()[ring.axis].chart == id) out["ring"].push_back(ring.y);
    }
    return out;
}

// The texts of the time axis's labels.
QStringList time_labels(viewer_window& w, const char* chart) {
    QStringList labels;
    for (const charts::time_label& l : w.findChild<chart_view*>(chart)->frame().labels) labels << l.text;
    return labels;
}

using series_map = std::map<std::string, std::vector<double>>;

}  // namespace

// Follows one log through all that the window shows: title, table, both charts, series list,
// summary, selection and the two filters. The checks build on each other: the row selected and the
// filters set stay in force for the lines after them.
TEST(HistoryViewer, ExampleLogGivesItsRowsAndSeriesAndAFilterNarrowsBoth) {
    test_support::temp_folder folder;
    viewer_window w;
    // The reading is over when open_logs returns, so what follows can look at the result without
    // waiting.
    w.open_logs({write_log(folder, "histoy log 01-02-2003 04-10.txt", example_log)});
    w.show();
    QApplication::processEvents();

    const std::string file = "histoy log 01-02-2003 04-10.txt";
    EXPECT_EQ(w.windowTitle().toStdString(), file + " — History viewer");
    EXPECT_EQ(table_rows(w),
              (std::vector<std::string>{
                  file + " | 1 | 01 Feb 2003 04:05 | watered | pod 3 | 150 mL",
                  file + " | 2 | 01 Feb 2003 04:06 | slave sensors | slave 2 | light 200 lux, air 21.5 °C, humidity 40.25 %",
                  file + " | 3 | 01 Feb 2003 04:07 | unknown |  | type 9, data 0 0 0 0 0 0 0 0 0 0",
                  file + " | 4 | 01 Feb 2003 04:08 | watering failed | pod 1 | ",
              }));
    // The log's slave 1 and pods 2 and 0 are the windows' slave 2 and pods 3 and 1.
    EXPECT_EQ(drawn(w, "air chart"), (series_map{{"Slave 2 air temperature (°C)", {21.5}},
                                                 {"Slave 2 air humidity (%)", {40.25}},
                                                 {"Slave 2 light (lux)", {200}}}));
    // A failed watering stands in its pod's lane, the pod's number + 1.
    EXPECT_EQ(drawn(w, "soil chart"), (series_map{{"Pod 3 waterings (mL)", {150}}, {"Pod 1 failed waterings", {1}}}));
    // Time, by dates.
    EXPECT_TRUE(w.charts().set().dated());
    // Asserted rather than expected, since front() on the next line must not be called on an empty
    // list.
    ASSERT_FALSE(time_labels(w, "air chart").isEmpty());
    EXPECT_TRUE(QRegularExpression("^\\d\\d [A-Z][a-z]{2} \\d\\d:\\d\\d$").match(time_labels(w, "air chart").front()).hasMatch())
        << time_labels(w, "air chart").front().toStdString();
    // The list covers both charts: temperature, humidity and light of slave 2, the waterings of
    // pod 3 and the failed waterings of pod 1. The unknown event has no series.
    EXPECT_EQ(w.findChild<QListWidget*>("series list")->count(), 5);
    EXPECT_EQ(w.findChild<QLabel*>("summary")->text().toStdString(),
              "4 records in 1 log · 1 watering, 1 failed watering, 1 slave sensor reading, 1 unknown event · "
              "water: pod 3 150 mL · from 01 Feb 2003 04:05 to 01 Feb 2003 04:08 · every line read");

    // Selecting a row rings its point.
    w.findChild<QTableView*>("records")->selectRow(1);
    // Row 1 is the sensor record, whose three readings lie on three series, so one selected row
    // gives three rings.
    EXPECT_EQ(drawn(w, "air chart")["ring"], (std::vector<double>{21.5, 40.25, 200}));

    auto* events = w.findChild<QComboBox*>("event filter");
    events->setCurrentIndex(events->findText("watered"));
    EXPECT_EQ(table_rows(w), (std::vector<std::string>{file + " | 1 | 01 Feb 2003 04:05 | watered | pod 3 | 150 mL"}));
    // The air chart has only sensor readings, so with "watered" chosen it has no series left on
    // show.
    EXPECT_EQ(drawn(w, "air chart"), series_map{});
    EXPECT_EQ(drawn(w, "soil chart"), (series_map{{"Pod 3 waterings (mL)", {150}}}));

    // Back to the first entry, which lets the failed watering through again, before the unit
    // filter is tried on its own.
    events->setCurrentIndex(0);
    auto* units = w.findChild<QComboBox*>("unit filter");
    // The filter offers units by the window's numbers, which start at 1. The log's pod 0 is found
    // as "Pod 1", and findText answers -1 for a text it does not have.
    EXPECT_EQ(units->findText("Pod 0"), -1);
    units->setCurrentIndex(units->findText("Pod 1"));
    EXPECT_EQ(table_rows(w).size(), 1u);
    EXPECT_EQ(drawn(w, "soil chart"), (series_map{{"Pod 1 failed waterings", {1}}}));
}

// Two logs given in the order b, a come out as a, b. One stamp that is no date is enough to turn
// the whole time axis from dates to record numbers.
TEST(HistoryViewer, LogsFollowInFileNameOrderAndStampsThatAreNoDateCountRecords) {
    test_support::temp_folder folder;
    viewer_window w;
    // The older form: an unknown record ran into the next line; 31-2 is no date.
    const QString b = write_log(folder, "b.txt", "1 31-2-26 4:7 2 1-3-26 0:0  LOCKOUT ISSUED: 3.\r\ngarbage\r\n");
    const QString a = write_log(folder, "a.txt", "1 1-3-26 0:0  SENSORS OF POD 4: SOIL TEMPERATURE: 18.5 C, SOIL MOIST: 700.\n");
    w.open_logs({b, a});
    const auto rows = table_rows(w);
    ASSERT_EQ(rows.size(), 3u);
    // Nine characters reach just past the record number: five for "a.txt", three for the bar with
    // its spaces, one for the number.
    EXPECT_EQ(rows[0].substr(0, 9), "a.txt | 1");
    // The impossible date is shown as the log has it, with only the minutes filled up to two
    // digits.
    EXPECT_EQ(rows[1], "b.txt | 1 | 31-2-26 4:07 | unknown |  | type and data not written (older log)");
    EXPECT_EQ(rows[2].substr(0, 9), "b.txt | 2");
    // The records' places, by numbers.
    EXPECT_FALSE(w.charts().set().dated());
    // toInt sets the flag to false for a text that is not a whole number, so a date among the
    // labels would fail here.
    for (const QString& label : time_labels(w, "soil chart")) {
        bool number = false;
        label.toInt(&number);
        EXPECT_TRUE(number) << label.toStdString();
    }
    EXPECT_EQ(drawn(w, "soil chart")["Pod 5 soil moisture"], (std::vector<double>{700}));
    EXPECT_TRUE(w.findChild<QLabel*>("summary")->text().endsWith("b.txt: line not read: 2"));

    // The CSV is the library's, for every log on show.
    const QString csv = QString::fromStdString((folder.path() / "out.csv").string());
    ASSERT_TRUE(w.export_csv(csv));
    std::ostringstream expected;
    // The expected text is built from the same files in the window's order, a before b, not in the
    // order they were given to open_logs.
    ardfunc::write_history_csv(expected, {ardfunc::load_history_log(a.toStdString()), ardfunc::load_history_log(b.toStdString())});
    // Read in binary, so that line ends are compared byte for byte too.
    std::ifstream got(csv.toStdString(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(got), {}), expected.str());
    // The window is not shown in this test, so the picture must come out without the charts having
    // been on screen.
    EXPECT_TRUE(w.export_chart_png(QString::fromStdString((folder.path() / "chart.png").string()), QSize(400, 300)));
}

TEST(HistoryViewer, UnreadableLogsAreNamedInOneBoxAndTheOthersShown) {
    test_support::temp_folder folder;
    viewer_window w;
    // Set up before open_logs, since the box comes up inside that call and would otherwise wait
    // there for a user.
    qt_test_support::box_closer boxes;
    const QString missing = QString::fromStdString((folder.path() / "gone.txt").string());
    w.open_logs({missing, write_log(folder, "ok.txt", example_log)});
    // Comparing the whole list also proves that one box came up, not one for each log or a second
    // one later.
    EXPECT_EQ(boxes.titles_and_texts(),
              (std::vector<std::pair<QString, QString>>{
                  {"History viewer", "These logs could not be read:\n" + missing + ": No such file or directory"}}));
    EXPECT_EQ(table_rows(w).size(), 4u);
}

// The waterings are drawn as markers without a line, so a click halfway between two of them must
// not pick either. Showing the window and running its events first gives the chart a size, which
// turning points into positions depends on.
TEST(HistoryViewer, AClickOnAMarkerSelectsItsRowAndOneOnTheUndrawnLineBetweenMarkersNothing) {
    test_support::temp_folder folder;
    viewer_window w;
    w.open_logs({write_log(folder, "histoy log 01-02-2003 09-00.txt",
                           "1 1-2-3 4:5  WATERED POD 2 WITH 150 mL OF WATER.\r\n"
                           "2 1-2-3 5:5  SENSORS OF POD 2: SOIL TEMPERATURE: 18.5 C, SOIL MOIST: 700.\r\n"
                           "3 1-2-3 8:5  WATERED POD 2 WITH 300 mL OF WATER.\r\n")});
    w.show();
    QApplication::processEvents();
    auto* view = w.findChild<chart_view*>("soil chart");
    // Points into the window's own list of series, so it is good only while that list is not
    // rebuilt. The positions needed from it are worked out before the first click.
    const charts::series* waterings = nullptr;
    for (const auto& s : w.charts().series()) {
        if (s.name == "Pod 3 waterings (mL)") waterings = &s;
    }
    ASSERT_NE(waterings, nullptr);
    ASSERT_EQ(waterings->points.size(), 2u);
    // position_of gives an optional. Taking its value here relies on both waterings being within
    // the time span and value range on show.
    const auto where = [&](const charts::chart_point& p) { return *view->position_of(viewer::index_of(viewer::chart_axis::water), p.x, p.y); };
    const QPointF first = where(waterings->points[0]), last = where(waterings->points[1]);
    auto* table = w.findChild<QTableView*>("records");
    // Gives -1 when no row is selected, which is also the state before the first click.
    auto selected_row = [&] {
        const auto rows = table->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    };
    // The click that must select nothing goes first, while nothing is selected, so any selection
    // it made would show. It falls at 06:05 and 225 mL, halfway between 150 mL at 04:05 and 300 mL
    // at 08:05. The second is 3 pixels right and 2 up from its marker and must still hit it. That
    // watering is row 2, as the sensor record is row 1.
    const struct { QPointF at; int row; } clicks[] = {{(first + last) / 2, -1}, {last + QPointF(3, -2), 2}, {first, 0}};
    for (const auto& click : clicks) {
        QTest::mouseClick(view, Qt::LeftButton, {}, click.at.toPoint());
        EXPECT_EQ(selected_row(), click.row) << click.at.x() << ", " << click.at.y();
    }
}

// Opens two logs more than the list holds, then an early one again. With a limit of 10, logs 0 to
// 11 are opened and then log 3, which gives 3, 11, 10, 9, 8, 7, 6, 5, 4, 2: log 3 moved to the
// front without a second entry, logs 1 and 0 pushed out.
TEST(HistoryViewer, LogsThatOpenedAreOfferedNewestFirstUnderOpenRecent) {
    test_support::temp_folder folder;
    qt_test_support::box_closer boxes;
    QStringList logs;
    for (int i = 0; i < viewer::recent_log_count + 2; ++i) {
        logs << write_log(folder, "log " + std::to_string(i) + ".txt", example_log);
    }
    viewer_window window;
    for (const QString& log : logs) window.open_logs({log});
    // One call with a log that opens and one that does not: only the first may enter the list, and
    // the second brings up the one box counted at the end.
    window.open_logs({logs[3], QString::fromStdString((folder.path() / "missing.txt").string())});
    // The one opened again comes first, once; the one that could not be read is not offered.
    QStringList expected = {logs[3]};
    // Counts down from the last log opened and leaves out log 3, which already stands at the
    // front.
    for (int i = viewer::recent_log_count + 1; expected.size() < viewer::recent_log_count; --i) {
        if (i != 3) expected << logs[i];
    }
    std::vector<std::filesystem::path> expected_paths;
    for (const QString& log : expected) expected_paths.push_back(file_names::to_path(log));
    EXPECT_EQ(viewer::recent_logs(), expected_paths);

    viewer_window next;
    auto* recent = next.findChild<QMenu*>("open_recent");
    ASSERT_NE(recent, nullptr);
    // The menu is not popped up in the test, so the signal that comes before showing it is sent by
    // hand, as a user opening the menu would cause.
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), viewer::recent_log_count);
    EXPECT_EQ(recent->actions()[1]->text(), expected[1]);
    // The second entry is taken since the first is the log opened last: this shows that an entry
    // opens its own log.
    recent->actions()[1]->trigger();
    ASSERT_EQ(next.on_show().logs.size(), 1u);
    EXPECT_EQ(next.on_show().logs[0].path, expected_paths[1]);
    EXPECT_EQ(boxes.titles_and_texts().size(), 1u);  // the missing log's
}

// The size travels from one window to the next through the settings, and a size too large for the
// screen is cut down on the way in.
TEST(HistoryViewer, TheNextWindowOpensAtTheSizeTheLastClosedAt) {
    {
        viewer_window window;
        window.show();
        // Above the window's least size (its status bar's line included).
        window.resize(620, 440);
        // The window is closed and, at the end of this block, destroyed before the next one is
        // built, so the next can know the size only from what was stored.
        window.close();
    }
    viewer_window next;
    EXPECT_EQ(next.size(), QSize(620, 440));

    // A size remembered from a larger screen opens within this one. Stored as
    // such: a window on this screen cannot be made that large to close at it.
    const QSize room = next.screen()->availableSize();
    // Larger than the screen in both directions, so both width and height have to be brought
    // within the available room.
    QSettings().setValue("viewer/size", room + QSize(2000, 1500));
    viewer_window within;
    EXPECT_LE(within.width(), room.width());
    EXPECT_LE(within.height(), room.height());
    // Wider than the size stored before, which shows that the large size was cut to fit and not
    // dropped for the earlier one.
    EXPECT_GT(within.width(), 620);
}

TEST(HistoryViewer, HelpAboutTellsTheVersionAndWhereLogsComeFrom) {
    qt_test_support::box_closer boxes;
    viewer_window window;
    auto* about = window.findChild<QAction*>("about");
    ASSERT_NE(about, nullptr);
    about->trigger();
    // Asserted, since the lines below read the first box and there must be one.
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "About History viewer");
    EXPECT_TRUE(boxes.seen[0].text.contains(QCoreApplication::applicationVersion()));
    EXPECT_TRUE(boxes.seen[0].text.contains("slave-config and master-panel"));
}

// Equal readings are the case where leaving out repeated values would be tempting and would lose
// points. The test checks the number of points held first, then the pixels painted.
TEST(HistoryViewer, ALongSeriesOfEqualReadingsIsDrawnWhole) {
    test_support::temp_folder folder;
    std::string text;
    // One record a minute from 0:0 on: i / 60 is the hour and i % 60 the minute, so the last, i =
    // 999, is at 16:39 and all stay within one day.
    for (int i = 0; i < 1000; ++i) {
        text += std::to_string(i + 1) + " 1-2-3 " + std::to_string(i / 60) + ":" + std::to_string(i % 60) +
                "  SENSORS OF SLAVE 1: LIGHT: 0 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.25 %.\r\n";
    }
    viewer_window w;
    w.resize(900, 700);
    w.show();
    w.open_logs({write_log(folder, "dark.txt", text)});
    QApplication::processEvents();
    // Dense lines keep every point; the charts draw them, thinned to the plot's pixels.
    std::map<std::string, std::vector<charts::chart_point>> air;
    for (const auto& drawn : w.charts().series()) {
        if (drawn.chart == viewer::index_of(viewer::chart_id::air)) air[drawn.name.toStdString()] = drawn.points;
    }
    ASSERT_EQ(air.size(), 3u);
    for (const auto& [name, points] : air) {
        EXPECT_EQ(points.size(), 1000u) << name;
        EXPECT_TRUE(w.charts().series()[0].dense) << name;
    }
    // A light of 0 is a reading like any other and must not be taken for a missing one.
    EXPECT_EQ(air["Slave 2 light (lux)"].front().y, 0);

    // Painted from its first point to its last: a line's colour in every pixel column between.
    auto* view = w.findChild<chart_view*>("air chart");
    ASSERT_EQ(w.charts().series()[0].name, "Slave 2 air temperature (°C)");
    // Every reading is 21.5, so the line is level and one height serves for the first point, the
    // last and all columns between.
    const auto on_view = [&](double x) { return view->position_of(viewer::index_of(viewer::chart_axis::air_temperature), x, 21.5)->toPoint(); };
    const QPoint first = on_view(air["Slave 2 air temperature (°C)"].front().x);
    const QPoint last = on_view(air["Slave 2 air temperature (°C)"].back().x);
    // Positions in the view are used as pixel positions in this picture, which holds where one
    // unit of the widget is one pixel.
    const QImage image = view->grab().toImage();
    // Makes sure that the loop below has at least a hundred columns to look at, and does not pass
    // because the line is hardly any wider than a point.
    ASSERT_LT(first.x() + 100, last.x());
    for (int x = first.x() + 1; x < last.x(); ++x) {
        bool coloured = false;
        // Five rows around the line's height allow for rounding to whole pixels and for the
        // smoothing of its edges.
        for (int y = first.y() - 2; y <= first.y() + 2; ++y) {
            const QColor c = image.pixelColor(x, y);
            // The spread between the strongest and weakest of red, green and blue tells colour
            // from grey: a grey of 200, 200, 200 gives 0, a clear line colour far more than 40.
            // Grey grid lines therefore do not count as the line.
            coloured = coloured || std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
        }
        ASSERT_TRUE(coloured) << "no line at x = " << x << " (" << first.x() << " to " << last.x() << ")";
    }
}

// A temperature of "nan" leaves no point, so its series is missing from the map, while the
// humidity and light of the same record are still drawn. A NaN point could not slip through
// either, as NaN equals nothing, itself included.
TEST(HistoryViewer, AnAxisWhoseReadingsAreAllNoNumberIsDrawnEmpty) {
    test_support::temp_folder folder;
    viewer_window w;
    w.open_logs({write_log(folder, "nan.txt",
                           "1 1-2-3 4:5  SENSORS OF SLAVE 1: LIGHT: 7 LUX, AIR TEMPERATURE: nan C, AIR HUMIDITY: 40.25 %.\r\n")});
    EXPECT_EQ(drawn(w, "air chart"), (series_map{{"Slave 2 air humidity (%)", {40.25}}, {"Slave 2 light (lux)", {7}}}));
}

// One summary text and the log or logs it is made from. The second log comes last and has a
// default, so that cases with a single log can leave it out.
struct summary_case {
    const char* name;
    // GoogleTest finds this by the argument's type and prints the case's name in its messages
    // instead of the bytes of the struct.
    friend void PrintTo(const summary_case& c, std::ostream* out) { *out << c.name; }
    std::string log;  // of "a.txt"
    std::string summary;
    std::optional<std::string> second_log = std::nullopt;  // of "b.txt"
};

class Summary : public testing::TestWithParam<summary_case> {};

// Works on text in memory, without a window or files: the logs are parsed from the case's strings,
// and the paths only supply the names that the summary mentions.
TEST_P(Summary, CountsTheRecordsTheWaterAndTheUnreadLines) {
    const summary_case& c = GetParam();
    std::vector<ardfunc::loaded_log> logs(c.second_log ? 2 : 1);
    logs[0].path = "a.txt";
    logs[0].contents = ardfunc::read_history_log(c.log);
    if (c.second_log) {
        logs[1].path = "b.txt";
        logs[1].contents = ardfunc::read_history_log(*c.second_log);
    }
    // The logs are moved into arrange_logs and must not be used after this line.
    EXPECT_EQ(viewer::summary_text(viewer::arrange_logs(std::move(logs))).toStdString(), c.summary);
}

// Each line is one that the reader cannot take as a record, so the count is also the number of
// lines reported as not read.
std::string garbage_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "garbage\r\n";
    return text;
}

// In the first case pod 2 gets 150 + 100 = 250 mL and is shown as pod 3, after pod 2 although it
// was watered first. Up to three unread lines are named and the rest counted: 1,003 lines leave
// 1,000 more, 1,002 leave 999. Each log starts its own count. The lambda takes each case's name
// for the test, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    HistoryViewer, Summary,
    testing::Values(
        summary_case{"WaterIsEachPodsTotal",
                     "1 1-2-3 4:5  WATERED POD 2 WITH 150 mL OF WATER.\r\n"
                     "2 1-2-3 4:6  WATERED POD 1 WITH 20 mL OF WATER.\r\n"
                     "3 1-2-3 4:7  WATERED POD 2 WITH 100 mL OF WATER.\r\n",
                     "3 records in 1 log · 3 waterings · water: pod 2 20 mL, pod 3 250 mL · "
                     "from 01 Feb 2003 04:05 to 01 Feb 2003 04:07 · every line read"},
        summary_case{"ThreeUnreadLinesAreNamed", garbage_lines(3),
                     "0 records in 1 log · a.txt: lines not read: 1, 2 and 3"},
        summary_case{"UnreadLinesPastTheThirdAreCounted", garbage_lines(1003),
                     "0 records in 1 log · a.txt: lines not read: 1, 2, 3 and 1,000 more"},
        summary_case{"EachLogsUnreadLinesApart", garbage_lines(2),
                     "0 records in 2 logs · a.txt: lines not read: 1 and 2; b.txt: lines not read: 1, 2, 3 and 999 more",
                     garbage_lines(1002)}),
    [](const testing::TestParamInfo<summary_case>& info) { return info.param.name; });

// What the user ticks has to outlast a change of filter, in both directions: ticked again it is
// drawn, unticked it stays hidden.
TEST(HistoryViewer, ASeriesTickedAgainStaysDrawnAfterTheFilterChanges) {
    test_support::temp_folder folder;
    viewer_window w;
    w.open_logs({write_log(folder, "a.txt", example_log)});
    auto* list = w.findChild<QListWidget*>("series list");
    // Looks the item up afresh at each use, so no pointer to it is held across a filter change.
    // value(0) gives null when the list has no such item, which the assertions catch.
    auto light = [&] { return list->findItems("Slave 2 light (lux)", Qt::MatchExactly).value(0); };
    ASSERT_NE(light(), nullptr);
    // Unticked and ticked again at once, so that a leftover note of the series as hidden would
    // show after the next filter change.
    light()->setCheckState(Qt::Unchecked);
    light()->setCheckState(Qt::Checked);
    // Asks the chart rather than the list, and gives false as well when the series is not there at
    // all.
    auto light_drawn = [&] {
        for (const auto& s : w.charts().series()) {
            if (s.name == "Slave 2 light (lux)") return s.visible;
        }
        return false;
    };
    auto* events = w.findChild<QComboBox*>("event filter");
    events->setCurrentIndex(events->findText("slave sensors"));
    ASSERT_NE(light(), nullptr);
    EXPECT_EQ(light()->checkState(), Qt::Checked);
    EXPECT_TRUE(light_drawn());
    // Unticked, it stays hidden across the filter.
    light()->setCheckState(Qt::Unchecked);
    events->setCurrentIndex(0);
    EXPECT_EQ(light()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(light_drawn());
}

// An empty folder counts as an item that could not be read. As nothing was read in that call, the
// log opened before stays, rather than giving way to an empty window.
TEST(HistoryViewer, OpeningOnlyUnreadableItemsKeepsTheLogsOnShow) {
    test_support::temp_folder folder;
    viewer_window w;
    w.open_logs({write_log(folder, "ok.txt", example_log)});
    qt_test_support::box_closer boxes;
    std::filesystem::create_directory(folder.path() / "empty");
    const QString empty = QString::fromStdString((folder.path() / "empty").string());
    w.open_logs({empty});
    EXPECT_EQ(boxes.titles_and_texts(), (std::vector<std::pair<QString, QString>>{
                                            {"History viewer", "These logs could not be read:\n" + empty + ": holds no history log"}}));
    EXPECT_EQ(table_rows(w).size(), 4u);
    EXPECT_EQ(w.on_show().logs.size(), 1u);
}

// One export that must fail: the kind of file, the way it fails, and the two parts of the message
// that go before and after the path.
struct export_case {
    const char* name;
    friend void PrintTo(const export_case& c, std::ostream* out) { *out << c.name; }
    enum { csv, png, pdf } kind;
    bool full_disk;  // else the folder is gone
    QString box_text;  // then the path and why
    const char* reason;
};

class FailedExport : public testing::TestWithParam<export_case> {};

// Tries each export in one of two ways: over an earlier file with too little room for the new one,
// or into a folder that does not exist. Either way it must return false, give the reason in one
// box and leave the folder's files as they were.
TEST_P(FailedExport, SaysWhyAndLeavesTheEarlierExport) {
    const export_case& c = GetParam();
    test_support::temp_folder folder;
    viewer_window w;
    w.open_logs({write_log(folder, "a.txt", example_log)});
    const auto in = c.full_disk ? folder.path() : folder.path() / "gone";
    const QString path = QString::fromStdString((in / "export").string());
    // The earlier file's 14 characters are written before the limit is set, and are what must
    // still be there afterwards.
    if (c.full_disk) std::ofstream(in / "export", std::ios::binary) << "earlier export";
    qt_test_support::box_closer boxes;
    // Starts as true, so that the expectation below can pass only if an export really returned
    // false.
    bool written = true;
    {
#ifndef _WIN32
        // The limit is held only until the end of the enclosing block, so it covers the export and
        // not the checks after it. It is set once the log and the earlier file are written, as
        // those must not run into it.
        std::optional<test_support::file_size_limit> full;
        if (c.full_disk) full.emplace(40);
#endif
        switch (c.kind) {
            case export_case::csv: written = w.export_csv(path); break;
            case export_case::png: written = w.export_chart_png(path, viewer::default_picture_size); break;
            case export_case::pdf: written = w.export_chart_pdf(path, viewer::default_picture_size); break;
        }
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(boxes.titles_and_texts(),
              (std::vector<std::pair<QString, QString>>{{"Error", c.box_text + path + ": " + c.reason}}));
    if (c.full_disk) {
        EXPECT_EQ(test_support::read_file(in / "export"), "earlier export");
    }
    // The full list of names shows that no half-written or temporary file is left behind, and that
    // the missing folder was not created to make the export work.
    EXPECT_EQ(folder.names(), c.full_disk ? (std::vector<std::string>{"a.txt", "export"})
                                          : (std::vector<std::string>{"a.txt"}));
}

// The path is not part of the table, as it lies in a folder made anew for each test. The test puts
// it between the box's text and the reason.
const export_case export_cases[] = {
#ifndef _WIN32  // the full disk is a POSIX file-size limit
    {"CsvOnAFullDisk", export_case::csv, true, "The CSV file could not be written:\n", "File too large"},
    {"PngOnAFullDisk", export_case::png, true, "The picture could not be written:\n", "File too large"},
    {"PdfOnAFullDisk", export_case::pdf, true, "The PDF could not be written:\n", "File too large"},
#endif
    {"CsvIntoAMissingFolder", export_case::csv, false, "The CSV file could not be written:\n", "No such file or directory"},
    {"PngIntoAMissingFolder", export_case::png, false, "The picture could not be written:\n", "No such file or directory"},
    {"PdfIntoAMissingFolder", export_case::pdf, false, "The PDF could not be written:\n", "No such file or directory"},
};

INSTANTIATE_TEST_SUITE_P(HistoryViewer, FailedExport, testing::ValuesIn(export_cases),
                         [](const testing::TestParamInfo<export_case>& info) { return info.param.name; });

#ifndef _WIN32  // Windows has no named pipes among its files
// Opening a pipe for reading normally blocks until something opens it for writing, and nothing
// does here. The pipe has to be recognised as no regular file before that, or the test would hang.
TEST(HistoryViewer, AFifoAmongTheLogsIsNamedAsUnreadableAndTheOthersShown) {
    test_support::temp_folder folder;
    const auto fifo = folder.path() / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    viewer_window w;
    qt_test_support::box_closer boxes;
    const QString pipe = QString::fromStdString(fifo.string());
    w.open_logs({pipe, write_log(folder, "ok.txt", example_log)});
    EXPECT_EQ(boxes.titles_and_texts(), (std::vector<std::pair<QString, QString>>{
                                            {"History viewer", "These logs could not be read:\n" + pipe + ": not a regular file"}}));
    EXPECT_EQ(table_rows(w).size(), 4u);
}
#endif

// What the user does while a slow log is read.
struct slow_read_case {
    // One thing the user does during the reading and what the window shows afterwards: 4 rows are
    // those of the log opened before, 1 row is that of the slow log.
    const char* name;
    friend void PrintTo(const slow_read_case& c, std::ostream* out) { *out << c.name; }
    enum { cancel, close_window, wait } act;
    std::size_t rows;  // then on show
    bool window_open;
};

class SlowRead : public testing::TestWithParam<slow_read_case> {};

// Holds the reader at a gate while a timer plays the user inside open_logs, which runs events
// until the reading ends or is given up. The old log must stay unless the new one was read to its
// end, and a reading that finishes late must change nothing.
TEST_P(SlowRead, ShowsProgressAndCanBeCancelledOrClosed) {
    const slow_read_case& c = GetParam();
    test_support::temp_folder folder;
    viewer_window w;
    w.show();
    w.open_logs({write_log(folder, "a.txt", example_log)});
    // The reader waits until the test lets it go, and says when it is done.
    std::promise<void> gate;
    // Shared, since the reader's lambda keeps it and may have to be copied, which a plain future
    // does not allow. The promise for the way back is held by a shared_ptr for the same reason,
    // and so lives as long as the reader needs it.
    std::shared_future<void> open = gate.get_future().share();
    auto returned = std::make_shared<std::promise<void>>();
    std::future<void> reader_returned = returned->get_future();
    // Set only after a.txt is open, so that log is read without the gate. The gated reader is
    // called for one log, which matters because a promise can be fulfilled only once.
    w.set_log_reader([open, returned](const std::filesystem::path& path, const auto& visit) {
        open.wait();
        auto reading = ardfunc::for_each_history_entry_in_file(path, visit);
        returned->set_value();
        return reading;
    });
    const QString slow = write_log(folder, "b.txt", "1 1-2-3 4:5  LOCKOUT ISSUED: 3.\r\n");

    // Waits for the dialog to say what is read (on a loaded machine the
    // reading may start well after the dialog shows), and gives up only
    // after long enough to show the fault in a failed expectation.
    const QString reading = "Reading history log 1 of 1";
    QString label;
    QDeadlineTimer give_up(std::chrono::seconds(30));
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QProgressDialog* dialog = nullptr;
        // Only a visible dialog counts, since one from the earlier reading may still be among the
        // window's children.
        for (auto* d : w.findChildren<QProgressDialog*>()) {
            if (d->isVisible()) dialog = d;
        }
        if (dialog == nullptr) return;
        label = dialog->labelText();
        // Tries again at the next tick while the label says something else. After 30 seconds it
        // acts all the same, so open_logs returns and the wrong label is reported by the
        // expectation below.
        if (label != reading && !give_up.hasExpired()) return;
        // Stopped before acting, so that the act is done once: setting the gate a second time
        // would throw.
        look.stop();
        switch (c.act) {
            case slow_read_case::cancel: dialog->findChild<QPushButton*>()->click(); break;
            case slow_read_case::close_window: w.close(); break;
            case slow_read_case::wait: gate.set_value(); break;
        }
    });
    look.start();
    w.open_logs({slow});
    // With cancel and close the reader is still at the gate when open_logs returns. It is let go
    // here, as the wait for its return below would otherwise never end.
    if (c.act != slow_read_case::wait) gate.set_value();
    EXPECT_EQ(label, reading);
    EXPECT_EQ(w.isVisible(), c.window_open);
    EXPECT_EQ(table_rows(w).size(), c.rows);
    // What the abandoned reading finds later is not shown.
    reader_returned.wait();
    // Delivers whatever the late reader may have sent to the window before the rows are counted a
    // second time.
    QApplication::processEvents();
    EXPECT_EQ(table_rows(w).size(), c.rows);
    for (auto* d : w.findChildren<QProgressDialog*>()) EXPECT_FALSE(d->isVisible());
}

INSTANTIATE_TEST_SUITE_P(HistoryViewer, SlowRead,
                         testing::Values(slow_read_case{"CancelKeepsTheLogsOnShow", slow_read_case::cancel, 4, true},
                                         slow_read_case{"TheWindowClosesMidRead", slow_read_case::close_window, 4, false},
                                         slow_read_case{"ReadToTheEndShowsTheNewLog", slow_read_case::wait, 1, true}),
                         [](const testing::TestParamInfo<slow_read_case>& info) { return info.param.name; });

namespace {

// Gives six points: the watering, the two readings of one sensor record, the lockout and two
// failed waterings. The last two share the same minute, so only their lanes keep them apart.
const char* const few_records_log =
    "1 1-2-3 4:5  WATERED POD 2 WITH 230 mL OF WATER.\r\n"
    "2 1-2-3 4:6  SENSORS OF POD 0: SOIL TEMPERATURE: 18.5 C, SOIL MOIST: 700.\r\n"
    "3 1-2-3 9:7  LOCKOUT ISSUED: 3.\r\n"
    "4 1-2-3 9:8  WATERING OF POD 0 HAS FAILED.\r\n"
    "5 1-2-3 9:8  WATERING OF POD 2 HAS FAILED.\r\n";

// The time span on show in a chart.
std::pair<double, double> shown_span(viewer_window& w, const char* chart) {
    const auto& f = w.findChild<chart_view*>(chart)->frame();
    return {f.shown.low, f.shown.high};
}

}  // namespace

// Every point inside its axes, a line of one point marked, the series list the
// one legend, its swatches in their markers' colours.
TEST(HistoryViewer, EveryPointIsDrawnInsideItsAxesAndTheListIsTheLegend) {
    test_support::temp_folder folder;
    viewer_window w;
    w.resize(800, 600);
    w.show();
    w.open_logs({write_log(folder, "a.txt", few_records_log)});
    QApplication::processEvents();
    int points = 0;
    for (const char* name : {"air chart", "soil chart"}) {
        auto* view = w.findChild<chart_view*>(name);
        const charts::chart_frame& f = view->frame();
        for (const auto& s : w.charts().series()) {
            if (s.chart != view->chart()) continue;
            // Events have their own strip of lanes below the plot, so a point is checked against
            // the area that belongs to its axis.
            const QRectF inside = s.axis == viewer::index_of(viewer::chart_axis::events) ? f.lanes : f.plot;
            for (const charts::chart_point& p : s.points) {
                ++points;
                const auto at = view->position_of(s.axis, p.x, p.y);
                ASSERT_TRUE(at.has_value()) << s.name.toStdString();
                // The area is made one pixel smaller on each side, so a point right on the border
                // counts as outside.
                EXPECT_TRUE(inside.adjusted(1, 1, -1, -1).contains(*at))
                    << s.name.toStdString() << ": " << at->x() << ", " << at->y() << " outside " << inside.left() << ", "
                    << inside.top() << " to " << inside.right() << ", " << inside.bottom();
            }
            // A line needs two points to be seen, so a series with a single one shows only if that
            // point has a marker.
            if (s.points.size() == 1) {
                EXPECT_TRUE(s.look.every_point_marked) << s.name.toStdString();
            }
        }
    }
    EXPECT_EQ(points, 6);  // the soil moisture and temperature of one record, the others' markers
    // The two failed waterings stand apart, above the lockout, in the lanes below the plot.
    EXPECT_EQ(drawn(w, "soil chart")["Pod 1 failed waterings"], (std::vector<double>{1}));
    // Lane 0 is for lockouts and a pod's lane is its number in the window, so pod 3 stands in lane
    // 3 and pod 1 in lane 1.
    EXPECT_EQ(drawn(w, "soil chart")["Pod 3 failed waterings"], (std::vector<double>{3}));
    EXPECT_EQ(drawn(w, "soil chart")["Lockouts"], (std::vector<double>{0}));

    auto* list = w.findChild<QListWidget*>("series list");
    for (const auto& s : w.charts().series()) {
        if (s.look.line.style() != Qt::NoPen) continue;  // lines
        const auto items = list->findItems(s.name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << s.name.toStdString();
        const QImage swatch = items[0]->icon().pixmap(16, 16).toImage();
        // The middle of the swatch lies inside the marker's shape, away from its smoothed edge, so
        // the colour can be compared exactly.
        EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2).rgb(), s.look.colour.rgb()) << s.name.toStdString();
    }
}

// The zoom, the drag and the double click are done on the air chart and partly checked on the soil
// chart, as both show the same span of time. Each step starts from the span the one before it
// left.
TEST(HistoryViewer, TheWheelZoomsTimeADragPansAndADoubleClickShowsItAll) {
    test_support::temp_folder folder;
    viewer_window w;
    w.resize(1000, 700);
    w.show();
    w.open_logs({write_log(folder, "a.txt", few_records_log)});
    QApplication::processEvents();
    auto* view = w.findChild<chart_view*>("air chart");
    QWidget* viewport = view;
    // At the middle of the plot a zoom about the pointer leaves the middle of the span where it
    // was, which is checked after the wheel.
    const QPointF centre = view->frame().plot.center();
    const auto span = [&](const char* chart) { return shown_span(w, chart); };
    const auto whole = span("air chart");
    const double width = whole.second - whole.first;

    // A notch of the wheel is 120 units, so 240 makes two, and each leaves 0.8 of the span: 0.8 ×
    // 0.8 = 0.64.
    QWheelEvent wheel(centre, viewport->mapToGlobal(centre), {}, QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    const auto zoomed = span("air chart");
    EXPECT_NEAR(zoomed.second - zoomed.first, width * 0.64, width * 1e-9);  // two notches of 0.8
    EXPECT_NEAR((zoomed.first + zoomed.second) / 2, (whole.first + whole.second) / 2, width * 1e-3);
    EXPECT_EQ(span("soil chart"), zoomed);

    // Dragged right by a tenth of the plot: earlier times come in, up to the start.
    const double plot_width = view->frame().plot.width();
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre.toPoint());
    QTest::mouseMove(viewport, (centre + QPointF(plot_width / 10, 0)).toPoint());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, (centre + QPointF(plot_width / 10, 0)).toPoint());
    const auto panned = span("soil chart");
    // The zoomed span is 0.64 of the whole, so a tenth of the plot moves it by 0.064 of the whole.
    // The tolerance is wide because the mouse moves by whole pixels.
    EXPECT_NEAR(panned.first, zoomed.first - (zoomed.second - zoomed.first) / 10, width * 0.01);
    EXPECT_NEAR(panned.second - panned.first, zoomed.second - zoomed.first, width * 1e-9);
    // Each drag would move the view by a quarter of 0.64, or 0.16 of the whole, and only about
    // 0.116 is left before the start. The many drags push on against that end, and the view must
    // stop exactly there.
    for (int i = 0; i < 20; ++i) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, centre.toPoint());
        QTest::mouseMove(viewport, (centre + QPointF(plot_width / 4, 0)).toPoint());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, (centre + QPointF(plot_width / 4, 0)).toPoint());
    }
    EXPECT_EQ(span("air chart").first, whole.first);

    QTest::mouseDClick(viewport, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(span("air chart"), whole);
    EXPECT_EQ(span("soil chart"), whole);
}

// The export is drawn at the size asked for, not copied from the screen: it has a title, and the
// ring of the row selected on screen is left out. Both are checked by counting pixels of their
// colours.
TEST(HistoryViewer, TheExportedPictureIsOfTheSizeAskedWithATitleAndNoRing) {
    test_support::temp_folder folder;
    viewer_window w;
    w.show();
    w.open_logs({write_log(folder, "histoy log 01-02-2003 09-10.txt", few_records_log)});
    w.findChild<QTableView*>("records")->selectRow(0);  // rings the watering on screen
    QApplication::processEvents();
    EXPECT_EQ(w.picture_title().toStdString(), "histoy log 01-02-2003 09-10.txt · 01 Feb 2003 04:05 to 01 Feb 2003 09:08");

    const QString path = QString::fromStdString((folder.path() / "chart.png").string());
    ASSERT_TRUE(w.export_chart_png(path, QSize(900, 500)));
    const QImage picture(path);
    EXPECT_EQ(picture.size(), QSize(900, 500));
    int ring_pixels = 0, title_pixels = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Matches the orange of a ring: strong red, middling green, almost no blue.
            if (c.red() > 240 && c.green() > 100 && c.green() < 140 && c.blue() < 20) ++ring_pixels;
            // Dark pixels in the top 20 rows can only be the title's letters. More than 50 of them
            // are asked for, so a few stray ones do not pass for a title.
            if (y < 20 && c.lightness() < 100) ++title_pixels;
        }
    }
    EXPECT_EQ(ring_pixels, 0);
    EXPECT_GT(title_pixels, 50);
}

// The size is remembered once its own dialog is accepted, even though the file dialog after it is
// cancelled and no picture is written.
TEST(HistoryViewer, ThePictureSizeAskedIsOfferedNextTime) {
    viewer_window w;
    QAction* png = nullptr;
    for (QAction* a : w.findChildren<QAction*>()) {
        if (a->text() == "Export chart as &PNG…") png = a;
    }
    ASSERT_NE(png, nullptr);
    std::vector<QSize> offered;
    // Sets 900 × 500 in the size dialog and cancels the file dialog after it.
    QTimer answer;
    // The dialogs run their own event loops inside trigger(), so the timer goes on firing there
    // and answers whichever dialog is in front.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        auto* width = modal->findChild<QSpinBox*>("picture width");
        // A dialog without the width box is taken for the file dialog and is cancelled.
        if (width == nullptr) {
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        auto* height = modal->findChild<QSpinBox*>("picture height");
        offered.push_back({width->value(), height->value()});
        width->setValue(900);
        height->setValue(500);
        static_cast<QDialog*>(modal)->accept();
    });
    answer.start(10);
    // Each call returns when both dialogs are gone, so the second one is offered the size that the
    // first one stored.
    png->trigger();
    png->trigger();
    ASSERT_EQ(offered.size(), 2u);
    // Holds only if no size is in the settings when the test starts.
    EXPECT_EQ(offered[0], viewer::default_picture_size);
    EXPECT_EQ(offered[1], QSize(900, 500));
    EXPECT_EQ(viewer::picture_size(), QSize(900, 500));
}

// In a folder named beyond ASCII: the log read, the CSV and the picture written there, the
// second file dialog opening in the folder of the file chosen in the first, and Enter in the
// picture's size dialog pressing OK.
TEST(HistoryViewer, ExportsGoWhereChosenAndTheNextFileDialogOpensThere) {
    test_support::temp_folder root;
    const std::filesystem::path folder = root.path() / file_names::to_path("Gr\u00fcn \u6e29\u5ba4");
    std::filesystem::create_directory(folder);
    const std::filesystem::path log = folder / "histoy log 01-02-2003 04-10.txt";
    std::ofstream(log, std::ios::binary) << example_log;
    viewer_window w;
    w.open_logs({file_names::to_qstring(log)});
    ASSERT_EQ(w.on_show().records.size(), 4u);
    EXPECT_EQ(w.on_show().logs[0].path, log);

    // In the order in which the dialogs come: the CSV export runs first, the picture second.
    const std::vector<std::filesystem::path> chosen = {folder / "history.csv", folder / "chart.png"};
    std::vector<std::filesystem::path> opened_in;  // each file dialog's folder
    int enters = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            // Noted before the file is chosen, so the number of folders seen so far, less one, is
            // the place of this dialog's file in the list. A dialog too many makes at() throw.
            opened_in.push_back(file_names::to_path(files->directory().absolutePath()));
            files->selectFile(file_names::to_qstring(chosen.at(opened_in.size() - 1)));
            // accept() is protected in QFileDialog, so it is called by its name as a slot.
            QMetaObject::invokeMethod(files, "accept");
        } else if (auto* width = modal->findChild<QSpinBox*>("picture width"); width != nullptr && enters < 3) {
            // If Enter does not press OK, the dialog stays and is found again at the next tick.
            // After three tries it is cancelled, so the test fails on the count of 1 below and
            // does not hang.
            ++enters;
            QTest::keyClick(width, Qt::Key_Return);
        } else {
            static_cast<QDialog*>(modal)->reject();
        }
    });
    answer.start(10);
    for (QAction* a : w.findChildren<QAction*>()) {
        if (a->text() == "Export &CSV…") a->trigger();
    }
    for (QAction* a : w.findChildren<QAction*>()) {
        if (a->text() == "Export chart as &PNG…") a->trigger();
    }
    EXPECT_EQ(enters, 1);
    ASSERT_EQ(opened_in.size(), 2u);
    // Compares the folders themselves and not their spelling, which may differ between the dialog
    // and the test.
    EXPECT_TRUE(std::filesystem::equivalent(opened_in[1], folder));
    const std::string csv = test_support::read_file(chosen[0]);
    // The line break before the path shows that it begins a row, and the 1 after it is the
    // record's number. The path has to come through in full, letters beyond ASCII included.
    EXPECT_NE(csv.find("\r\n" + ardfunc::path_text(log) + ",1,"), std::string::npos) << csv.substr(0, 400);
    EXPECT_TRUE(test_support::read_file(chosen[1]).starts_with("\x89PNG"));
}
