// SPDX-License-Identifier: GPL-3.0-or-later
// Where a chart's parts stand in its rectangle: its title, its value axes on
// either side with their labels, the time (or place) axis below, the lanes
// of markers under the plot, and the plot between; and where a value stands in it.
#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "charts/scales.hpp"
#include "charts/series.hpp"

namespace charts {

// The span of x on show: time in ms since the epoch, or places counted from 1.
struct chart_span {
    double low = 0, high = 0;
    friend bool operator==(const chart_span&, const chart_span&) = default;
};

// What a chart holds, as far as its frame is concerned.
struct chart_content {
    QString title;
    // Each value axis with something drawn on it, in the set's order of
    // axes, and the lowest and highest value drawn there (of every series,
    // shown or not, so that ticking one does not move the others).
    struct axis_extent {
        std::size_t axis;  // index into the set's axes
        axis_spec spec;
        double low, high;
        // The range a y zoom shows exactly; nothing: one made from low and high.
        std::optional<chart_span> zoomed = std::nullopt;
    };
    std::vector<axis_extent> axes;
    std::optional<std::size_t> lanes_axis;  // the chart's axis of lanes, if it has one
    std::vector<double> lanes;              // the lanes with a marker, lowest first
    bool dated = false;                     // x is time
    long long finest_time_step = 60'000;
    QString x_title;  // under the labels of an x that is not time
    // Said in the middle of the chart when nothing is drawn in it.
    QString empty_text;
    bool empty() const { return axes.empty() && lanes.empty(); }
};

struct y_axis_frame {
    std::size_t axis;
    bool on_left = true;
    QColor colour;
    value_axis range;
    QString title;  // its own, or the short one where the plot is too low for it
    std::vector<std::pair<double, QString>> labels;  // at their values
    double label_width = 0;  // of the widest
    double labels_at = 0;    // x of the labels' side next to the plot
    double title_at = 0;     // x of the title's middle
};

struct time_label {
    double at;  // x
    QString text;
    QRectF box;  // where it is printed
};

struct chart_frame {
    QRectF area;   // the whole chart
    QRectF plot;   // where values stand
    QRectF lanes;  // the band of lanes under the plot, empty when there are none
    std::optional<std::size_t> lanes_axis;
    std::vector<double> lane_values;  // from the bottom of the band up
    std::vector<y_axis_frame> axes;   // the left one first, if any
    std::vector<double> grid;         // x of every tick of the time axis
    std::vector<time_label> labels;   // those printed: none overlaps another
    QString title, x_title, empty_text;
    chart_span shown;

    bool empty() const { return axes.empty() && lane_values.empty(); }
    double x_position(double x) const;  // in pixels
    double x_at(double position) const;
    const y_axis_frame* axis(std::size_t axis) const;
    // Where a value of `axis` stands; a value of the lanes' axis stands in
    // the middle of its lane. Nothing for an axis the chart lacks.
    std::optional<QPointF> position(std::size_t axis, double x, double y) const;
    double lane_height() const;
};

// Lays a chart out in `area` with `font`, its time axis showing `shown`.
chart_frame frame_chart(const chart_content& content, QRectF area, const QFont& font, chart_span shown);

}  // namespace charts
