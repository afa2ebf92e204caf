// SPDX-License-Identifier: GPL-3.0-or-later
// The charts on their own, as a live watch uses them: updated as readings
// come, a reading alone between two gaps drawn as a dot, hidden lines kept
// hidden, the wheel's zoom, markers at the edge and close together.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <functional>
#include <set>

#include "viewer/chart_view.hpp"
#include "viewer/history_charts.hpp"

namespace {

constexpr double first_x = 1'780'272'000'000;  // 1 June 2026, in ms
constexpr double round_ms = 10'000;

// Each pod's soil moisture every 10 s (its soil temperature no number, so
// that the moisture lines are alone on their chart), rounds in `missing`
// missed, as a watch keeps them.
class pod_readings {
public:
    // The moisture of a pod at a round.
    using moisture_of = std::function<int(int round, int pod)>;
    explicit pod_readings(int pods = 1, moisture_of moisture = [](int round, int) { return 500 + 40 * ((round / 7) % 2); })
        : pods_(pods), moisture_(std::move(moisture)) {
        shown_.dated = true;
        shown_.logs.push_back({"watch", {}, {}});
    }
    void add_rounds(int count, const std::set<int>& missing = {}) {
        auto& entries = shown_.logs.front().contents.entries;
        for (int k = 0; k < count; ++k, ++rounds_) {
            const double x = first_x + round_ms * rounds_ - set_back_;
            for (int pod = 0; pod < pods_; ++pod) {
                if (missing.contains(rounds_)) {
                    shown_.missing.push_back({x, {viewer::unit_ref::pod, pod}});
                    continue;
                }
                const int moisture = moisture_(rounds_, pod);
                if (moisture < 0) continue;  // not watched yet
                ardfunc::history_entry e;
                e.event = ardfunc::history_event::pod_sensors;
                e.pod = pod;
                e.soil_moisture = moisture;
                e.soil_temperature_c = NAN;
                entries.push_back(e);
                xs_.push_back(x);
            }
        }
        list();
    }
    // The clock goes back by `ms` from the next round on.
    void set_clock_back(double ms) { set_back_ += ms; }
    // Drops what came before the last `rounds` rounds, as a watch does; how many readings went.
    std::size_t keep_last(int rounds) {
        const double oldest = first_x + round_ms * (rounds_ - rounds) - set_back_;
        auto& entries = shown_.logs.front().contents.entries;
        std::size_t dropped = 0;
        while (dropped < xs_.size() && xs_[dropped] < oldest) ++dropped;
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(dropped));
        xs_.erase(xs_.begin(), xs_.begin() + static_cast<std::ptrdiff_t>(dropped));
        std::erase_if(shown_.missing, [oldest](const viewer::missing_reading& m) { return m.x < oldest; });
        list();
        return dropped;
    }
    const viewer::history_on_show& shown() const { return shown_; }
    const std::vector<int>& rows() const { return rows_; }
    double x_of(int round) const { return first_x + round_ms * round; }

private:
    void list() {
        auto& entries = shown_.logs.front().contents.entries;
        shown_.records.clear();
        rows_.clear();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            shown_.records.push_back({0, &entries[i], xs_[i]});
            rows_.push_back(static_cast<int>(i));
        }
    }

    int pods_;
    moisture_of moisture_;
    int rounds_ = 0;
    double set_back_ = 0;
    viewer::history_on_show shown_;
    std::vector<double> xs_;
    std::vector<int> rows_;
};

