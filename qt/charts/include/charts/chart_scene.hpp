// SPDX-License-Identifier: GPL-3.0-or-later
// What a set of charts shows, without a widget: charts stacked on one time
// axis, their value axes and series, the span on show (zoomed, panned), each
// value axis's range (zoomed, or fitted to what is shown), the views the user
// can go back to, the selection's rings, and what the pointer marks (a
// crosshair, a box being dragged). Views paint it (chart_view); chart_set
// ties it to them.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "charts/chart_frame.hpp"
#include "charts/series.hpp"

namespace charts {

class chart_scene {
public:
    // Charts under `titles`, from the top, with `axes` (each naming its chart).
    chart_scene(std::vector<QString> titles, std::vector<axis_spec> axes);
    virtual ~chart_scene() = default;
    chart_scene(const chart_scene&) = delete;
    chart_scene& operator=(const chart_scene&) = delete;

    std::size_t chart_count() const { return contents_.size(); }
    const std::vector<axis_spec>& axes() const { return axes_; }

    // How a new list of series treats what is on show.
    enum class span_rule {
        whole,   // shows it all: the whole span, every axis's whole range; no view to go back to
        follow,  // follows the whole span while that is shown, and otherwise
                 // stays where the user zoomed or panned it (cut to the new
                 // whole span); zoomed axes stay zoomed, the views to go back to stay
    };
    // Replaces every series, in the order given (the legend's). A series
    // named as one before keeps whether it is shown, and its look while that
    // stays the same. `extent` is the span of x the series are about, at
    // least that of their points (a caller may know of moments where nothing
    // is drawn); `dated`: x is time in ms since the epoch, else a place
    // counted from 1. True when the legend changed (names or swatches).
    bool set_series(std::vector<series> all, chart_span extent, bool dated, span_rule rule);
    // Hands the series over, for a caller that changes a few of them before
    // giving them back with set_series: each keeps what was worked out for it.
    std::vector<series> take_series();
    const std::vector<series>& all_series() const { return series_; }
    // Shows or hides all_series()[index], as a legend's tick does.
    void set_visible(std::size_t index, bool visible);

    void set_rings(std::vector<ring> rings);
    const std::vector<ring>& rings() const { return rings_; }

    // The span on show in every chart, and the whole span of what is drawn.
    chart_span shown_span() const { return shown_span_; }
    chart_span whole_span() const { return whole_span_; }
    bool dated() const { return dated_; }
    // Narrows (factor < 1) or widens the span about `centre`, which stays
    // where it stands (a centre outside the span is its nearer edge, so that
    // the wheel over an axis never moves the span); never beyond the whole
    // span, nor narrower than the shortest time span or a few places.
    void zoom(double factor, double centre);
    // Moves the span by `by`, within the whole span.
    void pan(double by);
    void show_whole_span();
    // Shows `s`, moved and cut to lie within the whole span, and widened
    // about its middle to the shortest span zoom() allows.
    void show_span(chart_span s);
    // The narrowest time span zoomed to; the whole span is at least that
    // wide, so that a lone point shows that much around it. Takes effect at
    // the next set_series.
    void set_shortest_time_span(double ms) { shortest_time_span_ = ms; }

    // The value axes of the chart that `frame` lays out (as a view shows it):
    // each zoomed by `factor` (< 1 narrows) about the height `at` in pixels,
    // whose values stay where they stand.
    void zoom_y(const chart_frame& frame, double factor, double at);
    // Each moved by `pixels` (> 0: higher values come into view).
    void pan_y(const chart_frame& frame, double pixels);
    // Each showing what stood from the height `top` to `bottom`, in pixels.
    void show_y(const chart_frame& frame, double top, double bottom);
    // The range a y zoom fixed on `axis`; nothing: the axis shows all its values.
    std::optional<chart_span> zoomed_range(std::size_t axis) const { return zoomed_[axis]; }
    // While on, each value axis that no y zoom fixed holds what its shown
    // series have in the span on show, and follows the span as it moves.
    void set_fit_y(bool fit);
    bool fit_y() const { return fit_y_; }
    // The whole span and every axis's whole range (fitted while fit_y is on).
    void show_all();

