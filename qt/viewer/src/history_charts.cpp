// SPDX-License-Identifier: GPL-3.0-or-later
// The history's charts: the records on show as the chart library's series.
#include "viewer/history_charts.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace viewer {

namespace {

// Turns history records into styled series for the two charts in set_. A full load goes through
// take(), which has chart_points_of gather the points and series_of dress them; slide() instead
// edits the series already held when old records leave and new ones arrive. Both keep identities_
// parallel to the series, so that entry k tells the quantity and unit of series k. highlight()
// reads the records last handed over through shown_, a borrowed pointer, so they must stay alive
// until replaced.
const QString chart_titles[] = {"Air, per slave", "Soil and water, per pod"};

QColor colour_of(rgb c) { return QColor(c.red, c.green, c.blue); }

// A slave's air lines are told by their style; soil lines keep one colour per pod.
const QColor pod_colours[] = {QColor(46, 139, 87), QColor(230, 120, 20), QColor(20, 160, 180), QColor(140, 80, 180),
                              QColor(120, 90, 60), QColor(190, 60, 140), QColor(100, 110, 120), QColor(170, 170, 30)};
const Qt::PenStyle slave_styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};

// Colours repeat after eight pods: pod 8 gets that of pod 0.
QColor pod_colour(int pod) { return pod_colours[static_cast<std::size_t>(pod) % std::size(pod_colours)]; }
// Each further slave a little lighter, so that dense lines stay apart too.
QColor slave_colour(QColor colour, int slave) { return colour.lighter(100 + 25 * (slave % 4)); }
// Styles repeat every five slaves and lightness every four, so the pair repeats only after twenty:
// slave 5 is solid like slave 0, but lighter (125 against 100).
Qt::PenStyle slave_style(int slave) { return slave_styles[static_cast<std::size_t>(slave) % std::size(slave_styles)]; }

// The place of a series in the charts' order: that of the table of charted
// quantities, then of the units.
std::pair<std::ptrdiff_t, int> order_of(const charted_quantity* quantity, int unit) {
    // The subtraction needs `quantity` to point into charted_quantities itself, not at a copy.
    // Soil moisture of pod 3 gives {3, 3}, ahead of soil temperature of pod 0 at {4, 0}.
    return {quantity - charted_quantities.data(), unit};
}

charts::chart_span extent_of(const charted_points& points) { return {points.x_min, points.x_max}; }

}  // namespace

std::vector<charts::axis_spec> history_axes() {
    std::vector<charts::axis_spec> axes;
    // Kept in chart_axis order, because series and rings name their axis by index_of(axis).
    for (const chart_axis axis : {chart_axis::air_temperature, chart_axis::humidity, chart_axis::light, chart_axis::soil_temperature,
                                  chart_axis::moisture, chart_axis::water, chart_axis::events}) {
        const axis_look& look = look_of(axis);
        charts::axis_spec spec;
        spec.chart = index_of(look.chart);
        spec.title = look.title;
        spec.short_title = look.short_title;
        spec.side = look.side == axis_look::left ? charts::axis_spec::left : charts::axis_spec::right;
        spec.colour = colour_of(look.colour);
        spec.kind = axis == chart_axis::water ? charts::axis_spec::amounts
                    : axis == chart_axis::events ? charts::axis_spec::lanes
                                                 : charts::axis_spec::readings;
        axes.push_back(spec);
    }
    return axes;
}

charts::series_style style_of(const charted_quantity& quantity, int unit) {
    charts::series_style style;
    style.size = quantity.size;
    switch (quantity.form) {
        case chart_form::slave_lines:
            style.colour = slave_colour(colour_of(quantity.colour), unit);
            style.pen = slave_style(unit);
            break;
        case chart_form::pod_lines: style.colour = pod_colour(unit); break;
        case chart_form::faint_pod_lines:
            style.colour = pod_colour(unit).lighter(125);
            style.colour.setAlpha(170);
            style.pen = Qt::DashLine;
            break;
        case chart_form::pod_dots:
            // The waterings' amounts printed above their dots.
            style.shape = charts::series_shape::dots;
            style.colour = pod_colour(unit);
            style.labelled = true;
            break;
        case chart_form::pod_triangles:
            style.shape = charts::series_shape::triangles;
            style.colour = pod_colour(unit);
            break;
        case chart_form::stars:
            style.shape = charts::series_shape::stars;
            // Lockouts share one series whose unit is -1, so the colour comes from the quantity
            // and not from a pod.
            style.colour = colour_of(quantity.colour);
            break;
    }
    return style;
}

