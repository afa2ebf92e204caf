// The charts' points and time ticks; no Qt here, so tests need no window.
#include "viewer/chart_points.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace viewer {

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
        const std::size_t first = std::min(low, high), second = std::max(low, high);
        for (std::size_t k : {first, second}) {
            if (k == second && second == first) break;
            kept.push_back(points[k]);
        }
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

}  // namespace viewer
