// SPDX-License-Identifier: GPL-3.0-or-later
// The lanes under the soil chart's plot: lockouts in the lowest, each pod's
// failed waterings in one of its own above, only lanes with an event, each a
// row of the band with room for its markers.
#include <QPainter>
#include <algorithm>

#include "chart_painting.hpp"

namespace viewer {

double lane_row_height(double height, std::size_t count) {
    if (count == 0) return 0;
    // Room for a marker, and no more than a third of the chart for all of them.
    return std::clamp(height / 3 / static_cast<double>(count), 9.0, 18.0);
}

std::vector<double> lanes_of(const std::vector<drawn_series>& series) {
    std::vector<double> lanes;
    for (const drawn_series& drawn : series) {
        if (drawn.quantity->axis != chart_axis::events) continue;
        for (const chart_point& p : drawn.points) lanes.push_back(p.y);
    }
    std::sort(lanes.begin(), lanes.end());
    lanes.erase(std::unique(lanes.begin(), lanes.end()), lanes.end());
    return lanes;
}

void paint_lanes(QPainter& painter, const chart_frame& f) {
    if (f.lanes.isEmpty()) return;
    painter.save();
    painter.fillRect(f.lanes, QColor(246, 246, 246));
    for (std::size_t k = 1; k < f.lane_values.size(); ++k) {
        const double y = f.lanes.bottom() - static_cast<double>(k) * f.lane_height();
        paint_rule(painter, QPointF(f.lanes.left(), y), f.lanes.width(), Qt::Horizontal, QColor(228, 228, 228));
    }
    // The plot's foot: the 0 of its amounts.
    paint_rule(painter, f.lanes.topLeft(), f.lanes.width(), Qt::Horizontal, QColor(170, 170, 170));
    painter.restore();
}

}  // namespace viewer
