// SPDX-License-Identifier: GPL-3.0-or-later
// A line's hours and days summed up.
#include "charts/bands.hpp"

#include <algorithm>
#include <cmath>

#include "charts/scales.hpp"

namespace charts {

// One pass, which needs the points in x order: a point joins the newest bucket while its x lies
// before that bucket's end, and otherwise opens a new one. Stretches without points get no bucket,
// so neighbours in the result need not touch in time.
std::vector<band_bucket> time_buckets(const std::vector<chart_point>& sorted, long long width_ms,
                                      const std::function<long long(double)>& local_offset) {
    std::vector<band_bucket> buckets;
    long long offset_day = 0, offset = 0;
    bool offset_known = false;
    double sum = 0;
    long long count = 0;
    const auto close = [&] {
        // Until a bucket is closed its mean is only its first value. The count is 0 just once,
        // before the first point, when there is no bucket to write to.
        if (count > 0) buckets.back().mean = static_cast<float>(sum / static_cast<double>(count));
    };
    for (const chart_point& p : sorted) {
        if (!buckets.empty() && p.x < buckets.back().end) {
            band_bucket& b = buckets.back();
            b.low = std::min(b.low, p.y);
            b.high = std::max(b.high, p.y);
            sum += static_cast<double>(p.y);
            ++count;
            continue;
        }
        close();
        const auto at = static_cast<long long>(std::floor(p.x));
        const long long day = floor_to(at, day_ms, 0) / day_ms;
        // The offset is asked for again only when a bucket opens on another UTC day than the last
        // one asked about.
        if (!offset_known || day != offset_day) {
            offset = local_offset(p.x);
            offset_day = day;
            offset_known = true;
        }
        const long long start = floor_to(at, width_ms, offset);
        buckets.push_back({static_cast<double>(start), static_cast<double>(start + width_ms), p.y, p.y, p.y});
        sum = static_cast<double>(p.y);
        count = 1;
    }
    // No later point closes the last bucket, so its mean is set here.
    close();
    return buckets;
}

std::vector<band_level> band_levels(const std::vector<chart_point>& sorted, const std::function<long long(double)>& local_offset) {
    return {{hour_ms, time_buckets(sorted, hour_ms, local_offset)}, {day_ms, time_buckets(sorted, day_ms, local_offset)}};
}

// Takes the last level whose bands are narrow enough, so the levels must come narrowest first, as
// band_levels lists them. Ten days on 960 columns make an hour 4 pixels and a day 96. Null when
// even the first is too wide, or when the points are no more than the columns.
const band_level* band_level_for(const std::vector<band_level>& levels, std::size_t points, double x_low, double x_high,
                                 int columns) {
    if (!(x_high > x_low) || columns < 1 || points <= static_cast<std::size_t>(columns)) return nullptr;
    const double pixels_per_ms = columns / (x_high - x_low);
    const band_level* chosen = nullptr;
    for (const band_level& level : levels) {
        if (static_cast<double>(level.width_ms) * pixels_per_ms <= widest_band_pixels) chosen = &level;
    }
    return chosen;
}

}  // namespace charts