// The two charts side by side in a window of their own.
struct chart_window {
    chart_window() {
        auto* row = new QHBoxLayout(&window);
        row->addWidget(air_view);
        row->addWidget(soil_view);
        window.resize(1400, 500);
        window.show();
        charts.set_shortest_time_span(10'000);
    }
    QImage soil_picture() {
        QApplication::processEvents();
        return soil_view->grab().toImage();
    }
    QWidget window;
    viewer::chart_view* air_view = new viewer::chart_view;
    viewer::chart_view* soil_view = new viewer::chart_view;
    viewer::history_charts charts{air_view, soil_view};
};

int colour_distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

void send_wheel(QWidget* view, QPointF at, int notches) {
    QWheelEvent wheel(at, view->mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
}

class HistoryCharts : public testing::Test {
protected:
    HistoryCharts() {
        auto* row = new QHBoxLayout(&window_);
        row->addWidget(air_view_);
        row->addWidget(soil_view_);
        window_.resize(1400, 500);
        window_.show();
        charts_.set_shortest_time_span(10'000);
    }
    // The pixel of the soil chart at a value of the series of `drawn`.
    QColor soil_pixel_at(const viewer::drawn_series& drawn, QPointF value) {
        QApplication::processEvents();
        const QPoint at = soil_view_->position_of(drawn.quantity->axis, value.x(), value.y())->toPoint();
        return soil_view_->grab().toImage().pixelColor(at);
    }

    QWidget window_;
    viewer::chart_view* air_view_ = new viewer::chart_view;
    viewer::chart_view* soil_view_ = new viewer::chart_view;
    viewer::history_charts charts_{air_view_, soil_view_};
};

// A line of one point between two gaps would draw nothing: a line of a few
// points and a dense line both show it as a dot of the line's colour.
TEST_F(HistoryCharts, AReadingAloneBetweenTwoGapsIsADotOfItsLinesColour) {
    for (const int before : {40, 400}) {
        SCOPED_TRACE(before);
        pod_readings readings;
        readings.add_rounds(before + 1, {before - 1});
        charts_.draw(readings.shown(), readings.rows());
        // The next round is missed too: the reading of round `before` is alone,
        // and the series takes its points in place.
        readings.add_rounds(5, {before + 1});
        EXPECT_FALSE(charts_.update(readings.shown(), readings.rows()));
        ASSERT_EQ(charts_.series().size(), 1u);
        const auto& moisture = charts_.series()[0];
        EXPECT_EQ(moisture.dense, static_cast<std::size_t>(before) > viewer::dense_points);
        ASSERT_EQ(moisture.points.size(), static_cast<std::size_t>(before + 4));
        const viewer::chart_point alone = moisture.points[static_cast<std::size_t>(before - 1)];
        ASSERT_EQ(alone.x, readings.x_of(before));
        const QColor dot = soil_pixel_at(moisture, QPointF(alone.x, alone.y));
        const QColor line = moisture.look.line.color();
        EXPECT_LT(std::abs(dot.red() - line.red()) + std::abs(dot.green() - line.green()) + std::abs(dot.blue() - line.blue()), 40)
            << dot.name().toStdString() << " where the reading stands, not " << line.name().toStdString();
    }
}

// A line unticked in a legend is hidden, also once new gaps break it; ticked
// again, it is painted with its pieces.
TEST_F(HistoryCharts, AHiddenLineStaysHiddenWhenNewGapsBreakIt) {
    pod_readings readings;
    readings.add_rounds(30);
    charts_.draw(readings.shown(), readings.rows());
    charts_.set_visible(0, false);
    readings.add_rounds(10, {32, 35});
    EXPECT_FALSE(charts_.update(readings.shown(), readings.rows()));
    const auto& moisture = charts_.series()[0];
    EXPECT_FALSE(moisture.visible);
    EXPECT_EQ(viewer::line_runs(moisture.points, moisture.gaps).size(), 3u);
    const auto line_pixels = [&] {
        QApplication::processEvents();
        const QImage image = soil_view_->grab().toImage();
        const QRect plot = soil_view_->frame().plot.toRect();
        const QColor line = moisture.look.line.color();
        int count = 0;
        for (int y = plot.top(); y < plot.bottom(); ++y) {
            for (int x = plot.left(); x < plot.right(); ++x) count += image.pixelColor(x, y) == line;
        }
        return count;
    };
    EXPECT_EQ(line_pixels(), 0);
    charts_.set_visible(0, true);
    EXPECT_GT(line_pixels(), 100);
}

// The span follows the readings while it is the whole span, and stays where
// it was zoomed to otherwise, also when the charts must be drawn anew (a
// line turning dense, a new unit).
TEST_F(HistoryCharts, TheSpanFollowsTheReadingsUnlessZoomedAlsoWhenDrawnAnew) {
    pod_readings one_pod, two_pods(2);
    one_pod.add_rounds(290);
    two_pods.add_rounds(1);
    charts_.draw(one_pod.shown(), one_pod.rows());
    one_pod.add_rounds(1);
    EXPECT_FALSE(charts_.update(one_pod.shown(), one_pod.rows()));
    EXPECT_EQ(charts_.shown_span(), charts_.whole_span());
    EXPECT_NEAR(charts_.whole_span().high, one_pod.x_of(290), 0.03 * 290 * round_ms);

    charts_.zoom(0.5, one_pod.x_of(100));
    const auto zoomed = charts_.shown_span();
    one_pod.add_rounds(1);
    EXPECT_FALSE(charts_.update(one_pod.shown(), one_pod.rows()));
    EXPECT_EQ(charts_.shown_span(), zoomed);
    one_pod.add_rounds(20);  // past 300 points: dense
    EXPECT_TRUE(charts_.update(one_pod.shown(), one_pod.rows()));
    EXPECT_TRUE(charts_.series()[0].dense);
    EXPECT_EQ(charts_.shown_span(), zoomed);

    charts_.show_whole_span();
    one_pod.add_rounds(1);
    EXPECT_FALSE(charts_.update(one_pod.shown(), one_pod.rows()));
    EXPECT_EQ(charts_.shown_span(), charts_.whole_span());
    EXPECT_TRUE(charts_.update(two_pods.shown(), two_pods.rows()));
    EXPECT_EQ(charts_.series().size(), 2u);
    EXPECT_EQ(charts_.shown_span(), charts_.whole_span());
}

}  // namespace

namespace {

struct wheel_case {
    const char* name;
    friend void PrintTo(const wheel_case& c, std::ostream* out) { *out << c.name; }
    double at;    // from the plot's left edge, as a share of its width
    int notches;  // > 0 zooms in
};

class WheelZoom : public HistoryCharts, public testing::WithParamInterface<wheel_case> {};

}  // namespace

// The moment under the mouse stays under it as the wheel zooms in or out.
TEST_P(WheelZoom, KeepsTheMomentUnderTheMouseInPlace) {
    const wheel_case& c = GetParam();
    pod_readings readings;
    readings.add_rounds(200);
    charts_.draw(readings.shown(), readings.rows());
    const auto whole = charts_.whole_span();
    // In the middle of the readings, a third of them on show: room to zoom either way.
    charts_.show_span({whole.low + (whole.high - whole.low) / 3, whole.low + 2 * (whole.high - whole.low) / 3});
    const auto before = charts_.shown_span();
    const QRectF plot = soil_view_->frame().plot;
    const QPointF at(plot.left() + c.at * plot.width(), plot.center().y());
    const double moment = soil_view_->frame().x_at(at.x());
    send_wheel(soil_view_, at, c.notches);
    const auto after = charts_.shown_span();
    EXPECT_NEAR(after.high - after.low, (before.high - before.low) * std::pow(0.8, c.notches), 1e-6 * (before.high - before.low));
    EXPECT_NEAR(soil_view_->frame().x_at(at.x()), moment, 1e-6 * (before.high - before.low));
    EXPECT_EQ(air_view_->frame().shown, after);
}

INSTANTIATE_TEST_SUITE_P(HistoryCharts, WheelZoom,
                         testing::Values(wheel_case{"InNearTheLeft", 0.1, 1}, wheel_case{"InInTheMiddle", 0.5, 2},
                                         wheel_case{"InNearTheRight", 0.9, 3}, wheel_case{"OutNearTheLeft", 0.2, -1},
                                         wheel_case{"OutNearTheRight", 0.8, -2}),
                         [](const testing::TestParamInfo<wheel_case>& info) { return info.param.name; });

// Over the axes beside the plot the wheel zooms about the plot's nearer edge:
// in and out again, a zoomed span stays where it was.
TEST_F(HistoryCharts, TheWheelOverTheAxesZoomsAboutThePlotsNearerEdgeAndTheSpanStays) {
    pod_readings readings;
    readings.add_rounds(200);
    charts_.draw(readings.shown(), readings.rows());
    const auto whole = charts_.whole_span();
    const viewer::history_charts::span middle{whole.low + (whole.high - whole.low) / 3, whole.low + 2 * (whole.high - whole.low) / 3};
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "over the left axis" : "over the right axes");
        charts_.show_span(middle);
        const QRectF plot = soil_view_->frame().plot;
        const QPointF at(left ? plot.left() - 20 : plot.right() + 20, plot.center().y());
        for (const int notches : {2, 1, -1, -2}) {
            send_wheel(soil_view_, at, notches);
            const auto span = charts_.shown_span();
            EXPECT_NEAR(left ? span.low : span.high, left ? middle.low : middle.high, 1e-6 * (middle.high - middle.low));
        }
        EXPECT_NEAR(charts_.shown_span().low, middle.low, 1e-6 * (middle.high - middle.low));
        EXPECT_NEAR(charts_.shown_span().high, middle.high, 1e-6 * (middle.high - middle.low));
    }
}

