// SPDX-License-Identifier: GPL-3.0-or-later
// The points of a series and what a line through them draws, in plain C++
// with no Qt type: sorting, thinning to a plot's pixel columns, the runs a
// line joins between its gaps.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace charts {

// Readings are single-precision floats or small whole numbers: a float holds
// each exactly, in two thirds of the room a year of points takes.
struct chart_point {
    double x = 0;
    float y = 0;
    int key = 0;  // what the caller knows the point by (an index into its records, say)
    friend bool operator==(const chart_point&, const chart_point&) = default;
};

// The points of one series as they are gathered.
struct point_group {
    std::vector<chart_point> points;
    // The x of each moment where the line breaks (a reading asked for that
    // did not come), in order.
    std::vector<double> gaps = {};

    // A nan or inf reading has no place on a chart: it is left out.
    void add(double x, double y, int key);
    // The points added from now on come from another source (another file).
    void start_run() { run_starts.push_back(points.size()); }
    // Sources shown one after another need not run forward in time; equal x
    // keep their order. Points already in order, as most are, are left as
    // they are; runs in order (a source each, or as far as x grows) are put
    // one after another when they do not overlap in time, as daily files do
    // not, and merged otherwise.
    void sort_by_x();
    std::vector<std::size_t> run_starts = {};  // where the points of each source after the first begin
    // Keeps the lowest and highest point of each of `columns` slices of the x
    // span: what a line of that many pixels can show, at a fraction of the
    // drawing time for long series. Sorted points only.
    void thin_to(int columns, double x_min, double x_max);
};

// What a line through `sorted` (sorted by x) draws on a plot `columns` pixels
// wide that shows x from `x_low` to `x_high`: the points inside, thinned to
// the lowest and highest of each pixel column, and the nearest point beyond
// each edge, so that the line runs on to the edge.
std::vector<chart_point> points_to_draw(const std::vector<chart_point>& sorted, double x_low, double x_high, int columns);

// The lowest and highest point of each `extremes_block` points of `sorted`
// in a row (one point when they are the same), in time order: what a line
// through them shows where a pixel column holds many blocks, at a fraction of
// the points to look at.
inline constexpr std::size_t extremes_block = 16;
std::vector<chart_point> block_extremes(const std::vector<chart_point>& sorted);
// points_to_draw, thinned from `extremes` (block_extremes of `sorted`) where
// the plot's columns hold more than a few blocks each. Each point drawn is
// one of `sorted`; a column's lowest and highest may be missed only inside a
// block that the column shares with the next, which is not a block's own.
std::vector<chart_point> points_to_draw(const std::vector<chart_point>& sorted, const std::vector<chart_point>& extremes,
                                        double x_low, double x_high, int columns);

// The runs of `sorted` (sorted by x) that a line joins: it breaks between
// two points when a gap (sorted) lies strictly between them.
std::vector<std::span<const chart_point>> line_runs(std::span<const chart_point> sorted, const std::vector<double>& gaps);

// Up to this many points, a line shows a marker at each: a line of one
// point draws nothing, and a few points joined tell little.
inline constexpr std::size_t few_points = 24;
// Beyond this many points a line is dense: it is drawn solid and thin (dashes
// cost most of the drawing time, and a line that dense shows none anyway),
// and thinned to the plot's pixel columns each time it is painted.
inline constexpr std::size_t dense_points = 300;

}  // namespace charts
