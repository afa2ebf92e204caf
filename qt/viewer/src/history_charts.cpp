// SPDX-License-Identifier: GPL-3.0-or-later
// The two charts: what they hold, the span they show, the selection's rings.
#include "viewer/history_charts.hpp"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>

#include "chart_interaction.hpp"
#include "chart_painting.hpp"
#include "viewer/chart_view.hpp"

namespace viewer {

namespace {

// Zoom and pan need at least this span of records.
constexpr double shortest_record_span = 4;

const char* const chart_titles[] = {"Air, per slave", "Soil and water, per pod"};

}  // namespace

history_charts::history_charts(chart_view* air_view, chart_view* soil_view)
    : views_{air_view, soil_view}, interaction_(std::make_unique<chart_interaction>(*this)) {
    for (chart_id id : {chart_id::air, chart_id::soil}) {
        view(id)->show_chart(this, id);
        view(id)->installEventFilter(interaction_.get());
    }
    fill_contents();
}

history_charts::~history_charts() {
    for (chart_id id : {chart_id::air, chart_id::soil}) {
        view(id)->removeEventFilter(interaction_.get());
        view(id)->show_chart(nullptr, id);
    }
}

namespace {

// The place of a series in the charts' order: that of the table of charted
// quantities, then of the units.
std::pair<std::ptrdiff_t, int> order_of(const charted_quantity* quantity, int unit) {
    return {quantity - charted_quantities.data(), unit};
}

// Gives `drawn` the look its points call for, keeping the one it has while
// that stays the same (its markers, its density).
void refresh_look(drawn_series& drawn) {
    const bool dense = is_dense(*drawn.quantity, drawn.points.size());
    const bool marked = shows_markers(*drawn.quantity, drawn.points.size());
    if (!drawn.swatch.isNull() && drawn.dense == dense && drawn.look.every_point_marked == marked) return;
    const double scale = qGuiApp->devicePixelRatio();
    drawn.dense = dense;
    drawn.look = look_of_series(*drawn.quantity, drawn.unit, drawn.points.size(), scale);
    drawn.swatch = swatch_of(drawn.look, *drawn.quantity, drawn.unit, scale);
}

}  // namespace

void history_charts::take_points(charted_points points) {
    // A series keeps whether it is shown, and its look while that stays the same.
    std::vector<drawn_series> before = std::move(series_);
    series_.clear();
    series_.reserve(points.series.size());
    for (series_points& s : points.series) {
        const auto old = std::find_if(before.begin(), before.end(), [&](const drawn_series& b) {
            return b.quantity == s.quantity && b.unit == s.unit;
        });
        drawn_series d;
        if (old != before.end()) d = std::move(*old);
        d.quantity = s.quantity;
        d.unit = s.unit;
        if (d.name.isEmpty()) d.name = QString::fromStdString(series_name(s));
        d.points = std::move(s.group.points);
        d.gaps = std::move(s.group.gaps);
        refresh_look(d);
        series_.push_back(std::move(d));
    }
}

bool history_charts::slide(const history_on_show& shown, std::size_t dropped) {
    // Records gained that run forward in time from those kept; otherwise (a
    // clock set back) all is taken anew.
    const auto by_x = [](const viewer_record& a, const viewer_record& b) { return a.x < b.x; };
    const bool forward = every_record_ && dropped <= records_taken_ && shown.records.size() >= records_taken_ - dropped &&
                         std::is_sorted(shown.records.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(records_taken_ - dropped, 1) - 1),
                                        shown.records.end(), by_x);
    if (!forward || !in_time_order_ || shown_ == nullptr || shown.dated != dated_) {
        std::vector<int> rows(shown.records.size());
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
        return update(shown, rows);
    }
    const span before = shown_span_;
    const bool following = shown_span_ == whole_span_ || series_.empty();
    const auto legend_before = legend_keys();
    shown_ = &shown;
    rings_.clear();  // its record's number may have changed
    // What was let go, and the others' records renumbered.
    for (drawn_series& d : series_) {
        std::erase_if(d.points, [dropped](const chart_point& p) { return static_cast<std::size_t>(p.record) < dropped; });
        for (chart_point& p : d.points) p.record -= static_cast<int>(dropped);
    }
    // The new records' points, after the others of their series.
    std::vector<int> rows;
    for (std::size_t i = records_taken_ - dropped; i < shown.records.size(); ++i) rows.push_back(static_cast<int>(i));
    for (series_points& s : chart_points_of(shown.records, rows).series) {
        auto at = std::find_if(series_.begin(), series_.end(), [&](const drawn_series& d) { return d.quantity == s.quantity && d.unit == s.unit; });
        if (at == series_.end()) {
            at = std::find_if(series_.begin(), series_.end(), [&](const drawn_series& d) { return order_of(d.quantity, d.unit) > order_of(s.quantity, s.unit); });
            drawn_series d;
            d.quantity = s.quantity;
            d.unit = s.unit;
            d.name = QString::fromStdString(series_name(s));
            at = series_.insert(at, std::move(d));
        }
        at->points.insert(at->points.end(), s.group.points.begin(), s.group.points.end());
    }
    std::erase_if(series_, [](const drawn_series& d) { return d.points.empty(); });
    // Each line's gaps and the span, from what is kept now.
    charted_points span_of;
    for (drawn_series& d : series_) {
        refresh_look(d);
        d.gaps.clear();
        for (const missing_reading& m : shown.missing) {
            if (breaks_line(*d.quantity, d.unit, m)) d.gaps.push_back(m.x);
        }
        std::sort(d.gaps.begin(), d.gaps.end());
    }
    // The kept records run forward in time: the first and last charted ones span them.
    const auto charted = [](const viewer_record& r) {
        return std::any_of(charted_quantities.begin(), charted_quantities.end(), [&](const charted_quantity& q) { return q.event == r.event(); });
    };
    const auto first = std::find_if(shown.records.begin(), shown.records.end(), charted);
    const auto last = std::find_if(shown.records.rbegin(), shown.records.rend(), charted);
    if (first != shown.records.end()) span_of.x_min = first->x, span_of.x_max = last->x;
    for (const missing_reading& m : shown.missing) span_of.x_min = std::min(span_of.x_min, m.x), span_of.x_max = std::max(span_of.x_max, m.x);
    records_taken_ = shown.records.size();
    set_whole_span(span_of);
    fill_contents();
    show_span(following ? whole_span_ : before);
    return legend_keys() != legend_before;
}

