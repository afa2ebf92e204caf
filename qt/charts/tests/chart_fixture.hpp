// SPDX-License-Identifier: GPL-3.0-or-later
// Charts on screen for the chart library's tests: two charts side by side,
// a reading above and soil moisture, amounts and a lane below, fed with pods'
// readings as a watch keeps them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <functional>
#include <set>

#include "charts/chart_set.hpp"
#include "charts/chart_view.hpp"

namespace charts_test {

using charts::chart_scene;

constexpr double first_x = 1'780'272'000'000;  // 1 June 2026, in ms
constexpr double round_ms = 10'000;

// The charts' axes: a reading above; below, moisture, amounts and a lane.
enum axis : std::size_t { temperature, moisture, water, lanes };
inline std::vector<charts::axis_spec> test_axes() {
    return {{0, "temperature (°C)", "°C", charts::axis_spec::left, QColor(200, 55, 45), charts::axis_spec::readings},
            {1, "soil moisture", "moisture", charts::axis_spec::right, QColor(40, 40, 40), charts::axis_spec::readings},
            {1, "water (mL)", "mL", charts::axis_spec::right, QColor(40, 90, 160), charts::axis_spec::amounts},
            {1, {}, {}, charts::axis_spec::right, {}, charts::axis_spec::lanes}};
}

inline const QColor pod_colours[] = {QColor(46, 139, 87), QColor(230, 120, 20), QColor(20, 160, 180),
                              QColor(140, 80, 180), QColor(120, 90, 60), QColor(190, 60, 140)};

// Each pod's soil moisture every 10 s, rounds in `missing` missed (a gap in
// the line), as a watch keeps them; the key of a point is its place among all.
class pod_readings {
public:
    // The moisture of a pod at a round; below 0: not read.
    using moisture_of = std::function<int(int round, int pod)>;
    explicit pod_readings(int pods = 1, moisture_of moisture = [](int round, int) { return 500 + 40 * ((round / 7) % 2); })
        : moisture_(std::move(moisture)), lines_(static_cast<std::size_t>(pods)) {
        for (std::size_t pod = 0; pod < lines_.size(); ++pod) {
            lines_[pod].name = QString("Pod %1 soil moisture").arg(pod + 1);
            lines_[pod].chart = 1;
            lines_[pod].axis = axis::moisture;
            lines_[pod].style.colour = pod_colours[pod];
        }
    }
    void add_rounds(int count, const std::set<int>& missing = {}) {
        for (int k = 0; k < count; ++k, ++rounds_) {
            for (std::size_t pod = 0; pod < lines_.size(); ++pod) {
                if (missing.contains(rounds_)) {
                    lines_[pod].gaps.push_back(x_of(rounds_));
                    continue;
                }
                const int value = moisture_(rounds_, static_cast<int>(pod));
                if (value >= 0) lines_[pod].points.push_back({x_of(rounds_), static_cast<float>(value), keys_++});
            }
        }
    }
    std::vector<charts::series> series() const { return lines_; }
    charts::chart_span extent() const { return {first_x, x_of(rounds_ - 1)}; }
    double x_of(int round) const { return first_x + round_ms * round; }

private:
    moisture_of moisture_;
    std::vector<charts::series> lines_;
    int rounds_ = 0, keys_ = 0;
};

inline int colour_distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

inline void send_wheel(QWidget* view, QPointF at, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent wheel(at, view->mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
}

// Two charts side by side in a window of their own.
class ChartSet : public testing::Test {
protected:
    ChartSet() {
        auto* row = new QHBoxLayout(&window_);
        row->addWidget(upper_);
        row->addWidget(lower_);
        window_.resize(1400, 500);
        window_.show();
        charts_.set_shortest_time_span(10'000);
    }
    void draw(const pod_readings& readings, chart_scene::span_rule rule = chart_scene::span_rule::whole) {
        charts_.set_series(readings.series(), readings.extent(), true, rule);
    }
    QImage lower_picture() {
        QApplication::processEvents();
        return lower_->grab().toImage();
    }
    // The pixel of the lower chart where a value of `s` stands.
    QColor lower_pixel_at(const charts::series& s, QPointF value) {
        const QImage picture = lower_picture();
        return picture.pixelColor(lower_->position_of(s.axis, value.x(), value.y())->toPoint());
    }

    QWidget window_;
    charts::chart_view* upper_ = new charts::chart_view;
    charts::chart_view* lower_ = new charts::chart_view;
    charts::chart_set charts_{{upper_, lower_}, {"Air", "Soil"}, test_axes()};
};

}  // namespace charts_test
