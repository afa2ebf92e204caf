// SPDX-License-Identifier: GPL-3.0-or-later
// What the history charts draw, in plain C++ with no Qt type, so that its tests need no window.
#include "viewer/chart_points.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <thread>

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

bool breaks_line(const charted_quantity& quantity, int unit, const missing_reading& missing) {
    return is_line(quantity.form) && (quantity.form == chart_form::slave_lines) == (missing.unit.kind == unit_ref::slave) &&
           missing.unit.number == unit;
}

namespace {

// The groups of one quantity, by slave or pod: found by the number's byte
// for the numbers a unit logs, by a search for any other a log may hold.
struct unit_group {
    int unit;
    point_group group;
    int last_log = -1;  // of the last point added
};
class unit_groups {
public:
    unit_groups() { by_byte_.fill(-1); }
    unit_group& of(int unit) {
        const bool byte = unit >= 0 && unit < static_cast<int>(by_byte_.size());
        if (byte && by_byte_[static_cast<std::size_t>(unit)] >= 0) return groups_[static_cast<std::size_t>(by_byte_[static_cast<std::size_t>(unit)])];
        if (!byte) {
            for (unit_group& g : groups_) {
                if (g.unit == unit) return g;
            }
        } else {
            by_byte_[static_cast<std::size_t>(unit)] = static_cast<int>(groups_.size());
        }
        return groups_.emplace_back(unit_group{unit, {}});
    }
    std::vector<unit_group>& in_order() {
        std::sort(groups_.begin(), groups_.end(), [](const unit_group& a, const unit_group& b) { return a.unit < b.unit; });
        return groups_;
    }

private:
    std::array<int, 256> by_byte_;
    std::vector<unit_group> groups_;
};

}  // namespace

namespace {

// The points one worker gathers: those of the slaves and pods that fall to it.
struct gathered {
    std::array<unit_groups, charted_quantities.size()> groups;
    double x_min = INFINITY, x_max = -INFINITY;
};

// Which of `workers` gathers the points of the record of `event` about `unit`:
// each slave and pod, and the lockouts, to one worker, so that none shares a group.
std::size_t worker_of(history_event event, const std::optional<unit_ref>& unit, std::size_t workers) {
    if (!unit || event == history_event::lockout) return 0;
    return static_cast<std::size_t>(unit->number) % workers;
}

// The quantities each event puts on the charts, by the event's number.
struct quantities_of_events {
    quantities_of_events() {
        for (std::size_t q = 0; q < charted_quantities.size(); ++q) {
            auto& of_event = of[static_cast<std::size_t>(charted_quantities[q].event)];
            of_event.quantities[of_event.count++] = q;
        }
    }
    struct list {
        std::array<std::size_t, charted_quantities.size()> quantities{};
        std::size_t count = 0;
    };
    std::array<list, static_cast<std::size_t>(history_event::unknown) + 1> of{};
};
const quantities_of_events::list& quantities_of(history_event event) {
    static const quantities_of_events table;
    return table.of[static_cast<std::size_t>(event)];
}

bool charted(history_event event) { return quantities_of(event).count > 0; }

// Adds the points of `rows` (each one of a record this worker gathers).
void gather(const std::vector<viewer_record>& records, const std::vector<int>& rows, gathered& out) {
    for (int i : rows) {
        const viewer_record& r = records[static_cast<std::size_t>(i)];
        const history_entry e = r.entry();
        const auto& of_event = quantities_of(e.event);
        for (std::size_t k = 0; k < of_event.count; ++k) {
            const std::size_t q = of_event.quantities[k];
            const charted_quantity& quantity = charted_quantities[q];
            unit_group& g = out.groups[q].of(group_of(quantity.form, e));
            if (g.last_log != r.log() && !g.group.points.empty()) g.group.start_run();
            g.last_log = r.log();
            g.group.add(r.x, quantity.value(e), i);
        }
        out.x_min = std::min(out.x_min, r.x);
        out.x_max = std::max(out.x_max, r.x);
    }
}

// Records of each event (by its number) and slave or pod number (a byte;
// any other number, and no unit, counted last).
using record_counts = std::array<std::array<std::uint32_t, 257>, static_cast<std::size_t>(history_event::unknown) + 1>;
std::size_t counted_unit(const std::optional<unit_ref>& unit) {
    return unit && unit->number >= 0 && unit->number < 256 ? static_cast<std::size_t>(unit->number) : 256;
}

// Gives the groups that `worker` gathers room for the points that `counts` say will come.
void make_room(const std::vector<record_counts>& counts, std::size_t worker, std::size_t workers, gathered& out) {
    for (std::size_t event = 0; event < counts.front().size(); ++event) {
        const auto& quantities = quantities_of(static_cast<history_event>(event));
        for (std::size_t number = 0; number < 256; ++number) {
            std::size_t total = 0;
            for (const record_counts& c : counts) total += c[event][number];
            if (total == 0) continue;
            const unit_ref::kind_type kind = static_cast<history_event>(event) == history_event::slave_sensors ? unit_ref::slave : unit_ref::pod;
            const std::optional<unit_ref> unit = unit_ref{kind, static_cast<int>(number)};
            if (workers > 1 && worker_of(static_cast<history_event>(event), unit, workers) != worker) continue;
            for (std::size_t k = 0; k < quantities.count; ++k) {
                const charted_quantity& q = charted_quantities[quantities.quantities[k]];
                if (q.form == chart_form::stars) continue;  // lockouts have no unit
                out.groups[quantities.quantities[k]].of(static_cast<int>(number)).group.points.reserve(total);
            }
        }
    }
}

// Runs `work(k)` for k from 0 to `count`, each on a thread of its own but the first.
template <typename Work>
void on_threads(std::size_t count, const Work& work) {
    std::vector<std::jthread> threads;
    for (std::size_t k = 1; k < count; ++k) threads.emplace_back([&work, k] { work(k); });
    work(0);
}

}  // namespace

