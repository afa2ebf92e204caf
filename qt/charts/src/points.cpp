// SPDX-License-Identifier: GPL-3.0-or-later
// The points of a series: sorted, thinned, cut into the runs a line joins.
#include "charts/points.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace charts {

// Prepares the points of a series for drawing. A point_group collects readings, sorts them by x
// and can thin them; the free functions take vectors that are already sorted, which they rely on
// and do not check. Thinning keeps the lowest and highest point of each pixel column, so that
// peaks survive. points_to_draw cuts out the span in view with one neighbour on either side, so
// that lines reach the plot's edges, and line_runs splits such a result at the gaps.
void point_group::add(double x, double y, int key) {
    // Only y is tested: x must be a number already, since a NaN there would break the order that
    // sorting relies on.
    if (!std::isfinite(y)) return;
    points.push_back({x, static_cast<float>(y), key});
}

// Makes use of stretches already in order: sorted points stay untouched, stretches that do not
// overlap are copied in the order of their starts, and only the rest is merged. run_starts is
// cleared on every path, as its indices fit the unsorted points only.
void point_group::sort_by_x() {
    const auto by_x = [](const chart_point& a, const chart_point& b) { return a.x < b.x; };
    if (std::is_sorted(points.begin(), points.end(), by_x)) {
        run_starts.clear();
        return;
    }
    // Where each run in order ends: at each source's end, and wherever x falls.
    std::vector<std::size_t> ends;
    // This iterator only moves forward, so run_starts has to be ascending.
    auto run_start = run_starts.begin();
    for (std::size_t i = 1; i < points.size(); ++i) {
        while (run_start != run_starts.end() && *run_start < i) ++run_start;
        // A source's start cuts even where x rises. With sources 1 2, 5 6 and 3 4, the cut before
        // 5 gives three runs that can simply be reordered; without it, 1 2 5 6 would overlap 3 4
        // and need merging.
        if (points[i].x < points[i - 1].x || (run_start != run_starts.end() && *run_start == i)) ends.push_back(i);
    }
    run_starts.clear();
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
            // With an odd number of runs the last has no partner: its second range is empty and
            // the merge only copies it. The copy is needed, as the swap below makes `merged` the
            // points.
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
    // A column gives up to two points, so this few are copied as they are. An empty span is copied
    // too, as it would divide by zero below.
    if (count <= static_cast<std::size_t>(2 * columns) || x_max <= x_min) {
        out.insert(out.end(), first, end);
        return;
    }
    const double per_column = columns / (x_max - x_min);
    auto i = first;
    while (i != end) {
        // With 100 columns over 0 to 50 there are 2 to a unit, so x 3.2 falls in column 6. A point
        // exactly at x_max gets a column of its own past the last.
        const auto column = static_cast<long long>((i->x - x_min) * per_column);
        auto low = i, high = i, next = i;
        while (next != end && static_cast<long long>((next->x - x_min) * per_column) == column) {
            // Strict comparisons keep the first of equal values, so a flat column leaves low and
            // high on the same point.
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


std::vector<chart_point> block_extremes(const std::vector<chart_point>& sorted) {
    std::vector<chart_point> out;
    out.reserve(sorted.size() / extremes_block * 2 + 2);
    for (auto first = sorted.begin(); first != sorted.end();) {
        // The rest is measured before the step, so that the iterator never passes the end.
        const auto end = sorted.end() - first > static_cast<std::ptrdiff_t>(extremes_block) ? first + extremes_block : sorted.end();
        // minmax_element gives the first lowest and the last highest, so a flat block yields its
        // first and last point.
        const auto [low, high] = std::minmax_element(first, end, [](const chart_point& a, const chart_point& b) { return a.y < b.y; });
        out.push_back(*std::min(low, high));
        if (low != high) out.push_back(*std::max(low, high));
        first = end;
    }
    return out;
}

// `extremes` has to be block_extremes of the same `sorted`. It stands in for the full series when
// many points are in view, so that thinning reads two points of a block at most.
std::vector<chart_point> points_to_draw(const std::vector<chart_point>& sorted, const std::vector<chart_point>& extremes,
                                        double x_low, double x_high, int columns) {
    const auto by_x = [](const chart_point& p, double x) { return p.x < x; };
    const auto first = std::lower_bound(sorted.begin(), sorted.end(), x_low, by_x);
    const auto end = std::upper_bound(first, sorted.end(), x_high, [](double x, const chart_point& p) { return x < p.x; });
    // Were a block 10 points, 800 columns would read the full series up to 16000 points in view.
    if (static_cast<std::size_t>(end - first) <= 2 * extremes_block * static_cast<std::size_t>(std::max(columns, 1))) {
        return points_to_draw(sorted, x_low, x_high, columns);
    }
    const auto inner = std::lower_bound(extremes.begin(), extremes.end(), x_low, by_x);
    const auto inner_end = std::upper_bound(inner, extremes.end(), x_high, [](double x, const chart_point& p) { return x < p.x; });
    std::vector<chart_point> out;
    out.reserve(2 * static_cast<std::size_t>(std::max(columns, 1)) + 2);
    // The neighbours come from the full series, so that the line leaves the plot towards the point
    // really next to it.
    if (first != sorted.begin()) out.push_back(*(first - 1));
    thin_into(inner, inner_end, std::max(columns, 1), x_low, x_high, out);
    if (end != sorted.end()) out.push_back(*end);
    return out;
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

// The runs are views into `sorted` and last only as long as its storage. `gaps` has to be
// ascending; no points give no runs.
std::vector<std::span<const chart_point>> line_runs(std::span<const chart_point> sorted, const std::vector<double>& gaps) {
    std::vector<std::span<const chart_point>> runs;
    std::size_t start = 0;
    auto gap = gaps.begin();
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        while (gap != gaps.end() && *gap <= sorted[i - 1].x) ++gap;
        if (gap == gaps.end()) break;
        // Points at 1, 2, 5 and 6 with a gap at 3 are cut before 5. A gap exactly at a point's x
        // cuts nothing.
        if (*gap < sorted[i].x) {
            runs.push_back(sorted.subspan(start, i - start));
            start = i;
        }
    }
    if (start < sorted.size()) runs.push_back(sorted.subspan(start));
    return runs;
}

}  // namespace charts
