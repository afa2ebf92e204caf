// SPDX-License-Identifier: GPL-3.0-or-later
// The chart library alone on a season's worth of series, as the viewer shows
// a year of daily logs: two charts of 1040 × 300 (as the viewer's window of
// 1400 × 900 has them), eighteen lines of 93,440 points above (a reading
// every 5.6 minutes for a year), twelve lines of 14,600 points and six series
// of labelled dots, one every 20 to 40 hours, below. One wheel step,
// and one step of a drag, each until both charts are painted again, median
// of many; zoomed in and out again over the year, and panned at a week's zoom.
// usage: chart-frame-bench   (run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

#include "charts/chart_set.hpp"
#include "charts/chart_view.hpp"
#include "frame_steps.hpp"

namespace {

constexpr double year_start = 1'767'225'600'000;  // 1 January 2026, in ms
constexpr double day_ms = 86'400'000;

// A reading that follows the day and the season, with a little noise.
float reading(double base, double day_swing, double season_swing, double x, unsigned& noise) {
    noise = noise * 1'103'515'245u + 12'345u;
    const double days = (x - year_start) / day_ms;
    return static_cast<float>(base + day_swing * std::sin(days * 2 * M_PI) + season_swing * std::sin(days / 365 * 2 * M_PI) +
                              static_cast<double>(noise >> 16 & 0xFF) / 255.0);
}

charts::series line(QString name, std::size_t chart, std::size_t axis, QColor colour, int count, double base, double swing,
                    unsigned seed) {
    charts::series s;
    s.name = std::move(name);
    s.chart = chart;
    s.axis = axis;
    s.style.colour = colour;
    s.points.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double x = year_start + 365 * day_ms * k / count;
        s.points.push_back({x, reading(base, swing, swing * 2, x, seed), k});
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* upper = new charts::chart_view;
    auto* lower = new charts::chart_view;
    column->addWidget(upper);
    column->addWidget(lower);
    column->setContentsMargins(0, 0, 0, 0);
    window.resize(1040, 600);
    window.show();
    using charts::axis_spec;
    charts::chart_set set({upper, lower}, {"Air", "Soil and water"},
                          {{0, "air temperature (°C)", "°C", axis_spec::left, QColor(200, 55, 45), axis_spec::readings},
                           {0, "air humidity (%)", "%", axis_spec::right, QColor(40, 110, 190), axis_spec::readings},
                           {0, "light (lux)", "lux", axis_spec::right, QColor(215, 160, 0), axis_spec::readings},
                           {1, "soil temperature (°C)", "°C", axis_spec::left, QColor(90, 90, 90), axis_spec::readings},
                           {1, "soil moisture", "moisture", axis_spec::right, QColor(40, 40, 40), axis_spec::readings},
                           {1, "water (mL)", "mL", axis_spec::right, QColor(40, 90, 160), axis_spec::amounts}});
    std::vector<charts::series> all;
    for (unsigned unit = 0; unit < 6; ++unit) {
        const QColor shade = QColor(200, 55, 45).lighter(100 + 25 * static_cast<int>(unit % 4));
        all.push_back(line(QString("Unit %1 temperature").arg(unit + 1), 0, 0, shade, 93'440, 18, 5, unit));
        all.push_back(line(QString("Unit %1 humidity").arg(unit + 1), 0, 1, QColor(40, 110, 190), 93'440, 50, 10, unit + 10));
        all.push_back(line(QString("Unit %1 light").arg(unit + 1), 0, 2, QColor(215, 160, 0), 93'440, 300, 250, unit + 20));
    }
    for (unsigned pod = 0; pod < 6; ++pod) {
        const QColor colour = QColor::fromHsv(static_cast<int>(pod) * 60, 200, 160);
        all.push_back(line(QString("Pod %1 moisture").arg(pod + 1), 1, 4, colour, 14'600, 500, 80, pod + 30));
        charts::series temperature = line(QString("Pod %1 soil temperature").arg(pod + 1), 1, 3, colour.lighter(125), 14'600, 15, 3, pod + 40);
        temperature.style.pen = Qt::DashLine;
        temperature.style.size = 1.2;
        all.push_back(std::move(temperature));
        charts::series water;
        water.name = QString("Pod %1 water").arg(pod + 1);
        water.chart = 1;
        water.axis = 5;
        water.style = {charts::series_shape::dots, colour, Qt::SolidLine, 5.5, true};
        const double every = (20 + 4 * pod) * 3'600'000.0;
        for (int k = 0; k * every < 365 * day_ms; ++k) water.points.push_back({year_start + every * k, 150.0f + 50.0f * static_cast<float>(k % 5), k});
        all.push_back(std::move(water));
    }
    set.set_series(std::move(all), {year_start, year_start + 365 * day_ms}, true, charts::chart_scene::span_rule::whole);
    QApplication::processEvents();

    // What the events asked to paint, painted: both charts, once each.
    const auto paint_both = [&] { QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest); };
    bench::print_zoom_and_pan("chart", upper, upper->frame().plot.center(), paint_both);
    return 0;
}
