// SPDX-License-Identifier: GPL-3.0-or-later
// What the history charts draw, worked out without a widget: which event puts
// which value on which axis, as which series; the chart library draws them.
#pragma once

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ardfunc/history_log_reader.hpp"
#include "charts/points.hpp"

namespace viewer {

struct viewer_record;     // viewer/history_records.hpp
struct missing_reading;  // viewer/history_records.hpp

enum class chart_id { air, soil };

// `events` is the band below the waterings where failed waterings and
// lockouts stand, a lane each: an axis without labels. The chart set's axes
// are in this order.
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

using charts::chart_point;
using charts::point_group;

struct series_points {
    const charted_quantity* quantity;
    int unit;  // the slave or pod of a series per unit, as logged; -1 for stars
    // Points keyed by the record they show.
    point_group group;
};
// "Pod 1 soil moisture" for pod 0 of the log.
std::string series_name(const series_points& series);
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
