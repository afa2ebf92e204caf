// SPDX-License-Identifier: GPL-3.0-or-later
// What a chart set is given to draw: its value axes and its series, each a
// line or markers on one axis of one chart, and how each is painted.
#pragma once

#include <QColor>
#include <QImage>
#include <QPen>
#include <QPixmap>
#include <QString>
#include <cstddef>
#include <vector>

#include "charts/points.hpp"

namespace charts {

// A value axis of one chart.
struct axis_spec {
    std::size_t chart = 0;  // which chart of the set it belongs to
    QString title;          // with the unit
    QString short_title;    // for a chart too low for the title
    enum side_type { left, right } side = left;
    QColor colour;  // of its labels and title
    enum kind_type {
        readings,  // from a little below the lowest value to a little above the highest
        amounts,   // from 0, with room above the highest for the markers' labels
        lanes,     // no scale: each value a lane of markers in a band under the plot, lowest first
    } kind = readings;
};

// How a series is drawn.
enum class series_shape {
    line,       // joined by a line; a few points are marked with dots too
    dots,       // a dot at each point
    triangles,  // a triangle at each point
    stars,      // a star at each point
};

struct series_style {
    series_shape shape = series_shape::line;
    QColor colour;                     // of the line (may be see-through) or the markers
    Qt::PenStyle pen = Qt::SolidLine;  // of a line, but for a dense one: solid
    double size = 2;                   // a line's width, a dot's radius, a marker's width, in pixels
    bool labelled = false;             // markers with their values printed above them where they fit
    friend bool operator==(const series_style&, const series_style&) = default;
};
bool is_line(const series_style& style);
// Whether a series of `points` points of `style` shows a marker at each
// point (see few_points), and whether it is dense (see dense_points).
bool shows_markers(const series_style& style, std::size_t points);
bool is_dense(const series_style& style, std::size_t points);

// How a series is painted, as the chart set works it out from its style
// and its number of points.
struct series_look {
    QPen line = QPen(Qt::NoPen);  // none for a series of markers
    QColor colour;                // of its line (opaque), dots or markers
    // Painted centred on each point: a dot, a marker, or the dot of a line's
    // point (each point of a short line; a point alone between gaps).
    QImage marker;
    bool every_point_marked = false;  // a short line, or markers
    bool labelled = false;
};

// One series: what a caller gives, and what the chart set works out from it.
struct series {
    QString name;           // the legend's; series are told apart by it
    std::size_t chart = 0;  // which chart of the set
    std::size_t axis = 0;   // index into the set's axes
    series_style style;
    std::vector<chart_point> points;  // in x order
    std::vector<double> gaps;         // where its line breaks (see line_runs), in order
    bool visible = true;

    // Worked out by the chart set.
    std::vector<chart_point> extremes;  // block_extremes of a dense line's points
    series_look look;
    QPixmap swatch;  // its line or marker, for a legend
    // Thinned to the plot's pixel columns when painted, drawn solid and thin.
    bool dense = false;
};

// A ring around the point of `axis` at (x, y): the selection.
struct ring {
    std::size_t axis;
    double x, y;
};

}  // namespace charts
