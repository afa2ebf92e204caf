// SPDX-License-Identifier: GPL-3.0-or-later
// Zooming and reading charts as a plotting tool does: keys, a box dragged
// with Shift (or in box zoom), the values zoomed with Ctrl and the wheel or
// fitted to what is shown, going back view by view, and the moment and each
// line's value under the mouse with a crosshair.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>

#include "chart_fixture.hpp"
#include "charts/date_text.hpp"

namespace {

using charts::chart_point;
using charts::chart_span;
using charts::chart_scene;
using namespace charts_test;

// Pod 1's moisture climbs by one a round below; above, a temperature falls
// by a tenth of a degree a round.
class ChartZoom : public ChartSet {
protected:
    ChartZoom() {
        readings_.add_rounds(200);
        std::vector<charts::series> all = readings_.series();
        charts::series temperature;
        temperature.name = "Air temperature";
        temperature.axis = axis::temperature;
        temperature.style.colour = QColor(200, 55, 45);
        for (int round = 0; round < 200; ++round) temperature.points.push_back({readings_.x_of(round), 30 - 0.1f * static_cast<float>(round), 1000 + round});
        all.push_back(std::move(temperature));
        charts_.set_series(std::move(all), readings_.extent(), true, chart_scene::span_rule::whole);
        QApplication::processEvents();
    }
    // The range each axis of a chart shows, as its view lays it out.
    std::vector<chart_span> ranges(const charts::chart_view* view) const {
        std::vector<chart_span> out;
        for (const auto& a : view->frame().axes) out.push_back({a.range.low, a.range.high});
        return out;
    }
    void mouse(QEvent::Type type, QWidget* view, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(view, &event);
    }
    void drag(QWidget* view, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, view, from, modifiers);
        mouse(QEvent::MouseMove, view, (from + to) / 2, modifiers);
        mouse(QEvent::MouseMove, view, to, modifiers);
        mouse(QEvent::MouseButtonRelease, view, to, modifiers);
    }
    void key(QWidget* view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        view->activateWindow();
        view->setFocus();
        QTest::keyClick(view, key, modifiers);
    }
    // A time in the middle of the span on show, a third of it wide: room either way.
    void show_middle_third() {
        const chart_span whole = charts_.whole_span();
        charts_.show_span({whole.low + (whole.high - whole.low) / 3, whole.low + 2 * (whole.high - whole.low) / 3});
    }

    pod_readings readings_;
};

struct key_case {
    const char* name;
    friend void PrintTo(const key_case& c, std::ostream* out) { *out << c.name; }
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double width, shift;        // the span's width as a share of before, its middle moved by a share of its width
    double y_width, y_shift;    // the same of the lower chart's values
};

class Keys : public ChartZoom, public testing::WithParamInterface<key_case> {};

// With a chart in focus, the keys zoom and pan time, and pan and zoom its values.
TEST_P(Keys, ZoomAndPanAboutTheMiddle) {
    const key_case& c = GetParam();
    show_middle_third();
    const chart_span before = charts_.shown_span();
    const chart_span values = ranges(lower_).front();
    key(lower_, c.key, c.modifiers);
    const chart_span after = charts_.shown_span();
    const double width = before.high - before.low;
    EXPECT_NEAR(after.high - after.low, width * c.width, 1e-6 * width);
    EXPECT_NEAR((after.low + after.high) / 2 - (before.low + before.high) / 2, c.shift * width, 1e-6 * width);
    const chart_span now = ranges(lower_).front();
    const double y_width = values.high - values.low;
    EXPECT_NEAR(now.high - now.low, y_width * c.y_width, 1e-6 * y_width);
    EXPECT_NEAR((now.low + now.high) / 2 - (values.low + values.high) / 2, c.y_shift * y_width, 1e-6 * y_width);
    EXPECT_EQ(upper_->frame().shown, after);
}

