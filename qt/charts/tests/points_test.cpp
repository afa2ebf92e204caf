// SPDX-License-Identifier: GPL-3.0-or-later
// The points of a series: numbers only, sorted by time keeping the order of
// equal times, thinned to a plot's pixel columns, cut where the line breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "charts/points.hpp"

namespace charts {

void PrintTo(const chart_point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ", key " << p.key << ")"; }

}  // namespace charts

namespace {

using charts::chart_point;
using charts::point_group;

TEST(SeriesPoints, AReadingThatIsNoNumberIsLeftOut) {
    point_group g;
    g.add(1, 20.5, 0);
    g.add(2, NAN, 1);
    g.add(3, INFINITY, 2);
    g.add(4, -INFINITY, 3);
    g.add(5, -3, 4);
    EXPECT_EQ(g.points, (std::vector<chart_point>{{1, 20.5, 0}, {5, -3, 4}}));
}

// Points come in runs in time order, a source each (a log), the sources in an
// order that is not that of time; equal times keep their order.
TEST(SeriesPoints, SortingByTimeKeepsTheOrderOfEqualTimes) {
    const struct {
        std::vector<double> xs;  // the key of each is its place here
        std::vector<int> keys;   // sorted
        std::set<std::size_t> run_starts = {};
    } cases[] = {
        {{3, 1, 3, 2, 1}, {1, 4, 3, 0, 2}},
        {{1, 2, 3, 4}, {0, 1, 2, 3}},
        // Days 30 and 58, then 31 and 59, then 1: logs of two days each.
        {{30, 30.5, 58, 58.5, 31, 31.5, 59, 1, 1.5}, {7, 8, 0, 1, 4, 5, 2, 3, 6}},
        // The same as logs of one day each, in the order of their names.
        {{30, 30.5, 58, 58.5, 31, 31.5, 59, 1, 1.5}, {7, 8, 0, 1, 4, 5, 2, 3, 6}, {2, 4, 6, 7}},
        {{5, 6, 7, 1, 2, 3}, {3, 4, 5, 0, 1, 2}, {3}},
        // Two logs that share a stretch of time.
        {{1, 3, 5, 2, 3, 4}, {0, 3, 1, 4, 5, 2}, {3}},
        {{2, 2, 1, 2, 2, 1, 2}, {2, 5, 0, 1, 3, 4, 6}},
        {{2, 2, 1, 2, 2, 1, 2}, {2, 5, 0, 1, 3, 4, 6}, {2, 5}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        point_group g;
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            if (c.run_starts.contains(i)) g.start_run();
            g.add(c.xs[i], 0, int(i));
        }
        g.sort_by_x();
        std::vector<int> keys;
        for (const chart_point& p : g.points) keys.push_back(p.key);
        EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.xs);
    }
}

struct thinning_case {
    const char* name;
    friend void PrintTo(const thinning_case& c, std::ostream* out) { *out << c.name; }
    std::vector<double> ys;  // at x = 0, 1, 2 ...; key = 10 * x
    int columns;
    double x_min, x_max;
    std::vector<int> kept;  // the x of each point kept
};

class Thinning : public testing::TestWithParam<thinning_case> {};

TEST_P(Thinning, KeepsWhatALineOfThatManyColumnsShows) {
    const thinning_case& c = GetParam();
    point_group g;
    for (std::size_t i = 0; i < c.ys.size(); ++i) g.add(double(i), c.ys[i], 10 * int(i));
    g.thin_to(c.columns, c.x_min, c.x_max);
    std::vector<chart_point> expected;
    for (int x : c.kept) expected.push_back({double(x), float(c.ys[std::size_t(x)]), 10 * x});
    EXPECT_EQ(g.points, expected);
}