    // The views the user can go back to. remember() keeps what is on show
    // before a step of `kind`; a step of the same kind as the one before
    // (the wheel's notches, a key held) is not kept again, until
    // end_steps(). back() shows the last view kept; false when there is none.
    enum class step { wheel, zoom_keys, pan_keys, y_steps, other };
    void remember(step kind);
    void end_steps() { last_step_ = step::other; }
    bool back();
    bool can_go_back() const { return !history_.empty(); }

    // What the pointer marks: a crosshair at a moment, which every chart
    // marks, and at a height (pixels) in chart `chart`, the one under the
    // mouse; and a box being dragged there (pixels).
    struct pointer_marks {
        std::size_t chart = 0;
        std::optional<double> moment;
        std::optional<double> height;
        std::optional<QRectF> box;
    };
    void set_pointer(const pointer_marks& marks);
    const pointer_marks& pointer() const { return pointer_; }
    // The moment at `x` and the value there of each line of `chart` on
    // show: "09 Jun 2026 06:15 · Pod 1 soil moisture 512 · …". A line tells
    // the value of its point nearest `x`, unless a gap lies between them, or
    // x is beyond its first or last point by more than `reach`.
    QString readout(std::size_t chart, double x, double reach) const;

    // What the upper chart says while nothing at all is drawn; the charts
    // then show no axes.
    void set_empty_text(const QString& text);
    // What a chart says when the others have series and it has none.
    void set_nothing_text(const QString& text);
    // The title under the labels of an x that is not time.
    void set_place_title(const QString& text);

    // What one chart holds, as its view lays it out.
    const chart_content& content(std::size_t chart) const { return contents_[chart]; }

    // Called with the key of the point under the mouse (or -1 when it
    // leaves), and with a clicked point's key.
    std::function<void(int)> on_hover;
    std::function<void(int)> on_click;
    // Called with the readout under the mouse, empty when it leaves the plots.
    std::function<void(const QString&)> on_readout;

protected:
    // What changed in chart `chart`.
    enum class change {
        layout,   // what it shows or its span, ranges: laid out anew
        content,  // how its series look (shown, hidden, rings): painted anew
        pointer,  // what the pointer marks only
    };
    virtual void changed(std::size_t chart, change what);

private:
    struct view {
        chart_span span;
        std::vector<std::optional<chart_span>> zoomed;
        bool fit_y;
        friend bool operator==(const view&, const view&) = default;
    };
    view current() const { return {shown_span_, zoomed_, fit_y_}; }
    void fill_contents();
    // The extents of the axes of every chart: the whole series', or those in
    // the span on show while fit_y is on; zoomed ranges.
    void fill_ranges();
    void set_whole_span(chart_span extent);
    void all_changed(change what);

    std::vector<QString> titles_;
    std::vector<axis_spec> axes_;
    std::vector<series> series_;
    // While series are handed over: whether there were none, and their legend.
    bool taken_ = false, taken_none_ = false;
    std::vector<std::pair<QString, qint64>> taken_legend_;
    std::vector<chart_content> contents_;
    std::vector<chart_span> whole_extents_;  // of each axis of contents_, in their order
    std::vector<ring> rings_;
    QString empty_text_, nothing_text_ = "Nothing to draw", place_title_;
    bool dated_ = false;
    chart_span whole_span_{0, 1}, shown_span_{0, 1};
    double shortest_time_span_ = 10 * 60'000.0;
    std::vector<std::optional<chart_span>> zoomed_;  // of each axis
    bool fit_y_ = false;
    std::vector<view> history_;
    step last_step_ = step::other;
    pointer_marks pointer_;
};

}  // namespace charts