charted_points chart_points_of(const std::vector<viewer_record>& records, const std::vector<int>& rows,
                               const std::vector<missing_reading>& missing) {
    // A year of records is gathered on a few threads, each slave and pod by
    // one: each thread first sends the rows of a stretch to the threads that
    // gather their units, then gathers what it was sent, in the rows' order.
    const std::size_t workers = rows.size() < 50'000 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 6);
    std::vector<std::vector<std::vector<int>>> sent(workers, std::vector<std::vector<int>>(workers));  // [from][to]
    // And how many records of each event and unit each stretch sent, so that
    // each series is made as large as it will be at once.
    std::vector<record_counts> counts(workers);
    on_threads(workers, [&](std::size_t from) {
        const std::size_t first = rows.size() * from / workers, end = rows.size() * (from + 1) / workers;
        for (std::size_t k = first; k < end; ++k) {
            const viewer_record& r = records[static_cast<std::size_t>(rows[k])];
            const history_event event = r.event();
            if (!charted(event)) continue;
            const std::optional<unit_ref> unit = r.unit();
            sent[from][workers == 1 ? 0 : worker_of(event, unit, workers)].push_back(rows[k]);
            ++counts[from][static_cast<std::size_t>(event)][counted_unit(unit)];
        }
    });
    std::vector<gathered> parts(workers);
    on_threads(workers, [&](std::size_t to) {
        make_room(counts, to, workers, parts[to]);
        for (std::size_t from = 0; from < workers; ++from) gather(records, sent[from][to], parts[to]);
        for (auto& of_quantity : parts[to].groups) {
            for (unit_group& u : of_quantity.in_order()) u.group.sort_by_x();
        }
    });
    charted_points out;
    std::array<unit_groups, charted_quantities.size()> groups;
    for (gathered& part : parts) {
        out.x_min = std::min(out.x_min, part.x_min);
        out.x_max = std::max(out.x_max, part.x_max);
        for (std::size_t q = 0; q < charted_quantities.size(); ++q) {
            for (unit_group& u : part.groups[q].in_order()) groups[q].of(u.unit).group = std::move(u.group);
        }
    }
    for (const missing_reading& m : missing) {
        for (std::size_t q = 0; q < charted_quantities.size(); ++q) {
            if (breaks_line(charted_quantities[q], m.unit.number, m)) groups[q].of(m.unit.number).group.gaps.push_back(m.x);
        }
        out.x_min = std::min(out.x_min, m.x);
        out.x_max = std::max(out.x_max, m.x);
    }
    for (std::size_t q = 0; q < charted_quantities.size(); ++q) {
        const charted_quantity& quantity = charted_quantities[q];
        for (unit_group& u : groups[q].in_order()) {
            point_group& g = u.group;
            if (g.points.empty()) continue;
            std::sort(g.gaps.begin(), g.gaps.end());
            out.series.push_back({&quantity, quantity.form == chart_form::stars ? -1 : u.unit, std::move(g)});
        }
    }
    return out;
}

}  // namespace viewer
