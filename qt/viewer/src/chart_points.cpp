// What the charts draw, in plain C++ with no Qt type, so that its tests need no window.
#include "viewer/chart_points.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "viewer/history_records.hpp"

namespace viewer {

using ardfunc::history_entry;
using ardfunc::history_event;

namespace {

// Air quantities keep one colour each, on their lines and their axis.
constexpr rgb temperature_colour{200, 55, 45}, humidity_colour{40, 110, 190}, light_colour{215, 160, 0};
constexpr rgb water_colour{40, 90, 160};

// In chart_axis order.
constexpr std::array<axis_look, 6> axes = {{
    {chart_axis::air_temperature, chart_id::air, "air temperature (°C)", axis_look::left, temperature_colour},
    {chart_axis::humidity, chart_id::air, "air humidity (%)", axis_look::right, humidity_colour},
    {chart_axis::light, chart_id::air, "light (lux)", axis_look::right, light_colour},
    {chart_axis::soil_temperature, chart_id::soil, "soil temperature (°C)", axis_look::left, {90, 90, 90}},
    {chart_axis::moisture, chart_id::soil, "soil moisture", axis_look::right, {40, 40, 40}},
    {chart_axis::water, chart_id::soil, "water (mL)", axis_look::right, water_colour},
}};

bool is_line(chart_form form) {
    return form == chart_form::slave_lines || form == chart_form::pod_lines || form == chart_form::faint_pod_lines;
}

// The group a point joins before its series is made: a line's slave or pod;
// the pod for dots, taken in turn, so that at equal x the lower pod comes
// first; one group for markers, which keep the records' order.
int group_of(chart_form form, const history_entry& e) {
    switch (form) {
        case chart_form::slave_lines: return e.slave;
        case chart_form::pod_lines:
        case chart_form::faint_pod_lines:
        case chart_form::pod_dots: return e.pod;
        case chart_form::stars:
        case chart_form::triangles: return 0;
    }
    return 0;
}

}  // namespace

const axis_look& look_of(chart_axis axis) { return axes[static_cast<std::size_t>(axis)]; }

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
     chart_form::pod_dots, "Waterings (mL)", water_colour, 5.5},
    // Lockouts and failed waterings stand at 0 mL, below the waterings.
    {history_event::lockout, [](const history_entry&) { return 0.0; }, chart_axis::water, chart_form::stars, "Lockouts",
     {30, 30, 30}, 17},
    {history_event::watering_failed, [](const history_entry&) { return 0.0; }, chart_axis::water, chart_form::triangles,
     "Failed waterings", {215, 30, 30}, 13},
}};

void point_group::add(double x, double y, int record) {
    if (!std::isfinite(y)) return;
    points.push_back({x, y, record});
}

void point_group::sort_by_x() {
    std::stable_sort(points.begin(), points.end(), [](const chart_point& a, const chart_point& b) { return a.x < b.x; });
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

time_ticks nice_time_ticks(double x_min, double x_max, long long utc_offset_ms) {
    constexpr long long hour = 3'600'000;
    const long long steps[] = {hour, 2 * hour, 3 * hour, 6 * hour, 12 * hour, 24 * hour, 48 * hour, 7 * 24 * hour,
                               14 * 24 * hour, 28 * 24 * hour, 56 * 24 * hour, 112 * 24 * hour, 364 * 24 * hour};
    const auto low = static_cast<long long>(x_min), high = static_cast<long long>(x_max);
    const long long offset = utc_offset_ms;
    for (long long step : steps) {
        const long long first = (low + offset) / step * step - offset;
        const long long last = ((high + offset) / step + 1) * step - offset;
        const long long count = (last - first) / step + 1;
        if (count <= 9 || step == std::end(steps)[-1]) {
            return {first, last, static_cast<int>(std::min<long long>(count, 60)), step >= 24 * hour ? "d MMM" : "d MMM hh:mm"};
        }
    }
    return {low, high, 2, "d MMM"};
}

charted_points chart_points_of(const std::vector<viewer_record>& records, const std::vector<int>& rows, int line_columns) {
    charted_points out;
    std::array<std::map<int, point_group>, charted_quantities.size()> groups;
    for (int i : rows) {
        const viewer_record& r = records[static_cast<std::size_t>(i)];
        const history_entry& e = *r.entry;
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
        if (is_line(quantity.form)) {
            for (auto& [unit, group] : groups[q]) {
                group.sort_by_x();
                group.thin_to(line_columns, out.x_min, out.x_max);
                out.series.push_back({&quantity, unit, std::move(group)});
            }
            continue;
        }
        point_group all;
        for (const auto& [unit, group] : groups[q]) {
            for (const chart_point& p : group.points) all.add(p.x, p.y, p.record);
        }
        if (all.points.empty()) continue;
        all.sort_by_x();
        out.series.push_back({&quantity, -1, std::move(all)});
    }
    return out;
}

}  // namespace viewer
