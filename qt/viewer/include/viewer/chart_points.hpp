// SPDX-License-Identifier: GPL-3.0-or-later
// What the history charts draw, worked out without a widget: which event puts
// which value on which axis, the points of each series, their thinning, and
// the ticks of the time axis.
#pragma once

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ardfunc/history_log_reader.hpp"

namespace viewer {

struct viewer_record;     // viewer/history_records.hpp
struct missing_reading;  // viewer/history_records.hpp

enum class chart_id { air, soil };

// `events` is the band below the waterings where failed waterings and
// lockouts stand, a lane each: an axis without labels.
enum class chart_axis { air_temperature, humidity, light, soil_temperature, moisture, water, events };

struct rgb {
    int red = 0, green = 0, blue = 0;
};

struct axis_look {
    chart_axis axis;
    chart_id chart;
    const char* title;        // with the unit; nullptr for an axis not shown
    const char* short_title;  // for a chart too low for the title
    enum side_type { left, right } side;
    rgb colour;  // of its labels and title
};
const axis_look& look_of(chart_axis axis);

// How a quantity's points are drawn.
enum class chart_form {
    slave_lines,      // a line per slave in the quantity's colour, the slave told by lightness and dashes
    pod_lines,        // a line per pod in the pod's colour
    faint_pod_lines,  // the same, lighter, dashed and thinner
    pod_dots,         // dots, a series per pod in the pod's colour
    pod_triangles,    // triangles, a series per pod in the pod's colour
    stars,            // one series of markers in the quantity's colour
};
bool is_line(chart_form form);  // slave_lines, pod_lines or faint_pod_lines

// One value that an event puts on a chart.
struct charted_quantity {
    ardfunc::history_event event;
    double (*value)(const ardfunc::history_entry&);
    chart_axis axis;
    chart_form form;
    const char* name;  // of the series; "%1" is a line's slave or pod, as the windows count them
    rgb colour;        // of slave lines (each slave lighter), of stars
    double size;       // in pixels: a line's width, a dot's radius, a marker's width
};
// In the order they are drawn, which is also the legend's.
extern const std::array<charted_quantity, 8> charted_quantities;

// The lane of a failed watering or a lockout on the `events` axis: lockouts
// in lane 0, each pod's failed waterings in a lane of their own above it.
double event_lane(const ardfunc::history_entry& e);

// The readings are single-precision floats or small whole numbers: a float
// holds each exactly, in two thirds of the room a year of points takes.
struct chart_point {
    double x = 0;
    float y = 0;
    int record = 0;  // the record it shows
    friend bool operator==(const chart_point&, const chart_point&) = default;
};

// The points of one series.
struct point_group {
    std::vector<chart_point> points;
    // The x of each reading of the line's unit that was asked for and did
    // not come, in order: the line breaks there.
    std::vector<double> gaps = {};

    // A nan or inf reading has no place on a chart: it is left out.
    void add(double x, double y, int record);
    // The points added from now on come from another log.
    void start_log() { log_starts.push_back(points.size()); }
    // Logs shown one after another need not run forward in time; equal x keep
    // their order. Points already in order, as most are, are left as they
    // are; runs in order (a log each, or as far as x grows) are put one after
    // another when they do not overlap in time, as daily logs do not, and
    // merged otherwise.
    void sort_by_x();
    std::vector<std::size_t> log_starts = {};  // where the points of each log after the first begin
    // Keeps the lowest and highest point of each of `columns` slices of the x
    // span: what a line of that many pixels can show, at a fraction of the
    // drawing time for long histories. Sorted points only.
    void thin_to(int columns, double x_min, double x_max);
};

// What a line through `sorted` (sorted by x) draws on a plot `columns` pixels
// wide that shows x from `x_low` to `x_high`: the points inside, thinned to
// the lowest and highest of each pixel column, and the nearest point beyond
// each edge, so that the line runs on to the edge.
std::vector<chart_point> points_to_draw(const std::vector<chart_point>& sorted, double x_low, double x_high, int columns);

// The runs of `sorted` (sorted by x) that a line joins: it breaks between
// two points when a gap (sorted) lies strictly between them.
std::vector<std::span<const chart_point>> line_runs(std::span<const chart_point> sorted, const std::vector<double>& gaps);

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
// The water axis: from 0 to a quarter above the largest watering (100 mL when
// there is none, `water_max` nan), room above the dots for their labels.
value_axis water_axis_of(double water_max, int max_steps);

// A label's box, in pixels.
struct label_box {
    double left, top, right, bottom;
};
// Which labels to print: each one in turn that stands at least `gap` pixels
// clear of every one printed before it. The others are left out; their
// values are still told by hovering and by the table. Boxes in order of
// their left edge, each no wider than `widest`, so that a label is compared
// with those that can reach it only.
std::vector<bool> labels_apart(std::span<const label_box> boxes, double gap, double widest);

// Up to this many points, a line shows a marker at each: a line of one
// point draws nothing, and a few points joined tell little.
inline constexpr std::size_t few_points = 24;
// Beyond this many points a line is dense: it is drawn solid and thin (dashes
// cost most of the drawing time, and a line that dense shows none anyway),
// and thinned to the plot's pixel columns each time it is painted.
inline constexpr std::size_t dense_points = 300;

struct series_points {
    const charted_quantity* quantity;
    int unit;  // the slave or pod of a series per unit, as logged; -1 for stars
    point_group group;
};
// "Pod 1 soil moisture" for pod 0 of the log.
std::string series_name(const series_points& series);
bool shows_markers(const series_points& series);  // each point, not only a line
bool is_dense(const series_points& series);
// The same for a series of `points` points of `quantity`.
bool shows_markers(const charted_quantity& quantity, std::size_t points);
bool is_dense(const charted_quantity& quantity, std::size_t points);
// Whether `missing` breaks the lines of `quantity` for the slave or pod `unit`.
bool breaks_line(const charted_quantity& quantity, int unit, const missing_reading& missing);

struct charted_points {
    std::vector<series_points> series;  // in the order of charted_quantities, then of units
    // The x span of every record charted, whether its value was drawn or not.
    double x_min = INFINITY, x_max = -INFINITY;
};

// The series of the given records (indices into `records`): a series for each
// slave or pod that has the event, sorted by x, every point kept (dense lines
// are thinned when drawn, to the width they are drawn at); one series of
// stars, sorted by x, left out when it has no point. Each of `missing` is a
// gap in its unit's lines, and widens the span as a record does.
charted_points chart_points_of(const std::vector<viewer_record>& records, const std::vector<int>& rows,
                               const std::vector<missing_reading>& missing = {});

}  // namespace viewer
