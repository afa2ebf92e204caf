// SPDX-License-Identifier: GPL-3.0-or-later
// The charts' series and markers painted (lines thinned to the plot's pixel
// columns, markers, their values where they fit, the selection's rings), what
// the pointer marks, and which point lies under the mouse.
#include <QFontMetricsF>
#include <QHash>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "chart_painting.hpp"

namespace charts {

namespace {

// Size in the painter's units, not the image's own pixels, which are more on a screen with a
// higher pixel ratio.
QSizeF size_of(const QImage& image) { return image.deviceIndependentSize(); }

// How far from a marker's centre the mouse still finds its point, in pixels.
constexpr double marker_reach = 8;
// How far from a line the mouse still finds a point of it, in pixels.
constexpr double line_reach = 3;
// The selection's ring.
const QColor ring_colour(255, 120, 0);
constexpr double ring_radius = 10;

// The points of `drawn` whose markers reach into the span on show.
std::span<const chart_point> marked_points(const chart_frame& f, const series& drawn, double reach_pixels) {
    // The reach turned from pixels into places on the x axis: 8 pixels of a plot 800 wide that
    // shows 0 to 100 are 1. A marker whose centre lies just outside the span is thus still
    // painted.
    const double reach = reach_pixels / f.plot.width() * (f.shown.high - f.shown.low);
    const auto by_x = [](const chart_point& p, double x) { return p.x < x; };
    const auto first = std::lower_bound(drawn.points.begin(), drawn.points.end(), f.shown.low - reach, by_x);
    const auto end = std::lower_bound(first, drawn.points.end(), f.shown.high + reach, by_x);
    // A view into the points of `drawn`, good only as long as they are not changed.
    return {first, end};
}


void paint_line(QPainter& painter, const chart_frame& f, const series& drawn, double scale) {
    const point_placer place(f, drawn);
    if (!place.valid()) return;
    // Columns of the device, not of the painter: a plot 400 wide at a scale of 1.5 has 600, so the
    // thinning keeps the detail the screen can show.
    const int columns = static_cast<int>(std::ceil(f.plot.width() * scale));
    const std::vector<chart_point> points = points_to_draw(drawn.points, f.shown.low, f.shown.high, columns);
    painter.setPen(drawn.look.line);
    QPolygonF line;
    // Each run is drawn as a polyline of its own, so that no line crosses a gap.
    for (const auto run : line_runs(points, drawn.gaps)) {
        if (run.size() == 1) {  // a line of one point draws nothing: its dot
            paint_marker(painter, drawn.look.marker, place(run[0]), 1e9);
            continue;
        }
        line.clear();
        line.reserve(static_cast<qsizetype>(run.size()));
        for (const chart_point& p : run) line.append(place(p));
        painter.drawPolyline(line);
    }
}

// A value to print over its marker and the place for it, gathered first so that overlaps can be
// sorted out before any is painted.
struct amount_label {
    QRectF box;
    float amount;
};

}  // namespace

void paint_lines(QPainter& painter, const chart_frame& f, const std::vector<series>& all, std::size_t chart) {
    // The test is a negation so that a span with NaN in it is turned away as well as an empty one.
    if (f.empty() || !(f.shown.high > f.shown.low)) return;
    painter.save();
    // A painter with no device counts as one pixel to the unit.
    const double scale = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(f.plot);
    // The dense lines go first, in one call, so the other lines lie over them.
    paint_dense_lines(painter, f, all, chart, scale);
    for (const series& drawn : all) {
        if (drawn.chart == chart && drawn.visible && is_line(drawn.style) && !drawn.dense) paint_line(painter, f, drawn, scale);
    }
    painter.restore();
}

// Paints all markers first and the values after them, so that no marker covers a value. Only
// series whose look marks every point take part; the lone dots of other lines come from
// paint_line().
void paint_markers(QPainter& painter, const chart_frame& f, const std::vector<series>& all, std::size_t chart,
                   const QFont& font, label_cache* label_texts) {
    if (f.empty() || !(f.shown.high > f.shown.low)) return;
    painter.save();
    // Markers are not cut at the plot's edges: the newest reading shows whole.
    const QRectF whole = f.plot.united(f.lanes);
    painter.setClipRect(whole.adjusted(-marker_reach, -marker_reach, marker_reach, marker_reach));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    std::vector<amount_label> labels;
    const QFontMetricsF metrics(font);
    QHash<float, double> widths;  // of the labels of each value: a few values, many markers
    for (const series& drawn : all) {
        if (drawn.chart != chart || !drawn.visible || !drawn.look.every_point_marked) continue;
        const point_placer place(f, drawn);
        if (!place.valid()) continue;
        const bool in_lane = drawn.axis == f.lanes_axis;
        // In a lane the limit is the lane's height less a pixel, to keep neighbouring lanes apart;
        // elsewhere it is too large to matter.
        const double largest = in_lane ? f.lane_height() - 1 : 1e9;
        // The value stands clear of its marker by a pixel: over a marker 10 high, its box ends 6
        // above the point.
        const double above = size_of(drawn.look.marker).height() / 2 + 1;
        for (const chart_point& p : marked_points(f, drawn, marker_reach)) {
            const QPointF at = place(p);
            paint_marker(painter, drawn.look.marker, at, largest);
            if (!drawn.look.labelled) continue;
            // Measuring text is slow beside a lookup, so each value is measured once per call.
            auto width = widths.find(p.y);
            if (width == widths.end()) width = widths.insert(p.y, metrics.horizontalAdvance(QString::number(static_cast<double>(p.y))));
            labels.push_back({QRectF(at.x() - *width / 2, at.y() - above - metrics.height(), *width, metrics.height()), p.y});
        }
    }
    // Amounts that would pile on each other are left out: hovering and the table still tell them.
    std::stable_sort(labels.begin(), labels.end(), [](const amount_label& a, const amount_label& b) { return a.box.left() < b.box.left(); });
    // Filled in the sorted order of `labels`, so that `printed[i]` speaks of `labels[i]`; neither
    // list may be reordered after this.
    std::vector<label_box> boxes;
    double widest = 0;
    for (const amount_label& l : labels) {
        boxes.push_back({l.box.left(), l.box.top(), l.box.right(), l.box.bottom()});
        widest = std::max(widest, l.box.width());
    }
    const std::vector<bool> printed = labels_apart(boxes, 2, widest);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (printed[i]) paint_label(painter, labels[i].box, Qt::AlignCenter, QString::number(static_cast<double>(labels[i].amount)), label_texts);
    }
    painter.restore();
}