// The newest reading at the plot's right edge shows its whole marker, not half of it.
TEST_F(HistoryCharts, AMarkerAtThePlotsEdgeShowsWhole) {
    pod_readings readings;
    readings.add_rounds(10);
    charts_.draw(readings.shown(), readings.rows());
    charts_.show_span({readings.x_of(4), readings.x_of(9)});
    const auto& moisture = charts_.series()[0];
    ASSERT_TRUE(moisture.look.every_point_marked);
    const viewer::chart_point newest = moisture.points.back();
    const QPointF centre = *soil_view_->position_of(viewer::chart_axis::moisture, newest.x, newest.y);
    ASSERT_NEAR(centre.x(), soil_view_->frame().plot.right(), 0.5);
    QApplication::processEvents();
    const QImage picture = soil_view_->grab().toImage();
    for (const double dx : {-1.0, 1.0}) {
        const QColor pixel = picture.pixelColor((centre + QPointF(dx, 0)).toPoint());
        EXPECT_LT(colour_distance(pixel, moisture.look.colour), 60) << dx << ": " << pixel.name().toStdString();
    }
}

// Round after round, with readings missed and the oldest dropped, the charts
// paint what charts drawn anew from the same readings paint: nothing of an
// earlier round stays behind.
TEST(HistoryChartsUpdated, PaintAsChartsDrawnAnewFromTheSameReadings) {
    chart_window updated, anew;
    pod_readings readings(2);
    readings.add_rounds(5);
    updated.charts.draw(readings.shown(), readings.rows());
    for (int round = 5; round < 60; ++round) {
        readings.add_rounds(1, {12, 13, 30, 41});
        readings.keep_last(20);
        updated.charts.update(readings.shown(), readings.rows());
        if (round % 9 != 0) continue;
        SCOPED_TRACE(round);
        anew.charts.draw(readings.shown(), readings.rows());
        EXPECT_EQ(updated.charts.shown_span(), anew.charts.shown_span());
        EXPECT_TRUE(updated.soil_picture() == anew.soil_picture());
    }
}

