// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's charts as a user reads them and exports them: every axis keeps
// its numbers in a small window, nothing but a hint with nothing open, the
// exports carry the legend and only the span on show, PDF beside PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>
#include <fstream>

#include "test_support/temp_folder.hpp"
#include "test_support/year_of_logs.hpp"
#include "charts/chart_view.hpp"
#include "viewer/viewer_window.hpp"

using charts::chart_view;
using viewer::viewer_window;

namespace {

QString write_log(const test_support::temp_folder& folder, const std::string& name, const std::string& text) {
    const auto path = folder.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return QString::fromStdString(path.string());
}

// Where a value axis's label is printed, as its chart lays it out.
QRectF label_box(const chart_view& view, const charts::y_axis_frame& axis, double value) {
    const QFontMetricsF metrics(view.font());
    const double y = view.position_of(axis.axis, 0, value)->y();
    const bool left = axis.on_left;
    const QRectF box(left ? axis.labels_at - axis.label_width : axis.labels_at, y - metrics.height() / 2, axis.label_width,
                     metrics.height());
    return box;
}

struct size_case {
    const char* name;
    friend void PrintTo(const size_case& c, std::ostream* out) { *out << c.name; }
    QSize window;
};

class ChartsAtSize : public testing::TestWithParam<size_case> {};

}  // namespace

