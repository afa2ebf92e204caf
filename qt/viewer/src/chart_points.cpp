// SPDX-License-Identifier: GPL-3.0-or-later
// What the charts draw, in plain C++ with no Qt type, so that its tests need no window.
#include "viewer/chart_points.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "ardfunc/protocol.hpp"
#include "viewer/history_records.hpp"

namespace viewer {

using ardfunc::history_entry;
using ardfunc::history_event;

namespace {

// Air quantities keep one colour each, on their lines and their axis.
constexpr rgb temperature_colour{200, 55, 45}, humidity_colour{40, 110, 190}, light_colour{215, 160, 0};
constexpr rgb water_colour{40, 90, 160};

// In chart_axis order.
constexpr std::array<axis_look, 7> axes = {{
    {chart_axis::air_temperature, chart_id::air, "air temperature (°C)", "air °C", axis_look::left, temperature_colour},
    {chart_axis::humidity, chart_id::air, "air humidity (%)", "humidity %", axis_look::right, humidity_colour},
    {chart_axis::light, chart_id::air, "light (lux)", "lux", axis_look::right, light_colour},
    {chart_axis::soil_temperature, chart_id::soil, "soil temperature (°C)", "soil °C", axis_look::left, {90, 90, 90}},
    {chart_axis::moisture, chart_id::soil, "soil moisture", "moisture", axis_look::right, {40, 40, 40}},
    {chart_axis::water, chart_id::soil, "water (mL)", "mL", axis_look::right, water_colour},
    {chart_axis::events, chart_id::soil, nullptr, nullptr, axis_look::right, {}},
}};

// The group a point joins before its series is made: its slave or pod; one
// group for stars, which keep the records' order.
int group_of(chart_form form, const history_entry& e) {
    switch (form) {
        case chart_form::slave_lines: return e.slave;
        case chart_form::pod_lines:
        case chart_form::faint_pod_lines:
        case chart_form::pod_dots:
        case chart_form::pod_triangles: return e.pod;
        case chart_form::stars: return 0;
    }
    return 0;
}

}  // namespace

const axis_look& look_of(chart_axis axis) { return axes[static_cast<std::size_t>(axis)]; }

bool is_line(chart_form form) {
    return form == chart_form::slave_lines || form == chart_form::pod_lines || form == chart_form::faint_pod_lines;
}

double event_lane(const history_entry& e) { return e.event == history_event::lockout ? 0 : e.pod + 1; }

const std::array<charted_quantity, 8> charted_quantities = {{
    {history_event::slave_sensors, [](const history_entry& e) { return e.air_temperature_c; }, chart_axis::air_temperature,
     chart_form::slave_lines, "Slave %1 air temperature (°C)", temperature_colour, 2},
    {history_event::slave_sensors, [](const history_entry& e) { return e.air_humidity_percent; }, chart_axis::humidity,
     chart_form::slave_lines, "Slave %1 air humidity (%)", humidity_colour, 2},
    {history_event::slave_sensors, [](const history_entry& e) { return double(e.light_lux); }, chart_axis::light,
     chart_form::slave_lines, "Slave %1 light (lux)", light_colour, 2},
    {history_event::pod_sensors, [](const history_entry& e) { return double(e.soil_moisture); }, chart_axis::moisture,
     chart_form::pod_lines, "Pod %1 soil moisture", {}, 2},
    {history_event::pod_sensors, [](const history_entry& e) { return e.soil_temperature_c; }, chart_axis::soil_temperature,
     chart_form::faint_pod_lines, "Pod %1 soil temperature (°C)", {}, 1.2},
    {history_event::watered, [](const history_entry& e) { return double(e.water_ml); }, chart_axis::water,
     chart_form::pod_dots, "Pod %1 waterings (mL)", {}, 5.5},
    {history_event::lockout, event_lane, chart_axis::events, chart_form::stars, "Lockouts", {30, 30, 30}, 17},
    {history_event::watering_failed, event_lane, chart_axis::events, chart_form::pod_triangles,
     "Pod %1 failed waterings", {}, 13},
}};

std::string series_name(const series_points& series) {
    std::string name = series.quantity->name;
    if (const auto at = name.find("%1"); at != std::string::npos) {
        name.replace(at, 2, std::to_string(ardfunc::protocol::shown_number(series.unit)));
    }
    return name;
}

bool shows_markers(const series_points& series) {
    return !is_line(series.quantity->form) || series.group.points.size() <= few_points;
}

bool is_dense(const series_points& series) {
    return is_line(series.quantity->form) && series.group.points.size() > dense_points;
}

void point_group::add(double x, double y, int record) {
    if (!std::isfinite(y)) return;
    points.push_back({x, y, record});
}

void point_group::sort_by_x() {
    const auto by_x = [](const chart_point& a, const chart_point& b) { return a.x < b.x; };
    if (!std::is_sorted(points.begin(), points.end(), by_x)) std::stable_sort(points.begin(), points.end(), by_x);
}

void point_group::thin_to(int columns, double x_min, double x_max) {
    if (points.size() <= static_cast<std::size_t>(2 * columns) || x_max <= x_min) return;
    std::vector<chart_point> kept;
    const double width = (x_max - x_min) / columns;
    std::size_t i = 0;
    while (i < points.size()) {
        const auto column = static_cast<long long>((points[i].x - x_min) / width);
        std::size_t low = i, high = i, end = i;
        while (end < points.size() && static_cast<long long>((points[end].x - x_min) / width) == column) {
            if (points[end].y < points[low].y) low = end;
            if (points[end].y > points[high].y) high = end;
            ++end;
        }
        // Lowest and highest in time order; one point when they are the same.
        kept.push_back(points[std::min(low, high)]);
        if (low != high) kept.push_back(points[std::max(low, high)]);
        i = end;
    }
    points = std::move(kept);
}

std::vector<chart_point> points_to_draw(const std::vector<chart_point>& sorted, double x_low, double x_high, int columns) {
    const auto first = std::lower_bound(sorted.begin(), sorted.end(), x_low, [](const chart_point& p, double x) { return p.x < x; });
    const auto end = std::upper_bound(first, sorted.end(), x_high, [](double x, const chart_point& p) { return x < p.x; });
    point_group inside{{first, end}};
    inside.thin_to(std::max(columns, 1), x_low, x_high);
    std::vector<chart_point> out;
    out.reserve(inside.points.size() + 2);
    if (first != sorted.begin()) out.push_back(*(first - 1));
    out.insert(out.end(), inside.points.begin(), inside.points.end());
    if (end != sorted.end()) out.push_back(*end);
    return out;
}

std::vector<std::span<const chart_point>> line_runs(std::span<const chart_point> sorted, const std::vector<double>& gaps) {
    std::vector<std::span<const chart_point>> runs;
    std::size_t start = 0;
    auto gap = gaps.begin();
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        while (gap != gaps.end() && *gap <= sorted[i - 1].x) ++gap;
        if (gap == gaps.end()) break;
        if (*gap < sorted[i].x) {
            runs.push_back(sorted.subspan(start, i - start));
            start = i;
        }
    }
    if (start < sorted.size()) runs.push_back(sorted.subspan(start));
    return runs;
}

