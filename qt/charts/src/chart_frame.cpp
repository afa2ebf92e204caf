// SPDX-License-Identifier: GPL-3.0-or-later
// The charts' axes and time, laid out from the labels' own sizes, so that no
// label is ever cut.
#include "charts/chart_frame.hpp"

#include <QDateTime>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "charts/date_text.hpp"
#include "frame_layout.hpp"

namespace charts {

namespace {

// The room a time label needs at the least besides its text.
constexpr double time_label_gap = 16;

// Six significant digits without trailing zeros: 0.50 gives 0.5, and 1234567 gives 1.23457e+06.
QString number_text(double v) { return QString::number(v, 'g', 6); }

// The height of one lane when `count` lanes share a chart `height` high with its plot.
double lane_row_height(double height, std::size_t count) {
    // Without lanes there is nothing to divide by. In a chart 300 high, four lanes would get 25
    // each and are held to 18, ten get 10, and twenty would get 5 and are raised to 9.
    if (count == 0) return 0;
    // Room for a marker, and no more than a third of the chart for all of them.
    return std::clamp(height / 3 / static_cast<double>(count), 9.0, 18.0);
}

// In the one form of a moment.
QString time_text(double at, tick_label label) {
    switch (label) {
        case tick_label::time: return date_text(at, date_form::time);
        case tick_label::time_with_seconds: return date_text(at, date_form::time_with_seconds);
        case tick_label::date: return date_text(at, date_form::day_without_year);
        case tick_label::date_and_time: return date_text(at, date_form::without_year);
        case tick_label::date_and_seconds: return date_text(at, date_form::without_year_with_seconds);
        case tick_label::date_and_year: return date_text(at, date_form::day);
    }
    return {};
}

// A zoom by the user overrides the axis's kind; otherwise amounts use only the highest value and
// the rest use both ends. The widest label is kept, as frame_chart works out the axis's width from
// it.
y_axis_frame frame_axis(const chart_content::axis_extent& extent, const QFontMetricsF& metrics, double plot_height, int max_steps) {
    y_axis_frame a;
    a.axis = extent.axis;
    a.on_left = extent.spec.side == axis_spec::left;
    a.colour = extent.spec.colour;
    a.range = extent.zoomed                                ? zoomed_axis_of(extent.zoomed->low, extent.zoomed->high, max_steps)
              : extent.spec.kind == axis_spec::amounts ? amount_axis_of(extent.high, max_steps)
                                                       : value_axis_of(extent.low, extent.high, max_steps);
    for (const double v : axis_steps(a.range)) {
        a.labels.emplace_back(v, number_text(v));
        a.label_width = std::max(a.label_width, metrics.horizontalAdvance(a.labels.back().second));
    }
    // The title runs along the plot's height, so it is its length that must fit, with 8 pixels to
    // spare: one 150 long needs a plot of 158.
    a.title = metrics.horizontalAdvance(extent.spec.title) + 8 <= plot_height ? extent.spec.title : extent.spec.short_title;
    return a;
}

// Needs the span, plot and lanes already set, as it places the labels through x_position. An empty
// span, which would divide by zero there, gets neither grid nor labels.
void frame_time_labels(chart_frame& f, const chart_content& content, const QFontMetricsF& metrics) {
    const chart_span s = f.shown;
    if (!(s.high > s.low) || f.plot.width() <= 0) return;
    std::vector<time_label> labels;
    if (content.dated) {
        const bool seconds = content.finest_time_step < 60'000;
        const double room = std::max(metrics.horizontalAdvance("30 May"), seconds ? metrics.horizontalAdvance("00:00:00") : 0) +
                            time_label_gap;
        // Qt gives the offset in seconds, the ticks are in milliseconds. The one at the span's
        // start serves for the whole span.
        const auto offset = qint64(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(s.low)).offsetFromUtc()) * 1000;
        // As many ticks as labels fit side by side: 600 pixels at 60 each ask for 10. A narrow
        // plot still asks for one.
        const int count = std::max(1, static_cast<int>(f.plot.width() / room));
        for (const time_tick& t : nice_time_ticks(s.low, s.high, offset, count, content.finest_time_step)) {
            labels.push_back({static_cast<double>(t.at), time_text(static_cast<double>(t.at), t.label), {}});
        }
    } else {
        const double room = metrics.horizontalAdvance("000000") + time_label_gap;
        // Never less than 1 apart, however far zoomed in. The first tick is the first multiple of
        // the step in the span: from 12 with a step of 5, it is 15.
        const double step = std::max(1.0, nice_step(s.high - s.low, std::max(1, static_cast<int>(f.plot.width() / room))));
        for (double at = std::ceil(s.low / step) * step; at <= s.high; at += step) labels.push_back({at, number_text(at), {}});
    }
    // Each centred on its tick, kept beside the plot: the first one, which
    // carries the date, is moved right rather than cut.
    const double top = (f.lanes.isEmpty() ? f.plot : f.lanes).bottom() + tick_length;
    std::vector<label_box> boxes;
    double widest = 0;
    for (time_label& l : labels) {
        // Each tick gets its grid line, even if its label is dropped below for want of room.
        f.grid.push_back(l.at);
        const double width = metrics.horizontalAdvance(l.text);
        const double left = std::clamp(f.x_position(l.at) - width / 2, f.plot.left() - edge_gap, f.plot.right() + edge_gap - width);
        l.box = QRectF(left, top, width, metrics.height());
        boxes.push_back({left, top, left + width, top + metrics.height()});
        widest = std::max(widest, width);
    }
    const std::vector<bool> printed = labels_apart(boxes, metrics.horizontalAdvance("  "), widest);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // The flags are in the order of the labels, which are moved out here and not used again.
        if (printed[i]) f.labels.push_back(std::move(labels[i]));
    }
}

}  // namespace