void paint_rings(QPainter& painter, const chart_frame& f, const std::vector<ring>& rings) {
    if (f.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Widened by the radius, so that a ring round a point at the plot's edge is not cut in half.
    painter.setClipRect(f.plot.united(f.lanes).adjusted(-ring_radius, -ring_radius, ring_radius, ring_radius));
    painter.setPen(QPen(ring_colour, 3));
    painter.setBrush(Qt::NoBrush);
    for (const ring& r : rings) {
        // A ring for which this frame has no position is passed over, so one list of rings can be
        // given to each chart.
        if (const auto at = f.position(r.axis, r.x, r.y)) painter.drawEllipse(*at, ring_radius, ring_radius);
    }
    painter.restore();
}

void paint_pointer(QPainter& painter, const chart_frame& f, const chart_scene::pointer_marks& marks, std::size_t chart) {
    if (f.empty()) return;
    painter.save();
    const QRectF whole = f.plot.united(f.lanes);
    painter.setClipRect(whole);
    // The crosshair runs straight along the pixels, where smoothing would only blur it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor crosshair(70, 70, 70);
    // Not tied to `marks.chart`: the moment is drawn in each chart, while the height and the box
    // below belong to the chart they were set for.
    if (marks.moment) {
        const double x = f.x_position(*marks.moment);
        for (double y = whole.top(); y < whole.bottom(); y += 6) paint_rule(painter, QPointF(x, y), 3, Qt::Vertical, crosshair);
    }
    // The plot's own middle is used for x, so only the height is tested: over the lanes no
    // horizontal line is drawn.
    if (marks.height && marks.chart == chart && f.plot.contains(QPointF(f.plot.center().x(), *marks.height))) {
        for (double x = f.plot.left(); x < f.plot.right(); x += 6) paint_rule(painter, QPointF(x, *marks.height), 3, Qt::Horizontal, crosshair);
    }
    if (marks.box && marks.chart == chart) {
        painter.setPen(QPen(QColor(40, 90, 160), 1, Qt::DashLine));
        painter.setBrush(QColor(40, 90, 160, 40));
        painter.drawRect(*marks.box);
    }
    painter.restore();
}

void paint_chart(QPainter& painter, const chart_frame& frame, const std::vector<series>& all, std::size_t chart,
                 const std::vector<ring>& rings, const QFont& font, label_cache* labels) {
    // The order makes the layers: what the frame paints over the lines hides parts of them, but
    // not the markers or the rings, which come last.
    paint_frame_under(painter, frame, font);
    paint_lines(painter, frame, all, chart);
    paint_frame_over(painter, frame, font, labels);
    paint_markers(painter, frame, all, chart, font, labels);
    paint_rings(painter, frame, rings);
}

namespace {

// Distance in pixels from `p` to the segment from `a` to `b`.
double distance_to_segment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    // How far along the segment the nearest place lies, held to its ends. From (0,0) to (10,0),
    // the point (13,4) gives 1.3, held to 1, and so a distance of 5. A segment without length uses
    // `a`.
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF off = p - (a + t * ab);
    return std::hypot(off.x(), off.y());
}

}  // namespace