// Three days of six slaves and a master: every axis of both charts shows its
// numbers whole, inside the chart, and the time labels carry the date, apart.
TEST_P(ChartsAtSize, EveryAxisKeepsItsNumbers) {
    test_support::temp_folder folder;
    QStringList logs;
    for (const auto& path : test_support::write_year_of_logs(folder.path(), 40, 3)) logs << QString::fromStdString(path.string());
    viewer_window w;
    w.resize(GetParam().window);
    w.show();
    w.open_logs(logs);
    QApplication::processEvents();
    const QRegularExpression time_form("^(\\d\\d [A-Z][a-z]{2}( \\d\\d:\\d\\d)?|\\d\\d:\\d\\d)$");
    for (const char* name : {"air chart", "soil chart"}) {
        SCOPED_TRACE(name);
        const auto* view = w.findChild<chart_view*>(name);
        const charts::chart_frame& f = view->frame();
        ASSERT_FALSE(f.empty());
        EXPECT_EQ(f.axes.size(), 3u);  // temperature, humidity and light; soil temperature, moisture and water
        const QRectF inside = QRectF(view->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        for (const charts::y_axis_frame& axis : f.axes) {
            SCOPED_TRACE(axis.title.toStdString());
            EXPECT_GE(axis.labels.size(), 2u);
            const bool left = axis.on_left;
            for (const auto& [value, text] : axis.labels) {
                EXPECT_FALSE(text.isEmpty() || text.contains(QChar(0x2026)));
                const QRectF box = label_box(*view, axis, value);
                EXPECT_TRUE(inside.contains(box)) << text.toStdString();
                // Whole, and beside the plot.
                EXPECT_LE(QFontMetricsF(view->font()).horizontalAdvance(text), box.width() + 0.5) << text.toStdString();
                EXPECT_TRUE(left ? box.right() <= f.plot.left() : box.left() >= f.plot.right()) << text.toStdString();
            }
            // Its title beside the plot, as long as the plot is high.
            EXPECT_LE(QFontMetricsF(view->font()).horizontalAdvance(axis.title), f.plot.height());
        }
        ASSERT_GE(f.labels.size(), 2u);
        EXPECT_TRUE(QRegularExpression("^\\d\\d [A-Z][a-z]{2}").match(f.labels.front().text).hasMatch()) << f.labels.front().text.toStdString();
        for (std::size_t k = 0; k < f.labels.size(); ++k) {
            const charts::time_label& l = f.labels[k];
            EXPECT_TRUE(time_form.match(l.text).hasMatch()) << l.text.toStdString();
            EXPECT_TRUE(inside.contains(l.box)) << l.text.toStdString();
            EXPECT_GE(l.box.width(), QFontMetricsF(view->font()).horizontalAdvance(l.text) - 0.5) << l.text.toStdString();
            if (k > 0) {
                EXPECT_LT(f.labels[k - 1].box.right(), l.box.left()) << l.text.toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HistoryViewer, ChartsAtSize,
                         testing::Values(size_case{"Small", {800, 600}}, size_case{"Laptop", {1280, 800}},
                                         size_case{"Large", {1400, 900}}),
                         [](const testing::TestParamInfo<size_case>& info) { return info.param.name; });

TEST(HistoryViewer, WithNothingOpenTheChartsShowTheHintAlone) {
    viewer_window w;
    w.show();
    QApplication::processEvents();
    const auto* air = w.findChild<chart_view*>("air chart");
    const auto* soil = w.findChild<chart_view*>("soil chart");
    EXPECT_TRUE(air->frame().empty());
    EXPECT_TRUE(soil->frame().empty());
    EXPECT_TRUE(air->frame().labels.empty());
    EXPECT_EQ(air->frame().empty_text, "No log open. File → Open or Open Folder, or drop logs or a folder here.");
}

namespace {

// Pod 1 watered at 4:05, pod 3 at 9:05.
const char* const two_waterings =
    "1 1-2-3 4:5  WATERED POD 0 WITH 150 mL OF WATER.\r\n"
    "2 1-2-3 9:5  WATERED POD 2 WITH 300 mL OF WATER.\r\n";

int pixels_of(const QImage& image, QRect area, QColor colour) {
    int count = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y) == colour;
    }
    return count;
}

const charts::series& series_named(const viewer_window& w, const QString& name) {
    for (const auto& s : w.charts().series()) {
        if (s.name == name) return s;
    }
    throw std::runtime_error("no series " + name.toStdString());
}

}  // namespace

// The legend under the charts names each series on show by its swatch: a
// series unticked in the list is left out of it, as out of the charts.
TEST(HistoryViewer, TheExportedPictureCarriesTheLegendOfTheSeriesOnShow) {
    test_support::temp_folder folder;
    viewer_window w;
    w.show();
    w.open_logs({write_log(folder, "a.txt", two_waterings)});
    const QColor pod_1 = series_named(w, "Pod 1 waterings (mL)").look.colour;
    const QColor pod_3 = series_named(w, "Pod 3 waterings (mL)").look.colour;
    const QString path = QString::fromStdString((folder.path() / "chart.png").string());
    // The legend's strip: below the charts, a row of entries at the picture's foot.
    const QRect legend(0, 700 - 30, 900, 30);
    ASSERT_TRUE(w.export_chart_png(path, QSize(900, 700)));
    EXPECT_GT(pixels_of(QImage(path), legend, pod_1), 10);
    EXPECT_GT(pixels_of(QImage(path), legend, pod_3), 10);

    auto* list = w.findChild<QListWidget*>("series list");
    list->findItems("Pod 3 waterings (mL)", Qt::MatchExactly).front()->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(w.export_chart_png(path, QSize(900, 700)));
    EXPECT_GT(pixels_of(QImage(path), legend, pod_1), 10);
    EXPECT_EQ(pixels_of(QImage(path), QImage(path).rect(), pod_3), 0);
}

// Zoomed in on the first watering, the picture and its title hold that one only.
TEST(HistoryViewer, TheExportedPictureShowsTheSpanOnShow) {
    test_support::temp_folder folder;
    viewer_window w;
    w.resize(1000, 700);
    w.show();
    w.open_logs({write_log(folder, "histoy log 01-02-2003 10-00.txt", two_waterings)});
    QApplication::processEvents();
    auto* soil = w.findChild<chart_view*>("soil chart");
    const QPointF left_edge = soil->frame().plot.topLeft() + QPointF(2, soil->frame().plot.height() / 2);
    QWheelEvent wheel(left_edge, soil->mapToGlobal(left_edge), {}, QPoint(0, 120 * 10), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(soil, &wheel);
    const auto& pod_1 = series_named(w, "Pod 1 waterings (mL)");
    const auto& pod_3 = series_named(w, "Pod 3 waterings (mL)");
    ASSERT_GT(w.charts().set().shown_span().high, pod_1.points[0].x);
    ASSERT_LT(w.charts().set().shown_span().high, pod_3.points[0].x);

    EXPECT_FALSE(w.picture_title().contains("09:05")) << w.picture_title().toStdString();
    EXPECT_TRUE(w.picture_title().contains("04:05")) << w.picture_title().toStdString();
    const QString path = QString::fromStdString((folder.path() / "chart.png").string());
    ASSERT_TRUE(w.export_chart_png(path, QSize(900, 700)));
    const QImage picture(path);
    const QRect charts(0, 0, 900, 700 - 30);  // above the legend
    EXPECT_GT(pixels_of(picture, charts, pod_1.look.colour), 30);
    EXPECT_EQ(pixels_of(picture, charts, pod_3.look.colour), 0);
}

TEST(HistoryViewer, ThePdfExportIsAPdfOfThePicture) {
    test_support::temp_folder folder;
    viewer_window w;
    w.show();
    w.open_logs({write_log(folder, "a.txt", two_waterings)});
    const QString path = QString::fromStdString((folder.path() / "chart.pdf").string());
    ASSERT_TRUE(w.export_chart_pdf(path, QSize(900, 700)));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // A page of 900 × 700 points.
    const auto page = QRegularExpression("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]").match(QString::fromLatin1(bytes));
    ASSERT_TRUE(page.hasMatch());
    EXPECT_EQ(page.captured(1).toDouble(), 900);
    EXPECT_EQ(page.captured(2).toDouble(), 700);
}
