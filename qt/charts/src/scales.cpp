// SPDX-License-Identifier: GPL-3.0-or-later
// The scales of a chart: ticks of the time axis, value axes at nice steps,
// labels kept apart.
#include "charts/scales.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace charts {

namespace {

// Whole multiples of `step` counted from `offset`, floored: also right before the epoch.
long long floor_to(long long t, long long step, long long offset) {
    // Shifted to local time, so that steps of a day fall on local midnights; the offset is taken
    // off again at the end.
    const long long local = t + offset;
    const long long floored = local / step * step;
    // Division rounds towards zero, which is up for negative times: -5 at a step of 10 gives 0,
    // above it, so one step less gives -10.
    return (floored > local ? floored - step : floored) - offset;
}

}  // namespace

// Takes the finest step that puts no more than max_count ticks in the range; both limits and the
// ticks are in milliseconds since the epoch.
std::vector<time_tick> nice_time_ticks(double x_min, double x_max, long long utc_offset_ms, int max_count,
                                       long long finest_step_ms) {
    constexpr long long second = 1000, minute = 60 * second, hour = 60 * minute, day = 24 * hour;
    constexpr long long all_steps[] = {second,     2 * second,  5 * second,  10 * second, 15 * second, 30 * second,
                                       minute,     2 * minute,  5 * minute,  10 * minute, 15 * minute, 30 * minute,
                                       hour,       2 * hour,    3 * hour,    6 * hour,    12 * hour,   day,
                                       2 * day,    7 * day,     14 * day,    28 * day,    56 * day,    112 * day,
                                       364 * day};
    // The search leaves out the last step, so that one remains however large finest_step_ms is.
    const auto steps = std::span(all_steps).subspan(static_cast<std::size_t>(
        std::lower_bound(std::begin(all_steps), std::end(all_steps) - 1, finest_step_ms) - std::begin(all_steps)));
    // Negated so that a NaN limit gives no ticks either.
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
        // Rounded up: 25 ticks with room for 10 take every third, which leaves 9.
        step *= (count + max_count - 1) / max_count;
        count = (high - first) / step + 1;
    }
    std::vector<time_tick> ticks;
    for (long long k = 0; k < count; ++k) {
        const long long at = first + k * step;
        tick_label label = step < minute ? tick_label::time_with_seconds : tick_label::time;
        // The first tick carries its date even inside a day, as otherwise nothing would name the
        // day before the first midnight.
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
    // A span of 37 in 5 steps needs 7.4 each; 1, 2 and 5 are too small, so the step is 10.
    return 10 * power;
}

namespace {

// The range from `low` to `high` at whole steps, the step as fine as allows
// no more than `max_steps` of them.
value_axis whole_steps(double low, double high, int max_steps) {
    max_steps = std::max(max_steps, 1);
    double step = nice_step(high - low, max_steps);
    for (;;) {
        // Moving both ends outwards can add a step too many: 9 to 21 in 2 steps starts at a step
        // of 10 and becomes 0 to 30, three steps, so the next try at 20 gives 0 to 40.
        const double from = std::floor(low / step) * step, to = std::ceil(high / step) * step;
        if ((to - from) / step <= max_steps + 1e-9) return {from, to, step};
        step = nice_step(step * 1.5, 1);  // the next nice step
    }
}

}  // namespace

value_axis value_axis_of(double low, double high, int max_steps) {
    if (!(low <= high)) return {0, 1, nice_step(1, max_steps)};
    // At least 0.5, so that a single value still gets a range around it.
    const double margin = std::max((high - low) * 0.03, 0.5);
    // The margin never takes an axis below zero when its values are not: from 0.2 it would reach
    // -0.3 and stops at 0.
    return whole_steps(low >= 0 ? std::max(0.0, low - margin) : low - margin, high + margin, max_steps);
}

value_axis amount_axis_of(double largest, int max_steps) {
    const double high = (std::isnan(largest) || largest <= 0 ? 100.0 : largest) * 1.25;
    // With largest 100 and 5 steps, high is 125 and the step 50; the axis is cut back from 150 to
    // 125, with steps at 0, 50 and 100.
    value_axis axis = whole_steps(0, high, max_steps);
    axis.high = high;  // the labelled steps end below it
    return axis;
}

value_axis zoomed_axis_of(double low, double high, int max_steps) {
    if (!(low < high)) return value_axis_of(low, high, max_steps);
    // The limits stay exactly as zoomed, so the steps need not fall on the ends.
    return {low, high, nice_step(high - low, std::max(max_steps, 1))};
}

std::vector<double> axis_steps(const value_axis& axis) {
    std::vector<double> steps;
    if (!(axis.step > 0) || !(axis.low <= axis.high)) return steps;
    const double tolerance = 1e-9 * axis.step;
    // Each value is a multiple of the step and not a running sum, so rounding errors do not add
    // up; the tolerance keeps a step that rounding puts just outside an end.
    for (auto k = static_cast<long long>(std::ceil(axis.low / axis.step - 1e-9)); static_cast<double>(k) * axis.step <= axis.high + tolerance; ++k) {
        const double v = static_cast<double>(k) * axis.step;
        steps.push_back(v == 0 ? 0.0 : v);
    }
    return steps;
}

// Earlier boxes win: each is printed unless it comes within `gap` of one printed before. The boxes
// have to be ordered by their left edge and none may be wider than `widest`, or a printed box is
// forgotten while it can still touch a later one.
std::vector<bool> labels_apart(std::span<const label_box> boxes, double gap, double widest) {
    std::vector<bool> printed(boxes.size(), false);
    std::vector<std::size_t> near;  // printed ones that may reach the next boxes
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const label_box& b = boxes[i];
        // With left 10, widest 30 and gap 5, a printed box is forgotten once a box starts at 45 or
        // later.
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

}  // namespace charts