// Pods whose readings stand a few pixels apart each show their own colour at
// their points: no marker hides another pod's.
TEST_F(HistoryCharts, PodsAFewPixelsApartEachShowTheirColourAtTheirPoints) {
    constexpr int pods = 6;
    // Round 0 spans the axis from 0 to 1000; pods then stand `apart` units apart around 500.
    int apart = 1;
    pod_readings readings(pods, [&apart](int round, int pod) { return round == 0 ? (pod == 0 ? 0 : 1000) : 500 + apart * pod; });
    readings.add_rounds(1);
    charts_.draw(readings.shown(), readings.rows());
    const double x = charts_.series()[0].points[0].x;
    const double pixels_per_unit = soil_view_->position_of(viewer::chart_axis::moisture, x, 0)->y() -
                                   soil_view_->position_of(viewer::chart_axis::moisture, x, 1)->y();
    apart = static_cast<int>(std::ceil(5 / pixels_per_unit));  // five pixels
    readings.add_rounds(4);
    charts_.draw(readings.shown(), readings.rows());
    ASSERT_EQ(charts_.series().size(), std::size_t{pods});
    const QImage picture = [&] {
        QApplication::processEvents();
        return soil_view_->grab().toImage();
    }();
    for (const auto& pod : charts_.series()) {
        ASSERT_TRUE(pod.look.every_point_marked);
        for (std::size_t k = 1; k < pod.points.size(); ++k) {
            const QPointF at = *soil_view_->position_of(viewer::chart_axis::moisture, pod.points[k].x, pod.points[k].y);
            const QColor pixel = picture.pixelColor(at.toPoint());
            EXPECT_LT(colour_distance(pixel, pod.look.colour), 60) << pod.name.toStdString() << " at round " << k << ": " << pixel.name().toStdString();
        }
    }
}

