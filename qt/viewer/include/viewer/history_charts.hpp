// SPDX-License-Identifier: GPL-3.0-or-later
// The history's two charts: air (per slave) above soil (per pod, with the
// waterings and the lanes of failures and lockouts), drawn by the chart
// library from the records on show: which event puts which value on which
// axis, each pod's colour, the waterings' amounts printed beside their dots.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "charts/chart_set.hpp"
#include "viewer/chart_points.hpp"
#include "viewer/history_records.hpp"

namespace viewer {

// The chart of `id` in the chart set, and the set's axis of `axis`.
constexpr std::size_t index_of(chart_id id) { return static_cast<std::size_t>(id); }
constexpr std::size_t index_of(chart_axis axis) { return static_cast<std::size_t>(axis); }

// The chart set's axes, in chart_axis order.
std::vector<charts::axis_spec> history_axes();
// How the series of `quantity` for the slave or pod `unit` is drawn.
charts::series_style style_of(const charted_quantity& quantity, int unit);

class history_charts {
public:
    // Paints into these views; the points' keys are indices into the records on show.
    history_charts(charts::chart_view* air_view, charts::chart_view* soil_view);

    // Replaces every series by those of the given records (indices into
    // shown.records), over the whole time span.
    void draw(const history_on_show& shown, const std::vector<int>& rows);
    // Brings the charts drawn last to the given records, as readings come:
    // series keep their visibility; the span follows the whole span while
    // that is shown, and otherwise stays where the user zoomed or panned it
    // (cut to the new whole span). True when the list of series changed: a
    // legend needs filling.
    bool update(const history_on_show& shown, const std::vector<int>& rows);
    // update() for charts drawn last from every record of a list in time
    // order that has since let go of its first `dropped` records and gained
    // some after the others, which kept their order (a live watch's
    // readings): at the cost of the records gained and let go, not of those
    // kept. Records gained that go back in time are taken as update() takes them.
    bool slide(const history_on_show& shown, std::size_t dropped);

    // Rings the points of one record; -1 clears.
    void highlight(int record);

    charts::chart_set& set() { return set_; }
    const charts::chart_set& set() const { return set_; }
    const std::vector<charts::series>& series() const { return set_.all_series(); }

private:
    // The series of `points`, and who each is, in their order.
    std::vector<charts::series> series_of(charted_points& points);
    bool take(const history_on_show& shown, const std::vector<int>& rows, charts::chart_scene::span_rule rule);

    charts::chart_set set_;
    // The quantity and unit of each series of the set, in its order.
    std::vector<std::pair<const charted_quantity*, int>> identities_;
    const history_on_show* shown_ = nullptr;
    bool dated_ = false;
    std::size_t records_taken_ = 0;
    bool every_record_ = false;   // of those taken, in their order
    bool in_time_order_ = false;  // the records taken
};

}  // namespace viewer