INSTANTIATE_TEST_SUITE_P(ChartZoom, Keys,
                         testing::Values(key_case{"PlusZoomsIn", Qt::Key_Plus, Qt::NoModifier, 0.8, 0, 1, 0},
                                         key_case{"EqualsZoomsInAsPlus", Qt::Key_Equal, Qt::NoModifier, 0.8, 0, 1, 0},
                                         key_case{"MinusZoomsOut", Qt::Key_Minus, Qt::NoModifier, 1.25, 0, 1, 0},
                                         key_case{"LeftPansToEarlier", Qt::Key_Left, Qt::NoModifier, 1, -0.2, 1, 0},
                                         key_case{"RightPansToLater", Qt::Key_Right, Qt::NoModifier, 1, 0.2, 1, 0},
                                         key_case{"UpShowsHigherValues", Qt::Key_Up, Qt::NoModifier, 1, 0, 1, 0.2},
                                         key_case{"DownShowsLowerValues", Qt::Key_Down, Qt::NoModifier, 1, 0, 1, -0.2},
                                         key_case{"ShiftUpZoomsTheValuesIn", Qt::Key_Up, Qt::ShiftModifier, 1, 0, 0.8, 0},
                                         key_case{"ShiftDownZoomsTheValuesOut", Qt::Key_Down, Qt::ShiftModifier, 1, 0, 1.25, 0}),
                         [](const testing::TestParamInfo<key_case>& info) { return info.param.name; });

// Home shows it all again: the whole span and every axis's whole range.
TEST_F(ChartZoom, HomeShowsItAll) {
    const auto whole_ranges = ranges(lower_);
    show_middle_third();
    key(lower_, Qt::Key_Up, Qt::ShiftModifier);
    ASSERT_NE(ranges(lower_), whole_ranges);
    key(lower_, Qt::Key_Home);
    EXPECT_EQ(charts_.shown_span(), charts_.whole_span());
    EXPECT_EQ(ranges(lower_), whole_ranges);
}

