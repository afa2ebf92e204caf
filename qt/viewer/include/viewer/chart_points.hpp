// What the history charts draw, worked out without a widget: which event puts
// which value on which axis, the points of each series, their thinning, and
// the ticks of the time axis.
#pragma once

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "ardfunc/history_log_reader.hpp"

namespace viewer {

struct viewer_record;  // viewer/history_records.hpp

enum class chart_id { air, soil };

enum class chart_axis { air_temperature, humidity, light, soil_temperature, moisture, water };

struct rgb {
    int red = 0, green = 0, blue = 0;
};

struct axis_look {
    chart_axis axis;
    chart_id chart;
    const char* title;  // with the unit
    enum side_type { left, right } side;
    rgb colour;  // of its labels and title
};
const axis_look& look_of(chart_axis axis);

// How a quantity's points are drawn.
enum class chart_form {
    slave_lines,      // a line per slave in the quantity's colour, the slave told by lightness and dashes
    pod_lines,        // a line per pod in the pod's colour
    faint_pod_lines,  // the same, lighter, dashed and thinner
    pod_dots,         // one series of dots, each in its pod's colour
    stars,            // one series of markers
    triangles,
};

// One value that an event puts on a chart.
struct charted_quantity {
    ardfunc::history_event event;
    double (*value)(const ardfunc::history_entry&);
    chart_axis axis;
    chart_form form;
    const char* name;  // of the series; "%1" is a line's slave or pod
    rgb colour;        // of slave lines (each slave lighter), of a series of dots or markers
    double size;       // in pixels: a line's width, a dot's radius, a marker's width
};
// In the order they are drawn, which is also the legend's.
extern const std::array<charted_quantity, 8> charted_quantities;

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

struct series_points {
    const charted_quantity* quantity;
    int unit;  // the slave or pod of a line; -1 for dots and markers
    point_group group;
};

struct charted_points {
    std::vector<series_points> series;  // in the order of charted_quantities, then of units
    // The x span of every record charted, whether its value was drawn or not.
    double x_min = INFINITY, x_max = -INFINITY;
};

// The series of the given records (indices into `records`): a line for each
// slave or pod that has the event, sorted by x and thinned to `line_columns`
// over the whole span; one series of dots or markers for every unit, sorted
// by x (equal x by unit), left out when it has no point.
charted_points chart_points_of(const std::vector<viewer_record>& records, const std::vector<int>& rows, int line_columns);

}  // namespace viewer
