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

void history_charts::take_points(charted_points points) {
    const double scale = qGuiApp->devicePixelRatio();
    // A series keeps whether it is shown, and its look while that stays the same.
    std::vector<drawn_series> before = std::move(series_);
    series_.clear();
    series_.reserve(points.series.size());
    for (series_points& s : points.series) {
        drawn_series d;
        d.quantity = s.quantity;
        d.unit = s.unit;
        d.dense = is_dense(s);
        const auto old = std::find_if(before.begin(), before.end(), [&](const drawn_series& b) {
            return b.quantity == s.quantity && b.unit == s.unit;
        });
        const bool marked = !is_line(s.quantity->form) || shows_markers(s);
        if (old != before.end() && old->dense == d.dense && old->look.every_point_marked == marked) {
            d.name = std::move(old->name);
            d.look = std::move(old->look);
            d.swatch = std::move(old->swatch);
        } else {
            d.name = QString::fromStdString(series_name(s));
            d.look = look_of_series(s, scale);
            d.swatch = swatch_of(d.look, *s.quantity, s.unit, scale);
        }
        if (old != before.end()) d.visible = old->visible;
        d.points = std::move(s.group.points);
        d.gaps = std::move(s.group.gaps);
        series_.push_back(std::move(d));
    }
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
    fill_contents();
    show_span(whole_span_);
}

bool history_charts::update(const history_on_show& shown, const std::vector<int>& rows) {
    const span before = shown_span_;
    const bool following = shown_span_ == whole_span_ || series_.empty();
    shown_ = &shown;
    dated_ = shown.dated;
    rings_.clear();  // its record's number may have changed
    std::vector<std::pair<QString, qint64>> legend_before;
    for (const drawn_series& d : series_) legend_before.emplace_back(d.name, d.swatch.cacheKey());
    charted_points points = chart_points_of(shown.records, rows, shown.missing);
    set_whole_span(points);
    take_points(std::move(points));
    fill_contents();
    show_span(following ? whole_span_ : before);
    std::vector<std::pair<QString, qint64>> legend_after;
    for (const drawn_series& d : series_) legend_after.emplace_back(d.name, d.swatch.cacheKey());
    return legend_after != legend_before;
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