// A box dragged with Shift, or plainly in box zoom, shows what it held:
// its moments in every chart, its values in its own; a flat box zooms time only.
TEST_F(ChartZoom, ABoxShowsWhatItHeld) {
    for (const bool mode : {false, true}) {
        SCOPED_TRACE(mode ? "in box zoom" : "with Shift");
        charts_.show_all();
        charts_.chart_actions().box_zoom->setChecked(mode);
        const auto upper_ranges = ranges(upper_);
        const charts::chart_frame f = lower_->frame();
        const QPointF from(f.plot.left() + f.plot.width() * 0.2, f.plot.top() + f.plot.height() * 0.3);
        const QPointF to(f.plot.left() + f.plot.width() * 0.6, f.plot.top() + f.plot.height() * 0.7);
        const double x_from = f.x_at(from.x()), x_to = f.x_at(to.x());
        const auto value_at = [&](double y) {
            const auto& r = f.axes.front().range;
            return r.low + (f.plot.bottom() - y) / f.plot.height() * (r.high - r.low);
        };
        drag(lower_, from, to, mode ? Qt::NoModifier : Qt::ShiftModifier);
        const double width = x_to - x_from;
        EXPECT_NEAR(charts_.shown_span().low, x_from, 1e-6 * width);
        EXPECT_NEAR(charts_.shown_span().high, x_to, 1e-6 * width);
        const chart_span values = ranges(lower_).front();
        EXPECT_NEAR(values.low, value_at(to.y()), 1e-6 * (values.high - values.low));
        EXPECT_NEAR(values.high, value_at(from.y()), 1e-6 * (values.high - values.low));
        EXPECT_EQ(ranges(upper_), upper_ranges);
        EXPECT_FALSE(charts_.pointer().box);

        // Two pixels high: time only.
        const auto lower_ranges = ranges(lower_);
        const charts::chart_frame g = lower_->frame();
        const QPointF flat(g.plot.left() + g.plot.width() * 0.5, g.plot.center().y());
        drag(lower_, flat, flat + QPointF(g.plot.width() * 0.25, 2), mode ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_NEAR(charts_.shown_span().high - charts_.shown_span().low, width / 4, 1e-3 * width);
        EXPECT_EQ(ranges(lower_), lower_ranges);
    }
    charts_.chart_actions().box_zoom->setChecked(false);
}

// Escape during a box drag leaves what is shown as it was.
TEST_F(ChartZoom, EscapeDropsTheBox) {
    const charts::chart_frame f = lower_->frame();
    const QPointF from = f.plot.center(), to = from + QPointF(100, 50);
    mouse(QEvent::MouseButtonPress, lower_, from, Qt::ShiftModifier);
    mouse(QEvent::MouseMove, lower_, to, Qt::ShiftModifier);
    ASSERT_TRUE(charts_.pointer().box);
    key(lower_, Qt::Key_Escape);
    mouse(QEvent::MouseButtonRelease, lower_, to, Qt::ShiftModifier);
    EXPECT_EQ(charts_.shown_span(), charts_.whole_span());
    EXPECT_FALSE(charts_.pointer().box);
    EXPECT_FALSE(charts_.can_go_back());
}

// Ctrl and the wheel zoom the values of the chart under the mouse about the
// height under it, whose value stays there; time stays as it was.
TEST_F(ChartZoom, CtrlAndTheWheelZoomTheValuesAboutTheMouse) {
    for (const int notches : {2, -1}) {
        SCOPED_TRACE(notches);
        const charts::chart_frame f = lower_->frame();
        const QPointF at(f.plot.center().x(), f.plot.top() + f.plot.height() * 0.25);
        const auto& r = f.axes.front().range;
        const double value = r.low + (f.plot.bottom() - at.y()) / f.plot.height() * (r.high - r.low);
        const chart_span span = charts_.shown_span();
        const auto upper_ranges = ranges(upper_);
        send_wheel(lower_, at, notches, Qt::ControlModifier);
        const charts::chart_frame g = lower_->frame();
        const auto& zoomed = g.axes.front().range;
        EXPECT_NEAR(zoomed.high - zoomed.low, (r.high - r.low) * std::pow(0.8, notches), 1e-6 * (r.high - r.low));
        EXPECT_NEAR(zoomed.low + (g.plot.bottom() - at.y()) / g.plot.height() * (zoomed.high - zoomed.low), value, 1e-6 * (r.high - r.low));
        EXPECT_EQ(charts_.shown_span(), span);
        EXPECT_EQ(ranges(upper_), upper_ranges);
    }
}

// Back shows each view before, a step at a time: a run of wheel notches or of
// one key is one step; at the first view there is nothing to go back to.
TEST_F(ChartZoom, BackShowsEachViewBeforeAStepAtATime) {
    const auto at = [&] { return lower_->frame().plot.center(); };
    struct seen {
        chart_span span;
        std::vector<chart_span> values;
        bool operator==(const seen&) const = default;
    };
    const auto now = [&] { return seen{charts_.shown_span(), ranges(lower_)}; };
    std::vector<seen> views{now()};
    for (int notch = 0; notch < 3; ++notch) send_wheel(lower_, at(), 1);
    views.push_back(now());
    key(lower_, Qt::Key_Right);
    key(lower_, Qt::Key_Right);
    views.push_back(now());
    send_wheel(lower_, at(), 1, Qt::ControlModifier);
    views.push_back(now());
    const charts::chart_frame f = lower_->frame();
    drag(lower_, f.plot.topLeft() + QPointF(50, 20), f.plot.center(), Qt::ShiftModifier);
    views.push_back(now());
    QTest::mouseDClick(lower_, Qt::LeftButton, {}, f.plot.center().toPoint());
    ASSERT_EQ(now().span, charts_.whole_span());
    EXPECT_TRUE(charts_.chart_actions().back->isEnabled());
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
        key(lower_, Qt::Key_Backspace);
        EXPECT_EQ(now(), *view) << view - views.rbegin();
    }
    EXPECT_FALSE(charts_.can_go_back());
    EXPECT_FALSE(charts_.chart_actions().back->isEnabled());
    EXPECT_FALSE(charts_.back());
    EXPECT_EQ(now(), views.front());
}

