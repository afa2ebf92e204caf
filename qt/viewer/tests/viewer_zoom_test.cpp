// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's charts zoomed and read as a plotting tool's: the View menu
// offers the charts' zoom, Back works from anywhere in the window, a change
// of filter keeps the zoom, and the status bar reads the lines under the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <fstream>

#include "charts/chart_view.hpp"
#include "test_support/temp_folder.hpp"
#include "viewer/viewer_window.hpp"

using charts::chart_view;
using viewer::viewer_window;

namespace {

// Slave 1's air every hour of a day, pod 1's soil every other hour.
std::string day_of_readings() {
    std::string text;
    int number = 1;
    for (int hour = 0; hour < 24; ++hour) {
        text += std::to_string(number++) + " 1-6-26 " + std::to_string(hour) +
                ":0  SENSORS OF SLAVE 0: LIGHT: " + std::to_string(hour * 10) + " LUX, AIR TEMPERATURE: " + std::to_string(10 + hour) +
                ".5 C, AIR HUMIDITY: 50.25 %.\r\n";
        if (hour % 2 == 0) {
            text += std::to_string(number++) + " 1-6-26 " + std::to_string(hour) + ":1  SENSORS OF POD 0: SOIL TEMPERATURE: 18.5 C, SOIL MOIST: " +
                    std::to_string(500 + hour) + ".\r\n";
        }
    }
    return text;
}

class ViewerZoom : public testing::Test {
protected:
    ViewerZoom() {
        const auto path = folder_.path() / "day.txt";
        std::ofstream(path, std::ios::binary) << day_of_readings();
        window_.resize(1000, 700);
        window_.show();
        window_.open_logs({QString::fromStdString(path.string())});
        QApplication::processEvents();
    }
    chart_view* chart(const char* name) { return window_.findChild<chart_view*>(name); }
    charts::chart_span span() { return chart("air chart")->frame().shown; }
    void wheel(chart_view* view, int notches) {
        const QPointF at = view->frame().plot.center();
        QWheelEvent event(at, view->mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }

    test_support::temp_folder folder_;
    viewer_window window_;
};

// The View menu holds the charts' zoom; Back there, and Alt+Left anywhere in
// the window, show the view before.
TEST_F(ViewerZoom, TheViewMenuZoomsAndBackWorksFromAnywhere) {
    auto* menu = window_.findChild<QMenu*>("view menu");
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) texts << action->text();
    }
    EXPECT_EQ(texts, (QStringList{"Zoom &In", "Zoom &Out", "Show &All", "&Back", "&Fit Values to What Is Shown", "Bo&x Zoom",
                              "Count &Every Record in Every Log"}));
    const charts::chart_span whole = span();
    menu->actions()[0]->trigger();
    const charts::chart_span zoomed = span();
    EXPECT_NEAR(zoomed.high - zoomed.low, 0.8 * (whole.high - whole.low), 1e-6 * (whole.high - whole.low));
    wheel(chart("soil chart"), 2);
    ASSERT_LT(span().high - span().low, zoomed.high - zoomed.low);

    auto* table = window_.findChild<QTableView*>("records");
    window_.activateWindow();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(span(), zoomed);
    menu->actions()[3]->trigger();
    EXPECT_EQ(span(), whole);
    EXPECT_FALSE(menu->actions()[3]->isEnabled());
}

// Another event or unit chosen in the filter leaves the charts where they
// were zoomed to, and so does choosing all again.
TEST_F(ViewerZoom, AChangeOfFilterKeepsTheZoom) {
    const charts::chart_span whole = span();
    wheel(chart("air chart"), 3);
    const charts::chart_span zoomed = span();
    ASSERT_NE(zoomed, whole);
    auto* events = window_.findChild<QComboBox*>("event filter");
    events->setCurrentIndex(events->findText("slave sensors"));
    EXPECT_EQ(span(), zoomed);
    EXPECT_EQ(chart("soil chart")->frame().shown, zoomed);
    events->setCurrentIndex(0);
    EXPECT_EQ(span(), zoomed);
    // Back goes to the view before the zoom, through the filter's changes.
    window_.findChild<QMenu*>("view menu")->actions()[3]->trigger();
    EXPECT_EQ(span(), whole);
}

// Over a chart the status bar names the moment and each line's value there;
// it is cleared when the mouse leaves.
TEST_F(ViewerZoom, TheStatusBarReadsTheLinesUnderTheMouse) {
    chart_view* air = chart("air chart");
    const charts::chart_frame& f = air->frame();
    // 05:00 on 1 June 2026, the time of the sixth reading.
    const auto& temperature = window_.charts().series().front();
    ASSERT_EQ(temperature.name, "Slave 1 air temperature (°C)");
    const QPointF at(f.x_position(temperature.points[5].x), f.plot.center().y());
    QMouseEvent move(QEvent::MouseMove, at, air->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(air, &move);
    const QString message = window_.statusBar()->currentMessage();
    EXPECT_TRUE(message.startsWith("01 Jun 2026 05:00")) << message.toStdString();
    EXPECT_TRUE(message.contains("Slave 1 air temperature (°C) 15.5")) << message.toStdString();
    EXPECT_TRUE(message.contains("Slave 1 light (lux) 50")) << message.toStdString();
    EXPECT_FALSE(message.contains("Pod 1")) << message.toStdString();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(air, &leave);
    EXPECT_EQ(window_.statusBar()->currentMessage(), "");
}

}  // namespace