// Before anything is drawn the charts show no axes: the upper one says what to do.
TEST_F(HistoryCharts, NothingToDrawShowsTheHintAlone) {
    charts_.set_empty_text("Open a log to chart it.");
    for (viewer::chart_view* view : {air_view_, soil_view_}) {
        EXPECT_TRUE(view->frame().empty());
        EXPECT_TRUE(view->frame().labels.empty());
        EXPECT_TRUE(view->frame().title.isEmpty());
    }
    EXPECT_EQ(air_view_->frame().empty_text, "Open a log to chart it.");
    EXPECT_EQ(soil_view_->frame().empty_text, "");
    pod_readings readings;
    readings.add_rounds(3);
    charts_.draw(readings.shown(), readings.rows());
    EXPECT_FALSE(soil_view_->frame().empty());
    EXPECT_FALSE(soil_view_->frame().labels.empty());
}

// A watch's rounds taken by slide() (what was added and let go only) leave
// the charts as update() (all that is kept) does: series, points, gaps,
// span, legend news and picture; also across a clock set back.
TEST(HistoryChartsSlide, TakesEachRoundAsUpdateDoes) {
    chart_window sliding, updated;
    // Pod 2 watched from round 12 on; its moisture changes every round.
    pod_readings readings(2, [](int round, int pod) { return pod == 1 && round < 12 ? -1 : 500 + (round * 7 + pod * 13) % 40; });
    readings.add_rounds(3);
    sliding.charts.draw(readings.shown(), readings.rows());
    updated.charts.draw(readings.shown(), readings.rows());
    sliding.charts.zoom(0.5, readings.x_of(2));
    updated.charts.zoom(0.5, readings.x_of(2));
    for (int round = 3; round < 400; ++round) {
        if (round == 300) {  // both follow the newest again
            sliding.charts.show_whole_span();
            updated.charts.show_whole_span();
        }
        if (round == 200) readings.set_clock_back(35 * round_ms);  // a clock set back
        readings.add_rounds(1, {20, 21, 40, 333});
        const std::size_t dropped = readings.keep_last(round < 100 ? 1000 : 60);
        const bool slid = sliding.charts.slide(readings.shown(), dropped);
        EXPECT_EQ(slid, updated.charts.update(readings.shown(), readings.rows())) << round;
        const auto& a = sliding.charts.series();
        const auto& b = updated.charts.series();
        ASSERT_EQ(a.size(), b.size()) << round;
        for (std::size_t k = 0; k < a.size(); ++k) {
            ASSERT_EQ(a[k].name, b[k].name) << round;
            ASSERT_EQ(a[k].points, b[k].points) << round << " " << a[k].name.toStdString();
            ASSERT_EQ(a[k].gaps, b[k].gaps) << round << " " << a[k].name.toStdString();
            ASSERT_EQ(a[k].dense, b[k].dense) << round;
        }
        ASSERT_EQ(sliding.charts.whole_span(), updated.charts.whole_span()) << round;
        ASSERT_EQ(sliding.charts.shown_span(), updated.charts.shown_span()) << round;
        if (round % 50 == 0) {
            EXPECT_TRUE(sliding.soil_picture() == updated.soil_picture()) << round;
        }
    }
}

// Hovering a marker, or a line where no marker is drawn, names the record of
// the point under the mouse; elsewhere none.
TEST_F(HistoryCharts, HoveringAPointNamesItsRecord) {
    for (const int rounds : {10, 400}) {
        SCOPED_TRACE(rounds);
        pod_readings readings;
        readings.add_rounds(rounds);
        charts_.draw(readings.shown(), readings.rows());
        std::vector<int> heard;
        charts_.on_hover = [&](int record) { heard.push_back(record); };
        const auto& moisture = charts_.series()[0];
        ASSERT_EQ(moisture.look.every_point_marked, rounds <= 24);
        const viewer::chart_point p = moisture.points[static_cast<std::size_t>(rounds / 2)];
        const QPointF at = *soil_view_->position_of(viewer::chart_axis::moisture, p.x, p.y);
        const auto move_to = [&](QPointF to) {
            QMouseEvent move(QEvent::MouseMove, to, soil_view_->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(soil_view_, &move);
        };
        move_to(at);
        move_to(soil_view_->frame().plot.topLeft() + QPointF(3, 3));
        EXPECT_EQ(heard, (std::vector<int>{p.record, -1}));
    }
}
