// SPDX-License-Identifier: GPL-3.0-or-later
// A line's points summed up over stretches of local time, in plain C++ with
// no Qt type: each hour's or each day's lowest, mean and highest, for a plot
// where the line has more points than pixels and a stretch is a few pixels wide.
#pragma once

#include <functional>
#include <vector>

#include "charts/points.hpp"

namespace charts {

struct band_bucket {
    double start, end;  // the stretch of time, [start, end)
    float low, mean, high;
    friend bool operator==(const band_bucket&, const band_bucket&) = default;
};

struct band_level {
    long long width_ms;                // of each stretch: an hour or a day
    std::vector<band_bucket> buckets;  // those with points, in time order
};

inline constexpr long long hour_ms = 3'600'000, day_ms = 24 * hour_ms;

// The buckets of `sorted` (by x, ms since the epoch) of `width_ms` (a whole
// number of hours, at most a day) in local time, which stands `local_offset(x)`
// ms from UTC: asked once a day of the points (local time changes its offset
// at most twice a year).
std::vector<band_bucket> time_buckets(const std::vector<chart_point>& sorted, long long width_ms,
                                      const std::function<long long(double)>& local_offset);

// The hours and the days of `sorted`, finest first.
std::vector<band_level> band_levels(const std::vector<chart_point>& sorted, const std::function<long long(double)>& local_offset);

// A stretch at most this many pixels wide sums up a line that has more
// points than pixels in the span on show.
inline constexpr double widest_band_pixels = 5;
// The level that a plot of `columns` pixels showing [x_low, x_high] draws
// of a line with `points` points in that span: the widest of `levels` at most
// widest_band_pixels wide, where the points outnumber the columns; none
// (the points as they are) otherwise.
const band_level* band_level_for(const std::vector<band_level>& levels, std::size_t points, double x_low, double x_high,
                                 int columns);

}  // namespace charts