std::vector<std::pair<QString, qint64>> history_charts::legend_keys() const {
    std::vector<std::pair<QString, qint64>> keys;
    for (const drawn_series& d : series_) keys.emplace_back(d.name, d.swatch.cacheKey());
    return keys;
}

void history_charts::fill_contents() {
    const bool nothing = series_.empty();
    for (chart_id id : {chart_id::air, chart_id::soil}) {
        chart_content& c = contents_[static_cast<std::size_t>(id)];
        c = {};
        c.dated = dated_;
        c.finest_time_step = static_cast<long long>(shortest_time_span_ / 10);
        if (nothing) {
            // The hint alone, above: no axes of nothing.
            if (id == chart_id::air) c.empty_text = empty_text_;
            continue;
        }
        c.title = chart_titles[static_cast<std::size_t>(id)];
        c.empty_text = "Nothing to draw among the records shown";
        for (const drawn_series& d : series_) {
            if (d.chart() != id || d.points.empty() || d.quantity->axis == chart_axis::events) continue;
            const auto [low, high] = std::minmax_element(d.points.begin(), d.points.end(),
                                                         [](const chart_point& a, const chart_point& b) { return a.y < b.y; });
            const auto at = std::find_if(c.axes.begin(), c.axes.end(), [&](const auto& e) { return e.axis == d.quantity->axis; });
            if (at == c.axes.end()) {
                c.axes.push_back({d.quantity->axis, static_cast<double>(low->y), static_cast<double>(high->y)});
            } else {
                at->low = std::min(at->low, static_cast<double>(low->y));
                at->high = std::max(at->high, static_cast<double>(high->y));
            }
        }
        std::sort(c.axes.begin(), c.axes.end(), [](const auto& a, const auto& b) { return a.axis < b.axis; });
        if (id == chart_id::soil) c.lanes = lanes_of(series_);
    }
}

