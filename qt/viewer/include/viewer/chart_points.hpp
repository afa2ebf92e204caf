// What the history charts draw, worked out without a widget: points of a line,
// their thinning, and the ticks of the time axis.
#pragma once

#include <string_view>
#include <vector>

namespace viewer {

struct chart_point {
    double x = 0, y = 0;
    int record = 0;  // the record it shows
    friend bool operator==(const chart_point&, const chart_point&) = default;
};

// The points of one series.
struct point_group {
    std::vector<chart_point> points;

    // A nan or inf reading has no place on a chart: it is left out.
    void add(double x, double y, int record);
    // Logs shown one after another need not run forward in time; equal x keep their order.
    void sort_by_x();
    // Keeps the lowest and highest point of each of `columns` slices of the x
    // span: what a line of that many pixels can show, at a fraction of the
    // drawing time for long histories. Sorted points only.
    void thin_to(int columns, double x_min, double x_max);
};

// Ticks of the time axis at whole hours or days in local time, at most about
// nine. Times are ms since the epoch; `utc_offset_ms` is local time's offset
// at x_min.
struct time_ticks {
    long long first, last;
    int count;
    std::string_view format;  // of the labels, as QDateTime writes them
    friend bool operator==(const time_ticks&, const time_ticks&) = default;
};
time_ticks nice_time_ticks(double x_min, double x_max, long long utc_offset_ms);

}  // namespace viewer
