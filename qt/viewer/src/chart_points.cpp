// SPDX-License-Identifier: GPL-3.0-or-later
// What the charts draw, in plain C++ with no Qt type, so that its tests need no window.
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

bool shows_markers(const charted_quantity& quantity, std::size_t points) { return !is_line(quantity.form) || points <= few_points; }

bool is_dense(const charted_quantity& quantity, std::size_t points) { return is_line(quantity.form) && points > dense_points; }

bool shows_markers(const series_points& series) { return shows_markers(*series.quantity, series.group.points.size()); }

bool is_dense(const series_points& series) { return is_dense(*series.quantity, series.group.points.size()); }

bool breaks_line(const charted_quantity& quantity, int unit, const missing_reading& missing) {
    return is_line(quantity.form) && (quantity.form == chart_form::slave_lines) == (missing.unit.kind == unit_ref::slave) &&
           missing.unit.number == unit;
}

void point_group::add(double x, double y, int record) {
    if (!std::isfinite(y)) return;
    points.push_back({x, static_cast<float>(y), record});
}

void point_group::sort_by_x() {
    const auto by_x = [](const chart_point& a, const chart_point& b) { return a.x < b.x; };
    if (std::is_sorted(points.begin(), points.end(), by_x)) {
        log_starts.clear();
        return;
    }
    // Where each run in order ends: at each log's end, and wherever x falls.
    std::vector<std::size_t> ends;
    auto log_start = log_starts.begin();
    for (std::size_t i = 1; i < points.size(); ++i) {
        while (log_start != log_starts.end() && *log_start < i) ++log_start;
        if (points[i].x < points[i - 1].x || (log_start != log_starts.end() && *log_start == i)) ends.push_back(i);
    }
    log_starts.clear();
    ends.push_back(points.size());
    // The runs by the time they start: one after another, when none overlaps the next.
    struct run {
        std::size_t first, end;
    };
    std::vector<run> runs;
    for (std::size_t k = 0, start = 0; k < ends.size(); start = ends[k++]) runs.push_back({start, ends[k]});
    std::stable_sort(runs.begin(), runs.end(), [&](const run& a, const run& b) { return points[a.first].x < points[b.first].x; });
    const bool apart = std::adjacent_find(runs.begin(), runs.end(), [&](const run& a, const run& b) {
                           return points[b.first].x < points[a.end - 1].x;
                       }) == runs.end();
    std::vector<chart_point> merged(points.size());
    if (apart) {
        auto out = merged.begin();
        for (const run& r : runs) {
            out = std::copy(points.begin() + static_cast<std::ptrdiff_t>(r.first), points.begin() + static_cast<std::ptrdiff_t>(r.end), out);
        }
        points.swap(merged);
        return;
    }
    // Neighbouring runs merged pairwise until one is left: a pass over the
    // points for each doubling, stable, as many passes as the runs' count's log.
    while (ends.size() > 1) {
        std::vector<std::size_t> next;
        std::size_t start = 0;
        for (std::size_t k = 0; k < ends.size(); k += 2) {
            const auto first = points.begin() + static_cast<std::ptrdiff_t>(start);
            const auto middle = points.begin() + static_cast<std::ptrdiff_t>(ends[k]);
            const std::size_t end = k + 1 < ends.size() ? ends[k + 1] : ends[k];
            const auto last = points.begin() + static_cast<std::ptrdiff_t>(end);
            std::merge(first, middle, middle, last, merged.begin() + static_cast<std::ptrdiff_t>(start), by_x);
            next.push_back(end);
            start = end;
        }
        points.swap(merged);
        ends = std::move(next);
    }
}

namespace {

// thin_to's work on [first, end), appended to `out`.
template <typename Iterator>
void thin_into(Iterator first, Iterator end, int columns, double x_min, double x_max, std::vector<chart_point>& out) {
    const auto count = static_cast<std::size_t>(end - first);
    if (count <= static_cast<std::size_t>(2 * columns) || x_max <= x_min) {
        out.insert(out.end(), first, end);
        return;
    }
    const double per_column = columns / (x_max - x_min);
    auto i = first;
    while (i != end) {
        const auto column = static_cast<long long>((i->x - x_min) * per_column);
        auto low = i, high = i, next = i;
        while (next != end && static_cast<long long>((next->x - x_min) * per_column) == column) {
            if (next->y < low->y) low = next;
            if (next->y > high->y) high = next;
            ++next;
        }
        // Lowest and highest in time order; one point when they are the same.
        out.push_back(*std::min(low, high));
        if (low != high) out.push_back(*std::max(low, high));
        i = next;
    }
}

}  // namespace