// Fitted, each axis holds what its series have in the span on show, and
// follows the span as it moves; a y zoom and Home undo nothing of the switch.
TEST_F(ChartZoom, FittedValuesHoldWhatIsShown) {
    const auto whole = ranges(lower_);
    charts_.show_span({readings_.x_of(20), readings_.x_of(60)});
    EXPECT_EQ(ranges(lower_), whole);
    charts_.chart_actions().fit_y->trigger();
    ASSERT_TRUE(charts_.fit_y());
    const auto fitted_to = [&](int first, int last) {
        // The moisture's lowest and highest in the span; the temperature falls steadily.
        const chart_span span = charts_.shown_span();
        float low = INFINITY, high = -INFINITY;
        for (const chart_point& p : charts_.all_series()[0].points) {
            if (p.x < span.low || p.x > span.high) continue;
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
        const auto moisture = charts_.content(1).axes.front();
        EXPECT_EQ(moisture.low, low) << first << " to " << last;
        EXPECT_EQ(moisture.high, high) << first << " to " << last;
        const auto temperature = charts_.content(0).axes.front();
        EXPECT_NEAR(temperature.high, 30 - 0.1 * first, 1e-4) << first << " to " << last;
        EXPECT_NEAR(temperature.low, 30 - 0.1 * last, 1e-4) << first << " to " << last;
    };
    fitted_to(20, 60);
    EXPECT_LT(ranges(upper_).front().high - ranges(upper_).front().low, whole.front().high - whole.front().low);
    charts_.show_span({readings_.x_of(100), readings_.x_of(105)});
    fitted_to(100, 105);
    key(lower_, Qt::Key_Home);
    EXPECT_TRUE(charts_.fit_y());
    charts_.chart_actions().fit_y->trigger();
    EXPECT_FALSE(charts_.fit_y());
    EXPECT_EQ(ranges(lower_), whole);
}

// Under the mouse: the moment and the value of each line of that chart there,
// a crosshair in the moment's column of every chart and at the mouse's
// height in its own; nothing once it leaves.
TEST_F(ChartZoom, TheMouseReadsTheMomentAndEachLineThere) {
    std::vector<QString> heard;
    charts_.on_readout = [&](const QString& text) { heard.push_back(text); };
    charts_.show_span({readings_.x_of(10), readings_.x_of(20)});
    const charts::chart_frame f = lower_->frame();
    // Round 14: a reading of 500.
    const chart_point p = charts_.all_series()[0].points[14];
    const QPointF at(f.x_position(p.x) + 2, f.plot.top() + f.plot.height() / 3);
    mouse(QEvent::MouseMove, lower_, at);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), charts::date_text(f.x_at(at.x()), charts::date_form::day) + " " +
                                charts::date_text(f.x_at(at.x()), charts::date_form::time_with_seconds) + " · Pod 1 soil moisture 500");
    mouse(QEvent::MouseMove, upper_, upper_->frame().plot.center());
    EXPECT_TRUE(heard.back().endsWith(" · Air temperature 28.5")) << heard.back().toStdString();

    // The crosshair: dashed, in the moment's column of both charts, across the lower one at the mouse.
    mouse(QEvent::MouseMove, lower_, at);
    const QImage lower = lower_picture();
    const QImage upper = upper_->grab().toImage();
    const auto dark = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 100; };
    const auto count_column = [&](const QImage& image, const charts::chart_frame& g, int x) {
        int n = 0;
        for (int y = static_cast<int>(g.plot.top()) + 1; y < static_cast<int>(g.plot.bottom()); ++y) n += dark(image, x, y);
        return n;
    };
    const int column = static_cast<int>(std::floor(at.x()));
    EXPECT_GT(count_column(lower, f, column), f.plot.height() / 3);
    const charts::chart_frame u = upper_->frame();
    EXPECT_GT(count_column(upper, u, static_cast<int>(std::floor(u.x_position(f.x_at(at.x()))))), u.plot.height() / 3);
    int row = 0;
    for (int x = static_cast<int>(f.plot.left()) + 1; x < static_cast<int>(f.plot.right()); ++x) row += dark(lower, x, static_cast<int>(at.y()));
    EXPECT_GT(row, f.plot.width() / 3);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(lower_, &leave);
    EXPECT_EQ(heard.back(), "");
    EXPECT_FALSE(charts_.pointer().moment);
}

// A line is read only where it is drawn: not across a gap, nor far beyond its ends.
TEST(Readout, ALineIsReadWhereItIsDrawnOnly) {
    charts::chart_scene scene({"Soil"}, {{0, "moisture", "m", charts::axis_spec::left, {}, charts::axis_spec::readings}});
    charts::series s;
    s.name = "Pod 1";
    for (int k = 0; k < 10; ++k) s.points.push_back({100.0 * k, static_cast<float>(500 + k), k});
    s.gaps = {480};
    charts::series markers;
    markers.name = "Waterings";
    markers.style.shape = charts::series_shape::dots;
    markers.points = {{300, 150, 99}};
    scene.set_series({s, markers}, {0, 900}, false, chart_scene::span_rule::whole);
    const struct {
        double x;
        const char* text;
    } cases[] = {{310, "#310 · Pod 1 503"}, {360, "#360 · Pod 1 504"},  // the nearer point
                 {470, "#470"},                                          // across the gap from its nearer point
                 {490, "#490 · Pod 1 505"}, {905, "#905 · Pod 1 509"},  // a little beyond its last
                 {950, "#950"}, {-20, "#-20"}};
    for (const auto& c : cases) EXPECT_EQ(scene.readout(0, c.x, 10), c.text) << c.x;
}

}  // namespace
