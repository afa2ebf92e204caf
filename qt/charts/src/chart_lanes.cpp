// SPDX-License-Identifier: GPL-3.0-or-later
// The lanes under a chart's plot: a row of markers for each value of its
// lanes' axis that a series holds, lowest at the bottom, each a row of the
// band with room for its markers.
#include <QPainter>
#include <algorithm>

#include "chart_painting.hpp"

namespace charts {

std::vector<double> lanes_of(const std::vector<series>& all, std::size_t lanes_axis) {
    std::vector<double> lanes;
    for (const series& drawn : all) {
        if (drawn.axis != lanes_axis) continue;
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
    // The plot's foot: the 0 of its amounts, if any.
    paint_rule(painter, f.lanes.topLeft(), f.lanes.width(), Qt::Horizontal, QColor(170, 170, 170));
    painter.restore();
}

}  // namespace charts
