// SPDX-License-Identifier: GPL-3.0-or-later
// How the charts' parts are painted and found under the mouse, shared by the
// views and the exported pictures. Private to the chart library.
#pragma once

#include <QFont>
#include <QPainter>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <cmath>
#include <vector>

#include "charts/chart_frame.hpp"
#include "charts/chart_scene.hpp"
#include "charts/series.hpp"
#include "series_look.hpp"

namespace charts {

// Where the points of a series stand: a linear map from values to pixels,
// worked out once for the many points of a paint; the lanes' own for theirs.
class point_placer {
public:
    point_placer(const chart_frame& f, const series& drawn) : frame_(f), axis_(drawn.axis) {
        const double span = f.shown.high - f.shown.low;
        x_scale_ = f.plot.width() / span;
        x_offset_ = f.plot.left() - f.shown.low * x_scale_;
        const y_axis_frame* a = f.axis(axis_);
        in_lane_ = axis_ == f.lanes_axis;
        valid_ = a != nullptr || in_lane_;
        if (a == nullptr) return;
        y_scale_ = -f.plot.height() / (a->range.high - a->range.low);
        y_offset_ = f.plot.bottom() - a->range.low * y_scale_;
    }
    bool valid() const { return valid_; }
    QPointF operator()(const chart_point& p) const {
        if (in_lane_) return frame_.position(axis_, p.x, p.y).value_or(QPointF(-1e6, -1e6));
        return {x_offset_ + p.x * x_scale_, y_offset_ + static_cast<double>(p.y) * y_scale_};
    }

private:
    const chart_frame& frame_;
    std::size_t axis_;
    bool in_lane_ = false, valid_ = false;
    double x_scale_ = 1, x_offset_ = 0, y_scale_ = 1, y_offset_ = 0;
};

// A line a pixel wide across or down from `from`, `length` long: filled
// rather than stroked, at a fraction of the cost.
inline void paint_rule(QPainter& painter, QPointF from, double length, Qt::Orientation along, const QColor& colour) {
    const QPointF at(std::floor(from.x()), std::floor(from.y()));
    painter.fillRect(along == Qt::Horizontal ? QRectF(at.x(), at.y(), length, 1) : QRectF(at.x(), at.y(), 1, length), colour);
}

// Labels laid out once and kept, for the many painted again at each step of
// a zoom or a drag; on screen only (a picture or a PDF lays its own out).
class label_cache {
public:
    void paint(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

private:
    QHash<QString, QStaticText> texts_;  // laid out in font_
    QFont font_;
};
// `text` aligned in `box`, through `cache` when there is one.
void paint_label(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text, label_cache* cache);


// The frame under the series: background, title (or the empty text), grid,
// lanes. And over them: the border, axes, labels and titles.
void paint_frame_under(QPainter& painter, const chart_frame& frame, const QFont& font);
void paint_frame_over(QPainter& painter, const chart_frame& frame, const QFont& font, label_cache* labels);

// The lanes' band: each lane a row, apart from the others.
void paint_lanes(QPainter& painter, const chart_frame& frame);

// The dense lines of `chart` on show, under the others, thinned to the
// plot's pixel columns at the painter's `scale`.
void paint_dense_lines(QPainter& painter, const chart_frame& frame, const std::vector<series>& all, std::size_t chart,
                       double scale);

// The lines of the frame's chart on show, in their order, inside the plot.
void paint_lines(QPainter& painter, const chart_frame& frame, const std::vector<series>& all, std::size_t chart);
// Their markers, over the frame so that those at the plot's edges show whole,
// then the amounts above them, each where it overlaps no other.
void paint_markers(QPainter& painter, const chart_frame& frame, const std::vector<series>& all, std::size_t chart,
                   const QFont& font, label_cache* labels);
void paint_rings(QPainter& painter, const chart_frame& frame, const std::vector<ring>& rings);
// The whole of chart `chart`: frame, lines, markers and, unless none are given, rings.
void paint_chart(QPainter& painter, const chart_frame& frame, const std::vector<series>& all, std::size_t chart,
                 const std::vector<ring>& rings, const QFont& font, label_cache* labels = nullptr);

// What the pointer marks in the chart of `frame`, chart `chart` of its
// scene: the crosshair's moment in every chart, its height and a box in its own.
void paint_pointer(QPainter& painter, const chart_frame& frame, const chart_scene::pointer_marks& marks, std::size_t chart);

// The key of the point of a series on show nearest `at` (a marker within
// its reach, a line within a few pixels), or -1.
int key_at(const chart_frame& frame, const std::vector<series>& all, std::size_t chart, QPointF at);

}  // namespace charts