// Finds the key of the point nearest to the mouse, or -1 when none is within reach. Markers are
// measured to their centres and lines to their segments, and all compete by the same distance in
// pixels.
int key_at(const chart_frame& f, const std::vector<series>& all, std::size_t chart, QPointF at) {
    if (f.empty() || !f.plot.united(f.lanes).adjusted(-marker_reach, -marker_reach, marker_reach, marker_reach).contains(at)) return -1;
    int key = -1;
    double nearest = INFINITY;
    const auto consider = [&](double distance, int k) {
        // Strictly nearer, so of two at the same distance the one considered first wins.
        if (distance < nearest) {
            nearest = distance;
            key = k;
        }
    };
    const auto by_x = [](const chart_point& p, double x) { return p.x < x; };
    for (const series& drawn : all) {
        if (drawn.chart != chart || !drawn.visible) continue;
        const auto& points = drawn.points;
        const double reach = drawn.look.every_point_marked ? marker_reach : line_reach;
        // Narrows the search to the points around the mouse's x, which needs them sorted by x; the
        // height is tested point by point below.
        auto first = std::lower_bound(points.begin(), points.end(), f.x_at(at.x() - reach), by_x);
        auto last = std::lower_bound(first, points.end(), f.x_at(at.x() + reach), by_x);
        const point_placer place(f, drawn);
        if (!place.valid()) continue;
        if (drawn.look.every_point_marked) {
            for (auto p = first; p != last; ++p) {
                if (const double d = QLineF(at, place(*p)).length(); d <= marker_reach) consider(d, p->key);
            }
        }
        // A line with markers goes on from here, so its segments can be hit between the markers
        // too.
        if (!is_line(drawn.style)) continue;
        // The segments that reach within `line_reach` pixels of the mouse's x,
        // as far as the line joins them.
        if (first != points.begin()) --first;
        if (last != points.end()) ++last;
        const std::vector<chart_point> near(first, last);
        // Split at the gaps as in painting, so that the empty stretch between two runs cannot be
        // hit.
        for (const auto run : line_runs(near, drawn.gaps)) {
            for (std::size_t k = 0; k < run.size(); ++k) {
                const QPointF a = place(run[k]);
                // The last point of a run makes a segment without length, which lets a run of one
                // point be found.
                const QPointF b = k + 1 < run.size() ? place(run[k + 1]) : a;
                const double d = distance_to_segment(at, a, b);
                if (d > line_reach) continue;
                const bool nearer_a = QLineF(at, a).length() <= QLineF(at, b).length();
                // The distance is that to the line, but the key is that of the segment's nearer
                // end, the first one if both are equally near.
                consider(d, nearer_a || k + 1 == run.size() ? run[k].key : run[k + 1].key);
            }
        }
    }
    return key;
}

}  // namespace charts