INSTANTIATE_TEST_SUITE_P(
    SeriesPoints, Thinning,
    testing::Values(
        thinning_case{"NoMoreThanTwoPerColumnAreLeftAsTheyAre", {5, 1, 9, 3}, 2, 0, 10, {0, 1, 2, 3}},
        thinning_case{"AnEmptySpanIsLeftAsItIs", {5, 1, 9, 3, 4, 7}, 2, 3, 3, {0, 1, 2, 3, 4, 5}},
        // Columns of width 5: lowest then highest in the first, highest then lowest in the second.
        thinning_case{"EachColumnKeepsItsLowestAndHighestInTimeOrder", {5, 1, 9, 3, 4, 7, 8, 2, 6, 3}, 2, 0, 10, {1, 2, 6, 7}},
        // Of several equal lowest or highest values, the first is kept.
        thinning_case{"TheFirstOfEqualExtremesIsKept", {4, 1, 1, 9, 9, 6, 2, 8, 2, 8}, 2, 0, 10, {1, 3, 6, 7}},
        // A column whose lowest and highest are one point keeps that point.
        thinning_case{"AColumnOfOnePointKeepsIt", {5, 1, 9, 3, 4, 7}, 2, 0, 10, {1, 2, 5}},
        thinning_case{"AColumnOfEqualValuesKeepsItsFirst", {2, 2, 2, 2, 2, 2, 2}, 2, 0, 6, {0, 3, 6}}),
    [](const testing::TestParamInfo<thinning_case>& info) { return info.param.name; });

struct drawing_case {
    const char* name;
    friend void PrintTo(const drawing_case& c, std::ostream* out) { *out << c.name; }
    std::vector<double> ys;  // at x = 0, 1, 2 ...; key = 10 * x
    double x_low, x_high;
    int columns;
    std::vector<int> drawn;  // the x of each point drawn
};

class PointsToDraw : public testing::TestWithParam<drawing_case> {};

TEST_P(PointsToDraw, AreThoseOfTheSpanThinnedToItsPixelsAndOneBeyondEachEdge) {
    const drawing_case& c = GetParam();
    point_group g;
    for (std::size_t i = 0; i < c.ys.size(); ++i) g.add(double(i), c.ys[i], 10 * int(i));
    std::vector<chart_point> expected;
    for (int x : c.drawn) expected.push_back({double(x), float(c.ys[std::size_t(x)]), 10 * x});
    EXPECT_EQ(charts::points_to_draw(g.points, c.x_low, c.x_high, c.columns), expected);
}

INSTANTIATE_TEST_SUITE_P(
    SeriesPoints, PointsToDraw,
    testing::Values(
        drawing_case{"NoPointsDrawNothing", {}, 0, 10, 100, {}},
        drawing_case{"AWidePlotDrawsEveryPoint", {5, 1, 9, 3, 4, 7}, 0, 5, 100, {0, 1, 2, 3, 4, 5}},
        // Columns of width 5: lowest then highest in the first, highest then lowest in the second.
        drawing_case{"ANarrowPlotKeepsTheLowestAndHighestOfEachColumn", {5, 1, 9, 3, 4, 7, 8, 2, 6, 3}, 0, 10, 2, {1, 2, 6, 7}},
        // Zoomed to 3..5.5 over one pixel: 2 and 6 lead the line to the edges.
        drawing_case{"AZoomedSpanKeepsTheNeighboursBeyondItsEdges", {5, 1, 9, 3, 4, 7, 8, 2}, 3, 5.5, 1, {2, 3, 5, 6}},
        drawing_case{"ASpanBeforeEveryPointDrawsTheLineFromTheFirst", {5, 1, 9}, -10, -5, 100, {0}},
        drawing_case{"ASpanAfterEveryPointDrawsTheLineToTheLast", {5, 1, 9}, 5, 10, 100, {2}},
        drawing_case{"ASpanBetweenTwoPointsDrawsTheLineJoiningThem", {5, 1, 9, 3}, 1.2, 1.8, 100, {1, 2}},
        drawing_case{"NoColumnsCountAsOne", {5, 1, 9, 3, 6}, 0, 5, 0, {1, 2}}),
    [](const testing::TestParamInfo<drawing_case>& info) { return info.param.name; });