void history_charts::draw(const history_on_show& shown, const std::vector<int>& rows) {
    shown_ = &shown;
    dated_ = shown.dated;
    rings_.clear();
    series_.clear();
    charted_points points = chart_points_of(shown.records, rows, shown.missing);
    set_whole_span(points);
    take_points(std::move(points));
    took(shown, rows);
    fill_contents();
    show_span(whole_span_);
}

bool history_charts::update(const history_on_show& shown, const std::vector<int>& rows) {
    const span before = shown_span_;
    const bool following = shown_span_ == whole_span_ || series_.empty();
    shown_ = &shown;
    dated_ = shown.dated;
    rings_.clear();  // its record's number may have changed
    const auto legend_before = legend_keys();
    charted_points points = chart_points_of(shown.records, rows, shown.missing);
    set_whole_span(points);
    take_points(std::move(points));
    took(shown, rows);
    fill_contents();
    show_span(following ? whole_span_ : before);
    return legend_keys() != legend_before;
}

void history_charts::took(const history_on_show& shown, const std::vector<int>& rows) {
    records_taken_ = shown.records.size();
    every_record_ = rows.size() == shown.records.size();
    for (std::size_t i = 0; every_record_ && i < rows.size(); ++i) every_record_ = rows[i] == static_cast<int>(i);
    in_time_order_ = std::is_sorted(shown.records.begin(), shown.records.end(), [](const viewer_record& a, const viewer_record& b) { return a.x < b.x; });
}

void history_charts::set_whole_span(const charted_points& points) {
    // One span for both charts, so that a moment stands at the same place in
    // each; a little wider than the points, so that no marker is cut at its edge.
    if (points.x_min <= points.x_max) {
        const double width = points.x_max - points.x_min;
        const double margin = dated_ ? std::max(width * 0.02, (shortest_time_span_ - width) / 2) : std::max(width * 0.02, 0.5);
        whole_span_ = {points.x_min - margin, points.x_max + margin};
    } else {
        whole_span_ = dated_ ? span{0, 86'400'000} : span{0, 1};
    }
}

void history_charts::set_visible(std::size_t index, bool visible) {
    if (index >= series_.size() || series_[index].visible == visible) return;
    series_[index].visible = visible;
    view(series_[index].chart())->update();
}

void history_charts::set_empty_text(const QString& text) {
    empty_text_ = text;
    fill_contents();
    views_changed();
}

void history_charts::highlight(int record) {
    rings_.clear();
    if (record >= 0 && shown_ != nullptr && static_cast<std::size_t>(record) < shown_->records.size()) {
        const viewer_record& r = shown_->records[static_cast<std::size_t>(record)];
        const ardfunc::history_entry e = r.entry();
        for (const charted_quantity& quantity : charted_quantities) {
            if (quantity.event != e.event) continue;
            const double y = quantity.value(e);
            if (std::isfinite(y)) rings_.push_back({quantity.axis, r.x, static_cast<double>(static_cast<float>(y))});
        }
    }
    for (chart_id id : {chart_id::air, chart_id::soil}) view(id)->update();
}

void history_charts::zoom(double factor, double centre) {
    const double shortest = dated_ ? shortest_time_span_ : shortest_record_span;
    const double whole = whole_span_.high - whole_span_.low;
    const double width = std::clamp((shown_span_.high - shown_span_.low) * factor, std::min(shortest, whole), whole);
    centre = std::clamp(centre, shown_span_.low, shown_span_.high);
    const double share = shown_span_.high > shown_span_.low ? (centre - shown_span_.low) / (shown_span_.high - shown_span_.low) : 0.5;
    const double low = centre - share * width;
    show_span({low, low + width});
}

void history_charts::pan(double by) { show_span({shown_span_.low + by, shown_span_.high + by}); }

void history_charts::show_whole_span() { show_span(whole_span_); }

void history_charts::show_span(span s) {
    // Kept inside the whole span, at its width; as wide, it is the whole span.
    const double width = std::min(s.high - s.low, whole_span_.high - whole_span_.low);
    s.low = std::clamp(s.low, whole_span_.low, whole_span_.high - width);
    s.high = s.low + width;
    shown_span_ = width < whole_span_.high - whole_span_.low ? s : whole_span_;
    views_changed();
}

void history_charts::views_changed() {
    for (chart_id id : {chart_id::air, chart_id::soil}) view(id)->changed();
}

}  // namespace viewer