history_charts::history_charts(charts::chart_view* air_view, charts::chart_view* soil_view)
    : set_({air_view, soil_view}, {chart_titles[0], chart_titles[1]}, history_axes()) {
    set_.set_nothing_text("Nothing to draw among the records shown");
    set_.set_place_title("record (in order of the logs)");
}

std::vector<charts::series> history_charts::series_of(charted_points& points) {
    std::vector<charts::series> all;
    // Refilled in step with `all`; slide() finds a series by its place here.
    identities_.clear();
    all.reserve(points.series.size());
    for (series_points& s : points.series) {
        charts::series out;
        out.name = QString::fromStdString(series_name(s));
        out.chart = index_of(look_of(s.quantity->axis).chart);
        out.axis = index_of(s.quantity->axis);
        out.style = style_of(*s.quantity, s.unit);
        // Moved out, not copied: `points` keeps its extent but loses its series' contents.
        out.points = std::move(s.group.points);
        out.gaps = std::move(s.group.gaps);
        all.push_back(std::move(out));
        identities_.emplace_back(s.quantity, s.unit);
    }
    return all;
}

bool history_charts::take(const history_on_show& shown, const std::vector<int>& rows, charts::chart_scene::span_rule rule) {
    shown_ = &shown;
    dated_ = shown.dated;
    set_.set_rings({});  // its record's number may have changed
    charted_points points = chart_points_of(shown.records, rows, shown.missing);
    const charts::chart_span extent = extent_of(points);
    const bool changed = set_.set_series(series_of(points), extent, shown.dated, rule);
    records_taken_ = shown.records.size();
    every_record_ = rows.size() == shown.records.size();
    // Equal sizes aren't enough: rows {1, 0} of two records pass the size test but fail here.
    // slide() needs row and record number to be the same.
    for (std::size_t i = 0; every_record_ && i < rows.size(); ++i) every_record_ = rows[i] == static_cast<int>(i);
    // Equal times count as in order. Every record is checked, not just those in `rows`.
    in_time_order_ = std::is_sorted(shown.records.begin(), shown.records.end(), [](const viewer_record& a, const viewer_record& b) { return a.x < b.x; });
    return changed;
}

void history_charts::draw(const history_on_show& shown, const std::vector<int>& rows) {
    take(shown, rows, charts::chart_scene::span_rule::whole);
}

bool history_charts::update(const history_on_show& shown, const std::vector<int>& rows) {
    return take(shown, rows, charts::chart_scene::span_rule::follow);
}