struct runs_case {
    const char* name;
    friend void PrintTo(const runs_case& c, std::ostream* out) { *out << c.name; }
    int count;                           // points at x = 0, 1, 2 ...
    std::vector<double> gaps;
    std::vector<std::vector<int>> runs;  // the x of each run's points
};

class LineRuns : public testing::TestWithParam<runs_case> {};

TEST_P(LineRuns, BreakWhereAGapLiesBetweenTwoPoints) {
    const runs_case& c = GetParam();
    std::vector<chart_point> points;
    for (int x = 0; x < c.count; ++x) points.push_back({double(x), 5, x});
    std::vector<std::vector<int>> got;
    for (const auto run : charts::line_runs(points, c.gaps)) {
        got.emplace_back();
        for (const chart_point& p : run) got.back().push_back(int(p.x));
    }
    EXPECT_EQ(got, c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    SeriesPoints, LineRuns,
    testing::Values(runs_case{"NoPointsNoRun", 0, {1.5}, {}},
                    runs_case{"NoGapsOneRun", 4, {}, {{0, 1, 2, 3}}},
                    runs_case{"AGapBetweenTwoPointsBreaksTheLineThere", 5, {1.5}, {{0, 1}, {2, 3, 4}}},
                    // A reading missing before the first or after the last leaves no line to break.
                    runs_case{"GapsBeyondTheEndsBreakNothing", 3, {-1, 2.5, 7}, {{0, 1, 2}}},
                    // Only a gap strictly between two points breaks the line.
                    runs_case{"AGapAtAPointBreaksNothing", 3, {1}, {{0, 1, 2}}},
                    runs_case{"SeveralGapsBetweenTwoPointsBreakItOnce", 4, {0.2, 0.5, 0.7, 2.5}, {{0}, {1, 2}, {3}}},
                    runs_case{"EachPointBetweenGapsIsARunOfItsOwn", 3, {0.5, 1.5}, {{0}, {1}, {2}}}),
    [](const testing::TestParamInfo<runs_case>& info) { return info.param.name; });

}  // namespace

// A line with many points to a pixel column is thinned from the extremes of
// its blocks: each column keeps its lowest and highest, as when thinned from
// every point, when blocks do not straddle columns; and every point drawn is
// one of the line's.
TEST(SeriesPoints, ManyPointsToAColumnAreThinnedFromTheirBlocksExtremesAlike) {
    std::vector<chart_point> line;
    for (int i = 0; i < 64 * 1024; ++i) {
        line.push_back({double(i), float((i * 7919) % 1000 + (i % 4096 == 100 ? 5000 : 0)), i});  // a spike now and then
    }
    const std::vector<chart_point> extremes = charts::block_extremes(line);
    EXPECT_LE(extremes.size(), line.size() / charts::extremes_block * 2);
    for (const int columns : {64, 100, 999}) {  // 1,024 points to a column (whole blocks), then straddling
        SCOPED_TRACE(columns);
        const double low = 0, high = double(line.size());
        const std::vector<chart_point> from_extremes = charts::points_to_draw(line, extremes, low, high, columns);
        const std::vector<chart_point> from_all = charts::points_to_draw(line, low, high, columns);
        for (const chart_point& p : from_extremes) EXPECT_EQ(line[std::size_t(p.key)], p);
        const auto extent = [&](const std::vector<chart_point>& points) {
            std::map<int, std::pair<float, float>> columns_seen;
            for (const chart_point& p : points) {
                const int column = int(p.x * columns / high);
                auto [at, fresh] = columns_seen.try_emplace(column, p.y, p.y);
                at->second = {std::min(at->second.first, p.y), std::max(at->second.second, p.y)};
            }
            return columns_seen;
        };
        if (columns == 64) {
            EXPECT_EQ(extent(from_extremes), extent(from_all));
        } else {
            // Every spike is a block's own extreme: none is missed.
            const auto spikes = [](const std::vector<chart_point>& points) {
                return std::count_if(points.begin(), points.end(), [](const chart_point& p) { return p.y >= 5000; });
            };
            EXPECT_EQ(spikes(from_extremes), spikes(from_all));
        }
    }
}