void point_group::thin_to(int columns, double x_min, double x_max) {
    if (points.size() <= static_cast<std::size_t>(2 * columns) || x_max <= x_min) return;
    std::vector<chart_point> kept;
    thin_into(points.cbegin(), points.cend(), columns, x_min, x_max, kept);
    points = std::move(kept);
}


std::vector<chart_point> points_to_draw(const std::vector<chart_point>& sorted, double x_low, double x_high, int columns) {
    const auto first = std::lower_bound(sorted.begin(), sorted.end(), x_low, [](const chart_point& p, double x) { return p.x < x; });
    const auto end = std::upper_bound(first, sorted.end(), x_high, [](double x, const chart_point& p) { return x < p.x; });
    std::vector<chart_point> out;
    out.reserve(std::min(static_cast<std::size_t>(end - first), 2 * static_cast<std::size_t>(std::max(columns, 1))) + 2);
    if (first != sorted.begin()) out.push_back(*(first - 1));
    thin_into(first, end, std::max(columns, 1), x_low, x_high, out);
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
        tick_label label = step < minute ? tick_label::time_with_seconds : tick_label::time;
        if (step >= 112 * day) label = tick_label::date_and_year;
        else if (step >= day || floor_to(at, day, offset) == at) label = tick_label::date;
        else if (k == 0) label = step < minute ? tick_label::date_and_seconds : tick_label::date_and_time;
        ticks.push_back({at, label});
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

namespace {

// The range from `low` to `high` at whole steps, the step as fine as allows
// no more than `max_steps` of them.
value_axis whole_steps(double low, double high, int max_steps) {
    max_steps = std::max(max_steps, 1);
    double step = nice_step(high - low, max_steps);
    for (;;) {
        const double from = std::floor(low / step) * step, to = std::ceil(high / step) * step;
        if ((to - from) / step <= max_steps + 1e-9) return {from, to, step};
        step = nice_step(step * 1.5, 1);  // the next nice step
    }
}

}  // namespace

value_axis value_axis_of(double low, double high, int max_steps) {
    if (!(low <= high)) return {0, 1, nice_step(1, max_steps)};
    const double margin = std::max((high - low) * 0.03, 0.5);
    return whole_steps(low >= 0 ? std::max(0.0, low - margin) : low - margin, high + margin, max_steps);
}

value_axis water_axis_of(double water_max, int max_steps) {
    const double high = (std::isnan(water_max) || water_max <= 0 ? 100.0 : water_max) * 1.25;
    value_axis axis = whole_steps(0, high, max_steps);
    axis.high = high;  // the labelled steps end below it
    return axis;
}

std::vector<bool> labels_apart(std::span<const label_box> boxes, double gap, double widest) {
    std::vector<bool> printed(boxes.size(), false);
    std::vector<std::size_t> near;  // printed ones that may reach the next boxes
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const label_box& b = boxes[i];
        std::erase_if(near, [&](std::size_t k) { return boxes[k].left + widest + gap <= b.left; });
        const bool clear = std::none_of(near.begin(), near.end(), [&](std::size_t k) {
            const label_box& o = boxes[k];
            return b.left < o.right + gap && o.left < b.right + gap && b.top < o.bottom + gap && o.top < b.bottom + gap;
        });
        if (!clear) continue;
        printed[i] = true;
        near.push_back(i);
    }
    return printed;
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
    if (!unit) return 0;
    const std::size_t key = static_cast<std::size_t>(unit->number) + (unit->kind == unit_ref::pod ? 7 : 0);
    return event == history_event::lockout ? 0 : key % workers;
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
            if (g.last_log != r.log() && !g.group.points.empty()) g.group.start_log();
            g.last_log = r.log();
            g.group.add(r.x, quantity.value(e), i);
        }
        out.x_min = std::min(out.x_min, r.x);
        out.x_max = std::max(out.x_max, r.x);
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
    const std::size_t workers = rows.size() < 50'000 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::vector<std::vector<int>>> sent(workers, std::vector<std::vector<int>>(workers));  // [from][to]
    on_threads(workers, [&](std::size_t from) {
        const std::size_t first = rows.size() * from / workers, end = rows.size() * (from + 1) / workers;
        for (std::size_t k = first; k < end; ++k) {
            const viewer_record& r = records[static_cast<std::size_t>(rows[k])];
            const history_event event = r.event();
            if (charted(event)) sent[from][workers == 1 ? 0 : worker_of(event, r.unit(), workers)].push_back(rows[k]);
        }
    });
    std::vector<gathered> parts(workers);
    on_threads(workers, [&](std::size_t to) {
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
