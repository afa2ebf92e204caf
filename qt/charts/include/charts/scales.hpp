// SPDX-License-Identifier: GPL-3.0-or-later
// The scales of a chart, in plain C++ with no Qt type: the ticks of the time
// axis, value axes at nice steps, and which labels stand apart.
#pragma once

#include <span>
#include <vector>

namespace charts {

// Ticks of the time axis inside [x_min, x_max], at whole seconds, minutes,
// hours or days in local time, at most `max_count` (and at least one step
// apart), steps no finer than `finest_step_ms`. Times are ms since the epoch;
// `utc_offset_ms` is local time's offset at x_min. A tick at midnight is
// labelled by its date, the first tick by date and time, the others by the
// time of day (with seconds for steps of seconds); steps of days by date
// only, steps of months and more by date and year.
enum class tick_label { time, time_with_seconds, date, date_and_time, date_and_seconds, date_and_year };
struct time_tick {
    long long at;
    tick_label label;
    friend bool operator==(const time_tick&, const time_tick&) = default;
};
std::vector<time_tick> nice_time_ticks(double x_min, double x_max, long long utc_offset_ms, int max_count,
                                       long long finest_step_ms = 60'000);

// A step of 1, 2 or 5 times a power of ten that cuts `span` into at most `max_count` steps.
double nice_step(double span, int max_count);

// A value axis: from `low` to `high` in whole steps.
struct value_axis {
    double low = 0, high = 1, step = 1;
    friend bool operator==(const value_axis&, const value_axis&) = default;
};
// The axis of readings from `low` to `high`: a little wider, so that no point
// stands on its edge, never below 0 for readings that are not, at whole nice
// steps, at most `max_steps` of them (at least 1).
value_axis value_axis_of(double low, double high, int max_steps);
// An axis of amounts: from 0 to a quarter above the largest (100 when there
// is none, `largest` nan), room above the markers for their labels.
value_axis amount_axis_of(double largest, int max_steps);
// An axis zoomed to exactly `low` to `high`, its step the nice one that
// gives at most `max_steps` of them.
value_axis zoomed_axis_of(double low, double high, int max_steps);
// The values an axis labels: its whole steps from `low` to `high`.
std::vector<double> axis_steps(const value_axis& axis);

// A label's box, in pixels.
struct label_box {
    double left, top, right, bottom;
};
// Which labels to print: each one in turn that stands at least `gap` pixels
// clear of every one printed before it. The others are left out (a caller
// tells their values otherwise: hovering, a table). Boxes in order of their
// left edge, each no wider than `widest`, so that a label is compared with
// those that can reach it only.
std::vector<bool> labels_apart(std::span<const label_box> boxes, double gap, double widest);

}  // namespace charts