namespace {

// Whole multiples of `step` counted from `offset`, floored: also right before the epoch.
long long floor_to(long long t, long long step, long long offset) {
    const long long local = t + offset;
    const long long floored = local / step * step;
    return (floored > local ? floored - step : floored) - offset;
}

}  // namespace

std::vector<time_tick> nice_time_ticks(double x_min, double x_max, long long utc_offset_ms, int max_count,
                                       long long finest_step_ms) {
    constexpr long long second = 1000, minute = 60 * second, hour = 60 * minute, day = 24 * hour;
    constexpr long long all_steps[] = {second,     2 * second,  5 * second,  10 * second, 15 * second, 30 * second,
                                       minute,     2 * minute,  5 * minute,  10 * minute, 15 * minute, 30 * minute,
                                       hour,       2 * hour,    3 * hour,    6 * hour,    12 * hour,   day,
                                       2 * day,    7 * day,     14 * day,    28 * day,    56 * day,    112 * day,
                                       364 * day};
    const auto steps = std::span(all_steps).subspan(static_cast<std::size_t>(
        std::lower_bound(std::begin(all_steps), std::end(all_steps) - 1, finest_step_ms) - std::begin(all_steps)));
    if (!(x_min <= x_max)) return {};
    max_count = std::max(max_count, 1);
    const auto low = static_cast<long long>(std::ceil(x_min)), high = static_cast<long long>(std::floor(x_max));
    const long long offset = utc_offset_ms;
    long long step = 0, first = 0, count = 0;
    for (long long s : steps) {
        step = s;
        first = floor_to(low, step, offset);
        if (first < low) first += step;
        count = first <= high ? (high - first) / step + 1 : 0;
        if (count <= max_count) break;
    }
    // Wider than the widest step allows: every so many of them.
    if (count > max_count) {
        step *= (count + max_count - 1) / max_count;
        count = (high - first) / step + 1;
    }
    std::vector<time_tick> ticks;
    for (long long k = 0; k < count; ++k) {
        const long long at = first + k * step;
        std::string_view format = step < minute ? "hh:mm:ss" : "hh:mm";
        if (step >= 112 * day) format = "d MMM yyyy";
        else if (step >= day || floor_to(at, day, offset) == at) format = "d MMM";
        else if (k == 0) format = step < minute ? "d MMM hh:mm:ss" : "d MMM hh:mm";
        ticks.push_back({at, format});
    }
    return ticks;
}

