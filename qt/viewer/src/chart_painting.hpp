// SPDX-License-Identifier: GPL-3.0-or-later
// How the charts' parts are painted and found under the mouse, shared by the
// views and the exported pictures. Private to the viewer library.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <vector>

#include "viewer/chart_frame.hpp"
#include "viewer/history_charts.hpp"

namespace viewer {

// Where the points of a series stand: a linear map from values to pixels,
// worked out once for the many points of a paint; the lanes' own for theirs.
class point_placer {
public:
    point_placer(const chart_frame& f, const drawn_series& drawn) : frame_(f), axis_(drawn.quantity->axis) {
        const double span = f.shown.high - f.shown.low;
        x_scale_ = f.plot.width() / span;
        x_offset_ = f.plot.left() - f.shown.low * x_scale_;
        const y_axis_frame* a = f.axis(axis_);
        valid_ = a != nullptr || axis_ == chart_axis::events;
        if (a == nullptr) return;
        y_scale_ = -f.plot.height() / (a->range.high - a->range.low);
        y_offset_ = f.plot.bottom() - a->range.low * y_scale_;
    }
    bool valid() const { return valid_; }
    QPointF operator()(const chart_point& p) const {
        if (axis_ == chart_axis::events) return frame_.position(axis_, p.x, p.y).value_or(QPointF(-1e6, -1e6));
        return {x_offset_ + p.x * x_scale_, y_offset_ + static_cast<double>(p.y) * y_scale_};
    }

private:
    const chart_frame& frame_;
    chart_axis axis_;
    bool valid_ = false;
    double x_scale_ = 1, x_offset_ = 0, y_scale_ = 1, y_offset_ = 0;
};

// A line a pixel wide across or down from `from`, `length` long: filled
// rather than stroked, at a fraction of the cost.
inline void paint_rule(QPainter& painter, QPointF from, double length, Qt::Orientation along, const QColor& colour) {
    const QPointF at(std::floor(from.x()), std::floor(from.y()));
    painter.fillRect(along == Qt::Horizontal ? QRectF(at.x(), at.y(), length, 1) : QRectF(at.x(), at.y(), 1, length), colour);
}

// The look of a series of `points` points of `quantity` for the slave or pod
// `unit` at a screen's `scale` (its pixels per unit), and its legend's swatch.
series_look look_of_series(const charted_quantity& quantity, int unit, std::size_t points, double scale);
QPixmap swatch_of(const series_look& look, const charted_quantity& quantity, int unit, double scale);

// The frame under the series: background, title (or the empty text), grid,
// lanes. And over them: the border, axes, labels and titles.
void paint_frame_under(QPainter& painter, const chart_frame& frame, const QFont& font);
void paint_frame_over(QPainter& painter, const chart_frame& frame, const QFont& font);

// The height of one lane when `count` lanes share a chart `height` high with its plot.
double lane_row_height(double height, std::size_t count);
// The lanes' band: each lane a row, apart from the others.
void paint_lanes(QPainter& painter, const chart_frame& frame);
// The lanes that `series` put an event in, lowest first.
std::vector<double> lanes_of(const std::vector<drawn_series>& series);

// `marker` centred at `at`, no wider than `largest`.
void paint_marker(QPainter& painter, const QImage& marker, QPointF at, double largest);
// The dense lines of `chart` on show, under the others, thinned to the
// plot's pixel columns at the painter's `scale`.
void paint_dense_lines(QPainter& painter, const chart_frame& frame, const std::vector<drawn_series>& series, chart_id chart,
                       double scale);

// The lines of the frame's chart on show, in their order, inside the plot.
void paint_lines(QPainter& painter, const chart_frame& frame, const std::vector<drawn_series>& series, chart_id chart);
// Their markers, over the frame so that those at the plot's edges show whole,
// then the amounts above them, each where it overlaps no other.
void paint_markers(QPainter& painter, const chart_frame& frame, const std::vector<drawn_series>& series, chart_id chart,
                   const QFont& font);
void paint_rings(QPainter& painter, const chart_frame& frame, const std::vector<history_charts::ring>& rings);
// The whole of one chart: frame, lines, markers and rings.
void paint_chart(QPainter& painter, const chart_frame& frame, const history_charts& charts, chart_id chart, const QFont& font,
                 bool with_rings);

// The record of the point of a series on show nearest `at` (a marker within
// its reach, a line within a few pixels), or -1.
int record_at(const chart_frame& frame, const std::vector<drawn_series>& series, chart_id chart, QPointF at);

}  // namespace viewer
