// SPDX-License-Identifier: GPL-3.0-or-later
// What a set of charts shows: its series, the span on show, the rings.
#include "charts/chart_scene.hpp"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <utility>

#include "charts/date_text.hpp"
#include "series_look.hpp"

namespace charts {

namespace {

// Zoom and pan need at least this span of places.
constexpr double shortest_place_span = 4;
// The views kept to go back to, at most.
constexpr std::size_t views_kept = 100;

// Gives `s` what its points call for: the extremes of a dense line's
// blocks, and its look, keeping the one it has while that stays the same
// (its style, its markers, its density).
void fit_to_points(series& s, const series_style& look_style) {
    // Density and marking follow from the style and the number of points, so both are worked out
    // again for the points now held.
    const bool dense = is_dense(s.style, s.points.size());
    // Built again on each call, even when the look below is kept, since other points may call for
    // the same look. A line that is not dense gets an empty list, so no extremes of earlier points
    // linger.
    s.extremes = dense ? block_extremes(s.points) : std::vector<chart_point>{};
    const bool marked = shows_markers(s.style, s.points.size());
    // The old look stays only if there is a swatch and the style, the density and the marking all
    // agree. `s.dense` still holds the density that look was made for, so it must not be set
    // before this test. A kept swatch keeps its cache key, and so the legend counts as unchanged.
    if (!s.swatch.isNull() && look_style == s.style && s.dense == dense && s.look.every_point_marked == marked) return;
    const double scale = qGuiApp->devicePixelRatio();
    s.dense = dense;
    s.look = look_of_series(s.style, s.points.size(), scale);
    s.swatch = swatch_of(s.look, s.style, scale);
}

// The lanes that the series of `lanes_axis` put a marker in, lowest first.
std::vector<double> lanes_of(const std::vector<series>& all, std::size_t lanes_axis) {
    // Hidden series count too, so the lanes do not move when a series is switched on or off.
    std::vector<double> lanes;
    for (const series& drawn : all) {
        if (drawn.axis != lanes_axis) continue;
        for (const chart_point& p : drawn.points) lanes.push_back(p.y);
    }
    // std::unique drops only equal neighbours, so the sort has to come first: markers at 2, 1 and
    // 2 give the lanes 1 and 2.
    std::sort(lanes.begin(), lanes.end());
    lanes.erase(std::unique(lanes.begin(), lanes.end()), lanes.end());
    return lanes;
}

// The order counts as well as the names and swatches: the same series in another order make
// another legend.
std::vector<std::pair<QString, qint64>> legend_keys(const std::vector<series>& all) {
    // A swatch made anew has a new key, though it may look the same.
    std::vector<std::pair<QString, qint64>> keys;
    for (const series& s : all) keys.emplace_back(s.name, s.swatch.cacheKey());
    return keys;
}

}  // namespace

// The sizes are read from the members, as the parameters have been moved from by then. This needs
// `titles_` and `axes_` declared before `contents_` and `zoomed_`, since members are initialised
// in the order of their declaration.
chart_scene::chart_scene(std::vector<QString> titles, std::vector<axis_spec> axes)
    : titles_(std::move(titles)), axes_(std::move(axes)), contents_(titles_.size()), zoomed_(axes_.size()) {
    // This fills the contents without calling changed(), which matters here: in a constructor a
    // derived class's override would not be reached.
    fill_contents();
}

// Puts `all` in place of the series before and returns whether the legend differs. What depends on
// the old state is read first, then looks are carried over, then the spans and contents are worked
// out from the new series.
bool chart_scene::set_series(std::vector<series> all, chart_span extent, bool dated, span_rule rule) {
    const chart_span before = shown_span_;
    // Series handed over by take_series are still those before.
    const bool none_before = taken_ ? taken_none_ : series_.empty();
    // Judged before set_whole_span() moves `whole_span_`. If the whole of 0 to 100 was on show and
    // the data now reach 120, the view grows with them; if 40 to 60 was on show, it stays there.
    const bool following = rule == span_rule::follow && (shown_span_ == whole_span_ || none_before);
    // After take_series() `series_` is empty, so the legend noted at that time is what to compare
    // with.
    const auto legend_before = taken_ ? std::move(taken_legend_) : legend_keys(series_);
    taken_ = false;
    for (series& s : all) {
        series_style look_style = s.style;
        // Handed over by take_series, it has its look; else the one of its name before, if any.
        if (s.swatch.isNull()) {
            // The first series of that name is the match. Its look can be moved out, as the old
            // series are replaced as a whole below.
            const auto old = std::find_if(series_.begin(), series_.end(), [&](const series& b) { return b.name == s.name; });
            if (old != series_.end()) {
                s.visible = old->visible;
                s.look = std::move(old->look);
                s.swatch = std::move(old->swatch);
                s.dense = old->dense;
                // The old look was made for the old style. Passing that on lets fit_to_points()
                // see a change of style and make a new look, though a swatch is there.
                look_style = old->style;
            }
        }
        fit_to_points(s, look_style);
    }
    series_ = std::move(all);
    dated_ = dated;
    // Reads `series_` and `dated_`, so both must be set by now.
    set_whole_span(extent);
    // A fresh start: y zooms go, and with the history empty back() finds nothing to return to.
    if (rule == span_rule::whole) {
        std::fill(zoomed_.begin(), zoomed_.end(), std::nullopt);
        history_.clear();
        last_step_ = step::other;
    }
    // Comes before show_span(), whose layout change tells the views to look at the contents. The
    // ranges filled here still use the old span on show; show_span() fills them again for the new
    // one.
    fill_contents();
    show_span(rule == span_rule::whole || following ? whole_span_ : before);
    return legend_keys(series_) != legend_before;
}

// Hands the series out without copying, to be given back through set_series() with their looks.
// Until then `contents_` still describes them. A second call in between would note an empty scene
// as the one before, and the comparison of legends would go by that.
std::vector<series> chart_scene::take_series() {
    taken_ = true;
    taken_none_ = series_.empty();
    taken_legend_ = legend_keys(series_);
    std::vector<series> out = std::move(series_);
    series_.clear();
    return out;
}

// Builds each chart's content from nothing, so whatever feeds it (the series, the texts, whether x
// is a date) needs a call here after it changes.
void chart_scene::fill_contents() {
    const bool nothing = series_.empty();
    for (std::size_t id = 0; id < contents_.size(); ++id) {
        chart_content& c = contents_[id];
        c = {};
        c.dated = dated_;
        c.finest_time_step = static_cast<long long>(shortest_time_span_ / 10);
        c.x_title = dated_ ? QString() : place_title_;
        if (nothing) {
            // The hint alone, above: no axes of nothing.
            if (id == 0) c.empty_text = empty_text_;
            continue;
        }
        c.title = titles_[id];
        c.empty_text = nothing_text_;
        // The lanes axis has to be known before the series are gone through, since its series get
        // lanes and no value axis. Should a chart have several such axes, the last one counts.
        for (std::size_t a = 0; a < axes_.size(); ++a) {
            if (axes_[a].chart == id && axes_[a].kind == axis_spec::lanes) c.lanes_axis = a;
        }
        for (const series& s : series_) {
            // While `lanes_axis` is unset it equals no index, and so leaves no series out.
            if (s.chart != id || s.points.empty() || s.axis == c.lanes_axis) continue;
            const auto [low, high] = std::minmax_element(s.points.begin(), s.points.end(),
                                                         [](const chart_point& a, const chart_point& b) { return a.y < b.y; });
            const auto at = std::find_if(c.axes.begin(), c.axes.end(), [&](const auto& e) { return e.axis == s.axis; });
            if (at == c.axes.end()) {
                // The first series on an axis sets its extent and later ones widen it: values from
                // 2 to 5 and from 1 to 4 give 1 to 5. Hidden series count here.
                c.axes.push_back({s.axis, axes_[s.axis], static_cast<double>(low->y), static_cast<double>(high->y)});
            } else {
                at->low = std::min(at->low, static_cast<double>(low->y));
                at->high = std::max(at->high, static_cast<double>(high->y));
            }
        }
        // In order of their index, the axes do not depend on the order in which the series came.
        std::sort(c.axes.begin(), c.axes.end(), [](const auto& a, const auto& b) { return a.axis < b.axis; });
        if (c.lanes_axis) c.lanes = lanes_of(series_, *c.lanes_axis);
    }
    // A flat list, chart by chart and axis by axis. It keeps the extents of all points, as
    // fill_ranges() writes fitted ones over `low` and `high`.
    whole_extents_.clear();
    for (const chart_content& c : contents_) {
        for (const auto& e : c.axes) whole_extents_.push_back({e.low, e.high});
    }
    fill_ranges();
}

// Sets each axis back to its whole extent and then narrows it if values are fitted, so it can be
// called again and again. It walks the charts and axes in the order in which fill_contents()
// filled `whole_extents_`; the two loops must stay alike.
void chart_scene::fill_ranges() {
    std::size_t whole = 0;
    for (chart_content& c : contents_) {
        for (auto& e : c.axes) {
            e.low = whole_extents_[whole].low;
            e.high = whole_extents_[whole].high;
            ++whole;
            e.zoomed = zoomed_[e.axis];
            // A range fixed by a y zoom goes before fitting.
            if (!fit_y_ || e.zoomed) continue;
            // What the series on show hold in the span on show; a dense
            // line's block extremes stand for its points.
            double low = INFINITY, high = -INFINITY;
            for (const series& s : series_) {
                if (s.axis != e.axis || !s.visible) continue;
                const auto& points = s.dense ? s.extremes : s.points;
                const auto by_x = [](const chart_point& p, double x) { return p.x < x; };
                // The points must be sorted by x for both searches. Points exactly at either end
                // of the span count as on show.
                const auto first = std::lower_bound(points.begin(), points.end(), shown_span_.low, by_x);
                const auto end = std::upper_bound(first, points.end(), shown_span_.high, [](double x, const chart_point& p) { return x < p.x; });
                for (auto p = first; p != end; ++p) {
                    low = std::min(low, static_cast<double>(p->y));
                    high = std::max(high, static_cast<double>(p->y));
                }
            }
            // With no point found, `low` is still above `high`, and the axis keeps its whole
            // extent.
            if (low <= high) e.low = low, e.high = high;
        }
    }
}

void chart_scene::set_whole_span(chart_span extent) {
    // One span for every chart, so that a moment stands at the same place in
    // each; a little wider than the points, so that no marker is cut at its edge.
    for (const series& s : series_) {
        // Only the first and last point are read, which relies on points sorted by x. An `extent`
        // with low above high is allowed and takes its ends from the points.
        if (s.points.empty()) continue;
        extent.low = std::min(extent.low, s.points.front().x);
        extent.high = std::max(extent.high, s.points.back().x);
    }
    if (extent.low <= extent.high) {
        const double width = extent.high - extent.low;
        // Without dates, 0 to 100 becomes -2 to 102, and a lone point at 7 gets 6.5 to 7.5. With
        // dates, a width under the shortest time span is padded on both sides by half of what it
        // lacks.
        const double margin = dated_ ? std::max(width * 0.02, (shortest_time_span_ - width) / 2) : std::max(width * 0.02, 0.5);
        whole_span_ = {extent.low - margin, extent.high + margin};
    } else {
        // Neither an extent nor a point is given; the span still needs a width above zero, as
        // positions are worked out by dividing by it.
        whole_span_ = dated_ ? chart_span{0, 86'400'000} : chart_span{0, 1};
    }
}

void chart_scene::set_visible(std::size_t index, bool visible) {
    if (index >= series_.size() || series_[index].visible == visible) return;
    series_[index].visible = visible;
    // Fitting looks at visible series only, so the axis ranges may move and the layout with them.
    // Otherwise the axes stay and a change of content is enough.
    if (fit_y_) {
        // What is fitted is what is shown.
        fill_ranges();
        changed(series_[index].chart, change::layout);
        return;
    }
    changed(series_[index].chart, change::content);
}

void chart_scene::set_rings(std::vector<ring> rings) {
    rings_ = std::move(rings);
    all_changed(change::content);
}

void chart_scene::set_empty_text(const QString& text) {
    empty_text_ = text;
    // The text is copied into the contents, so they are filled again; the same holds for the two
    // setters below.
    fill_contents();
    all_changed(change::layout);
}

void chart_scene::set_nothing_text(const QString& text) {
    nothing_text_ = text;
    fill_contents();
    all_changed(change::layout);
}

void chart_scene::set_place_title(const QString& text) {
    place_title_ = text;
    fill_contents();
    all_changed(change::layout);
}

// A factor below 1 zooms in, and `centre` keeps its share of the width. With 0 to 100 on show, a
// factor of 0.5 about 25 gives a width of 50 and a share of 0.25, hence 12.5 to 62.5.
void chart_scene::zoom(double factor, double centre) {
    const double shortest = dated_ ? shortest_time_span_ : shortest_place_span;
    const double whole = whole_span_.high - whole_span_.low;
    // The lower bound is capped at the whole width, because std::clamp is undefined when its
    // bounds are the wrong way round.
    const double width = std::clamp((shown_span_.high - shown_span_.low) * factor, std::min(shortest, whole), whole);
    centre = std::clamp(centre, shown_span_.low, shown_span_.high);
    const double share = shown_span_.high > shown_span_.low ? (centre - shown_span_.low) / (shown_span_.high - shown_span_.low) : 0.5;
    const double low = centre - share * width;
    show_span({low, low + width});
}

void chart_scene::pan(double by) { show_span({shown_span_.low + by, shown_span_.high + by}); }

void chart_scene::show_whole_span() { show_span(whole_span_); }

void chart_scene::show_span(chart_span s) {
    // Kept inside the whole span, at its width; as wide, it is the whole span.
    const double whole = whole_span_.high - whole_span_.low;
    const double shortest = std::min(dated_ ? shortest_time_span_ : shortest_place_span, whole);
    // Widened about its middle: without dates, 10 to 12 becomes 9 to 13.
    if (s.high - s.low < shortest) {
        const double middle = (s.low + s.high) / 2;
        s = {middle - shortest / 2, middle + shortest / 2};
    }
    const double width = std::min(s.high - s.low, whole);
    // Moved rather than cut: in a whole span of 0 to 100, asking for 90 to 130 shows 60 to 100.
    // This is also what stops pan() at the ends.
    s.low = std::clamp(s.low, whole_span_.low, whole_span_.high - width);
    s.high = s.low + width;
    // The very values of `whole_span_` are taken, not sums that may be off by rounding, since
    // set_series() tests the two spans for equality.
    shown_span_ = width < whole_span_.high - whole_span_.low ? s : whole_span_;
    // Fitted ranges depend on the span on show, so they come after it and before the views are
    // told.
    fill_ranges();
    all_changed(change::layout);
}

namespace {

// The value at the height `at` of a plot that shows `range`.
double value_at(const chart_frame& f, const value_axis& range, double at) {
    // Pixels count downwards, hence the distance from the bottom. With the bottom at 200, a height
    // of 100 and a range of 0 to 10, a height of 150 reads as 5.
    return range.low + (f.plot.bottom() - at) / f.plot.height() * (range.high - range.low);
}

}  // namespace

void chart_scene::zoom_y(const chart_frame& f, double factor, double at) {
    if (f.plot.height() <= 1) return;
    for (const y_axis_frame& a : f.axes) {
        const value_axis& r = a.range;
        const double v = value_at(f, r, at);
        // The value under `at` keeps its height: 0 to 10 with a factor of 0.5 about 4 becomes 2 to
        // 7.
        const chart_span zoomed{v - (v - r.low) * factor, v + (r.high - v) * factor};
        // No narrower than a float's readings tell apart.
        if (zoomed.high - zoomed.low < 1e-5 * std::max(1.0, std::abs(v))) return;
        zoomed_[a.axis] = zoomed;
    }
    fill_ranges();
    all_changed(change::layout);
}

void chart_scene::pan_y(const chart_frame& f, double pixels) {
    if (f.plot.height() <= 1) return;
    for (const y_axis_frame& a : f.axes) {
        // The same pixels move each axis by its own scale: 20 pixels of a plot 100 high turn 0 to
        // 10 into 2 to 12.
        const double by = pixels / f.plot.height() * (a.range.high - a.range.low);
        zoomed_[a.axis] = chart_span{a.range.low + by, a.range.high + by};
    }
    fill_ranges();
    all_changed(change::layout);
}

void chart_scene::show_y(const chart_frame& f, double top, double bottom) {
    // `top` and `bottom` are pixel heights, so the top is the smaller number. Written as a
    // negation, the test turns NaN away too.
    if (f.plot.height() <= 1 || !(top < bottom)) return;
    for (const y_axis_frame& a : f.axes) zoomed_[a.axis] = chart_span{value_at(f, a.range, bottom), value_at(f, a.range, top)};
    fill_ranges();
    all_changed(change::layout);
}

void chart_scene::set_fit_y(bool fit) {
    if (fit == fit_y_) return;
    fit_y_ = fit;
    // Fitted, every axis: what a y zoom fixed goes.
    if (fit) std::fill(zoomed_.begin(), zoomed_.end(), std::nullopt);
    // With fitting switched off, the axes go back to their whole extents here.
    fill_ranges();
    all_changed(change::layout);
}

void chart_scene::show_all() {
    std::fill(zoomed_.begin(), zoomed_.end(), std::nullopt);
    // Whether values are fitted is left as it is. show_span() fills the ranges and tells the
    // views, so the y zooms must be cleared before it.
    show_span(whole_span_);
}

// To be called before a change, as it stores the view as it is now. Steps of one kind in a row,
// other than `other`, are stored once: five zooms by key are undone by a single back().
void chart_scene::remember(step kind) {
    if (kind != step::other && kind == last_step_) return;
    last_step_ = kind;
    const view now = current();
    if (!history_.empty() && history_.back() == now) return;
    // When the list is full, the oldest view makes room.
    if (history_.size() == views_kept) history_.erase(history_.begin());
    history_.push_back(now);
}

bool chart_scene::back() {
    // A zoom after going back is thereby a new step, even if it is of the same kind as the last
    // one.
    last_step_ = step::other;
    if (history_.empty()) return false;
    // A copy, since pop_back() destroys the stored view.
    const view before = history_.back();
    history_.pop_back();
    zoomed_ = before.zoomed;
    fit_y_ = before.fit_y;
    // Comes last: it fills the ranges from the two members just restored and then tells the views,
    // which by then see the shortened history.
    show_span(before.span);
    return true;
}

void chart_scene::set_pointer(const pointer_marks& marks) {
    // Nothing is repainted while the marks stay the same.
    if (marks.chart == pointer_.chart && marks.moment == pointer_.moment && marks.height == pointer_.height && marks.box == pointer_.box) return;
    pointer_ = marks;
    // Every chart is told, because the moment is marked in each, not just in the one under the
    // mouse.
    all_changed(change::pointer);
}

QString chart_scene::readout(std::size_t chart, double x, double reach) const {
    QString text;
    if (!dated_) {
        text = QString("#%1").arg(std::llround(x));
    } else if (shortest_time_span_ < 10 * 60'000.0) {
        // Readings seconds apart: to the second.
        text = date_text(x, date_form::day) + ' ' + date_text(x, date_form::time_with_seconds);
    } else {
        text = date_text(x);
    }
    for (const series& s : series_) {
        if (s.chart != chart || !s.visible || !is_line(s.style) || s.points.empty()) continue;
        const auto by_x = [](const chart_point& p, double at) { return p.x < at; };
        const auto after = std::lower_bound(s.points.begin(), s.points.end(), x, by_x);
        // The nearer of the points on either side, with no gap between it and x.
        const chart_point* nearest = nullptr;
        if (after != s.points.end()) nearest = &*after;
        // An equal distance goes to the earlier point: with points at 10 and 20, 15 reads the one
        // at 10 and 16 the one at 20.
        if (after != s.points.begin() && (nearest == nullptr || x - (after - 1)->x <= nearest->x - x)) nearest = &*(after - 1);
        // `reach` limits only what lies outside the series' ends. Between two points the nearer
        // one counts however far it is, unless a gap parts them.
        const bool beyond_an_end = after == s.points.begin() || after == s.points.end();
        if (nearest == nullptr || (beyond_an_end && std::abs(nearest->x - x) > reach)) continue;
        const double from = std::min(x, nearest->x), to = std::max(x, nearest->x);
        // The gaps must be sorted. Only one strictly between x and the point counts: from 10 to
        // 14, a gap at 12 leaves the series out and one at 14 does not.
        const auto gap = std::upper_bound(s.gaps.begin(), s.gaps.end(), from);
        if (gap != s.gaps.end() && *gap < to) continue;
        // Both texts go in with one call of arg(), so a series name that holds "%2" is not filled
        // in again.
        text += QString(" · %1 %2").arg(s.name, QString::number(static_cast<double>(nearest->y), 'g', 7));
    }
    return text;
}

// Does nothing by itself: a scene without views has nothing to repaint.
void chart_scene::changed(std::size_t, change) {}

void chart_scene::all_changed(change what) {
    for (std::size_t id = 0; id < contents_.size(); ++id) changed(id, what);
}

}  // namespace charts