double nice_step(double span, int max_count) {
    if (!(span > 0) || max_count < 1) return 1;
    const double raw = span / max_count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

water_ranges water_and_lane_ranges(double water_max, double lowest_lane, double highest_lane) {
    const double high = (std::isnan(water_max) || water_max <= 0 ? 100.0 : water_max) * 1.25;
    const bool lanes = !std::isnan(lowest_lane) && !std::isnan(highest_lane);
    // The part of the chart's height below the water's 0.
    const double band = lanes ? std::min(0.3, 0.06 + 0.04 * (highest_lane - lowest_lane + 1)) : 0.03;
    water_ranges out{{-high * band / (1 - band), high}, {0, 1}};
    if (lanes) {
        // Lanes far apart keep a margin of their own size to the band's edges.
        const double margin = std::max(0.75, 0.15 * (highest_lane - lowest_lane));
        const double low = lowest_lane - margin;
        out.lanes = {low, low + (highest_lane + margin - low) / band};
    }
    return out;
}

charted_points chart_points_of(const std::vector<viewer_record>& records, const std::vector<int>& rows,
                               const std::vector<missing_reading>& missing) {
    charted_points out;
    std::array<std::map<int, point_group>, charted_quantities.size()> groups;
    for (const missing_reading& m : missing) {
        for (std::size_t q = 0; q < charted_quantities.size(); ++q) {
            const chart_form form = charted_quantities[q].form;
            if (!is_line(form) || (form == chart_form::slave_lines) != (m.unit.kind == unit_ref::slave)) continue;
            groups[q][m.unit.number].gaps.push_back(m.x);
        }
        out.x_min = std::min(out.x_min, m.x);
        out.x_max = std::max(out.x_max, m.x);
    }
    for (int i : rows) {
        const viewer_record& r = records[static_cast<std::size_t>(i)];
        const history_entry e = r.entry();
        bool charted = false;
        for (std::size_t q = 0; q < charted_quantities.size(); ++q) {
            const charted_quantity& quantity = charted_quantities[q];
            if (quantity.event != e.event) continue;
            groups[q][group_of(quantity.form, e)].add(r.x, quantity.value(e), i);
            charted = true;
        }
        if (!charted) continue;
        out.x_min = std::min(out.x_min, r.x);
        out.x_max = std::max(out.x_max, r.x);
    }
    for (std::size_t q = 0; q < charted_quantities.size(); ++q) {
        const charted_quantity& quantity = charted_quantities[q];
        for (auto& [unit, group] : groups[q]) {
            if (group.points.empty()) continue;
            group.sort_by_x();
            std::sort(group.gaps.begin(), group.gaps.end());
            out.series.push_back({&quantity, quantity.form == chart_form::stars ? -1 : unit, std::move(group)});
        }
    }
    return out;
}

}  // namespace viewer