// Linear, and not held to the plot: a moment outside the span lands beside it. With a plot from
// 50, 400 wide, and a span of 0 to 100, 25 stands at 150.
double chart_frame::x_position(double x) const {
    return plot.left() + (x - shown.low) / (shown.high - shown.low) * plot.width();
}

// The inverse of x_position: with the same numbers, 150 gives 25. It needs a plot with some width.
double chart_frame::x_at(double position) const {
    return shown.low + (position - plot.left()) / plot.width() * (shown.high - shown.low);
}

// Searched by the axis's own index, since frame_chart puts left axes in front and the order in the
// vector differs from the scene's. The pointer lasts only as long as the vector is unchanged.
const y_axis_frame* chart_frame::axis(std::size_t role) const {
    const auto it = std::find_if(axes.begin(), axes.end(), [role](const y_axis_frame& a) { return a.axis == role; });
    return it == axes.end() ? nullptr : &*it;
}

double chart_frame::lane_height() const { return lane_values.empty() ? 0 : lanes.height() / static_cast<double>(lane_values.size()); }

std::optional<QPointF> chart_frame::position(std::size_t role, double x, double y) const {
    if (role == lanes_axis) {
        // A binary search, so the lanes' values must be in ascending order. The match is exact: a
        // value without a lane of its own has no position.
        const auto lane = std::lower_bound(lane_values.begin(), lane_values.end(), y);
        if (lane == lane_values.end() || *lane != y) return std::nullopt;
        const double index = static_cast<double>(lane - lane_values.begin());
        // The middle of the lane, counted up from the bottom: with lanes 18 high the lowest value
        // stands 9 above the band's foot.
        return QPointF(x_position(x), lanes.bottom() - (index + 0.5) * lane_height());
    }
    const y_axis_frame* a = axis(role);
    if (a == nullptr) return std::nullopt;
    const value_axis& r = a->range;
    // Pixels grow downwards, hence the subtraction: in a range of 0 to 10 on a plot 200 high with
    // its foot at 300, 5 stands at 200.
    return QPointF(x_position(x), plot.bottom() - (y - r.low) / (r.high - r.low) * plot.height());
}

// Heights come first, since the plot's height decides the number of steps and which titles fit;
// then the axes, whose labels decide the widths; then the plot's width, and last the time labels,
// which need it.
chart_frame frame_chart(const chart_content& content, QRectF area, const QFont& font, chart_span shown) {
    chart_frame f;
    f.area = area;
    f.shown = shown;
    f.title = content.title;
    f.empty_text = content.empty_text;
    // An empty chart keeps the whole area as its plot, so that positions still turn into moments
    // and the mouse can move the shared span over it.
    f.plot = area;
    if (content.empty()) return f;
    const QFontMetricsF metrics(font);
    const double line = metrics.height();

    // From the top: the title, half a label's room; from the bottom: the
    // places' title, the time labels, the lanes.
    const double top = area.top() + line + 4 + line / 2;
    f.x_title = content.dated ? QString() : content.x_title;
    const double below = tick_length + line + 2 + (f.x_title.isEmpty() ? 0 : line);
    f.lanes_axis = content.lanes_axis;
    f.lane_values = content.lanes;
    const double lanes_height = static_cast<double>(content.lanes.size()) * lane_row_height(area.bottom() - below - top, content.lanes.size());
    // At least a pixel, however low the area, as position divides the plot's height among the
    // values.
    const double plot_height = std::max(1.0, area.bottom() - below - lanes_height - top);

    // A step for each 1.6 lines of text: a plot 240 high with lines of 15 allows 10. Never fewer
    // than 2.
    const int max_steps = std::max(2, static_cast<int>(plot_height / (1.6 * line)));
    for (const auto& extent : content.axes) {
        y_axis_frame a = frame_axis(extent, metrics, plot_height, max_steps);
        // Each left axis goes in front of those before it, so the last one given stands outermost;
        // on the right it is the first. The loop below relies on this, working from the edges
        // inwards.
        if (a.on_left) f.axes.insert(f.axes.begin(), std::move(a));
        else f.axes.push_back(std::move(a));
    }
    // Each axis as wide as its widest label and its title.
    double left = area.left() + edge_gap, right = area.right() - edge_gap;
    bool left_axis = false;
    for (y_axis_frame& a : f.axes) {
        const double width = tick_length + label_gap + a.label_width + title_gap + line;
        if (a.on_left) {
            left_axis = true;
            // The edge of the labels facing the plot, a tick and a gap away from it; on the right
            // side it is their left edge. The title is centred half a line in from the outer edge.
            a.labels_at = left + width - tick_length - label_gap;
            a.title_at = left + line / 2;
            left += width;
        } else {
            a.labels_at = right - width + tick_length + label_gap;
            a.title_at = right - line / 2;
            right -= width;
        }
    }
    // Room for half the first and last time labels where no axis gives it.
    if (!left_axis) left += metrics.horizontalAdvance("00:00");
    // Every axis has a width above 0, so an unmoved edge means that there is none on the right.
    if (right == area.right() - edge_gap) right -= metrics.horizontalAdvance("00:00");
    f.plot = QRectF(left, top, std::max(1.0, right - left), plot_height);
    // Directly under the plot and just as wide, so that x_position holds for markers in both.
    if (lanes_height > 0) f.lanes = QRectF(left, f.plot.bottom(), f.plot.width(), lanes_height);
    frame_time_labels(f, content, metrics);
    return f;
}

}  // namespace charts