// Expects `shown` to hold the earlier records without their first `dropped`, followed by any new
// ones.
bool history_charts::slide(const history_on_show& shown, std::size_t dropped) {
    // Records gained that run forward in time from those kept; otherwise (a
    // clock set back) all is taken anew.
    const auto by_x = [](const viewer_record& a, const viewer_record& b) { return a.x < b.x; };
    // The bounds are tested first, as the unsigned subtraction would wrap if `dropped` were
    // larger. With 100 records taken and 10 dropped, the check starts at index 89, the last one
    // kept, so the step from old to new is covered too. The max() makes it start at 0 when none
    // are kept.
    const bool forward = every_record_ && dropped <= records_taken_ && shown.records.size() >= records_taken_ - dropped &&
                         std::is_sorted(shown.records.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(records_taken_ - dropped, 1) - 1),
                                        shown.records.end(), by_x);
    if (!forward || !in_time_order_ || shown_ == nullptr || shown.dated != dated_) {
        std::vector<int> rows(shown.records.size());
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
        return update(shown, rows);
    }
    shown_ = &shown;
    set_.set_rings({});  // its record's number may have changed
    std::vector<charts::series> all = set_.take_series();
    // What was let go, and the others' records renumbered.
    for (charts::series& d : all) {
        // Erase before renumbering: a key below `dropped` would turn negative, and huge once cast
        // to size_t, and so escape the test. With 10 dropped, key 9 goes and key 12 becomes 2.
        std::erase_if(d.points, [dropped](const chart_point& p) { return static_cast<std::size_t>(p.key) < dropped; });
        for (chart_point& p : d.points) p.key -= static_cast<int>(dropped);
    }
    // The new records' points, after the others of their series.
    std::vector<int> rows;
    for (std::size_t i = records_taken_ - dropped; i < shown.records.size(); ++i) rows.push_back(static_cast<int>(i));
    // Their keys already count from the start of the shortened records, so they need no shift. No
    // missing readings are passed, as the gaps are rebuilt below.
    for (series_points& s : chart_points_of(shown.records, rows).series) {
        const auto identity = std::make_pair(s.quantity, s.unit);
        auto at = std::find(identities_.begin(), identities_.end(), identity);
        if (at == identities_.end()) {
            // A unit seen for the first time goes before the first series of higher order, or at
            // the end, which is where a full load would put it.
            at = std::find_if(identities_.begin(), identities_.end(), [&](const auto& d) { return order_of(d.first, d.second) > order_of(s.quantity, s.unit); });
            const auto place = at - identities_.begin();
            charts::series d;
            d.name = QString::fromStdString(series_name(s));
            d.chart = index_of(look_of(s.quantity->axis).chart);
            d.axis = index_of(s.quantity->axis);
            d.style = style_of(*s.quantity, s.unit);
            all.insert(all.begin() + place, std::move(d));
            // Inserted at the same place as in `all`, or every later series would answer to the
            // wrong unit.
            at = identities_.insert(at, identity);
        }
        auto& points = all[static_cast<std::size_t>(at - identities_.begin())].points;
        points.insert(points.end(), s.group.points.begin(), s.group.points.end());
    }
    // Backwards, so that an erase doesn't move the series still to be looked at. A full load
    // leaves out empty series as well.
    for (std::size_t k = all.size(); k-- > 0;) {
        if (!all[k].points.empty()) continue;
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(k));
        identities_.erase(identities_.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // Each line's gaps and the span, from what is kept now.
    for (std::size_t k = 0; k < all.size(); ++k) {
        all[k].gaps.clear();
        for (const missing_reading& m : shown.missing) {
            if (breaks_line(*identities_[k].first, identities_[k].second, m)) all[k].gaps.push_back(m.x);
        }
        std::sort(all[k].gaps.begin(), all[k].gaps.end());
    }
    // The kept records run forward in time: the first and last charted ones span them.
    const auto charted = [](const viewer_record& r) {
        return std::any_of(charted_quantities.begin(), charted_quantities.end(), [&](const charted_quantity& q) { return q.event == r.event(); });
    };
    // Stays reversed, low above high, if there is neither a charted record nor a missing reading;
    // otherwise the first value found replaces both ends.
    charts::chart_span extent{INFINITY, -INFINITY};
    const auto first = std::find_if(shown.records.begin(), shown.records.end(), charted);
    const auto last = std::find_if(shown.records.rbegin(), shown.records.rend(), charted);
    if (first != shown.records.end()) extent = {first->x, last->x};
    for (const missing_reading& m : shown.missing) extent = {std::min(extent.low, m.x), std::max(extent.high, m.x)};
    // every_record_ and in_time_order_ stay true on this path, so the next slide can build on it.
    records_taken_ = shown.records.size();
    return set_.set_series(std::move(all), extent, dated_, charts::chart_scene::span_rule::follow);
}

void history_charts::highlight(int record) {
    std::vector<charts::ring> rings;
    // A negative or too large number leaves `rings` empty, which clears the rings shown.
    if (record >= 0 && shown_ != nullptr && static_cast<std::size_t>(record) < shown_->records.size()) {
        const viewer_record& r = shown_->records[static_cast<std::size_t>(record)];
        const ardfunc::history_entry e = r.entry();
        for (const charted_quantity& quantity : charted_quantities) {
            // One record can give several rings: a slave's sensors up to three, a pod's two.
            if (quantity.event != e.event) continue;
            const double y = quantity.value(e);
            // A reading that isn't finite gets no ring. Going through float rounds the value to
            // single precision, so 21.3 becomes about 21.2999992.
            if (std::isfinite(y)) rings.push_back({index_of(quantity.axis), r.x, static_cast<double>(static_cast<float>(y))});
        }
    }
    set_.set_rings(std::move(rings));
}

}  // namespace viewer
