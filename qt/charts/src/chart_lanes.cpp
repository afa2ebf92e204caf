// SPDX-License-Identifier: GPL-3.0-or-later
// The lanes under a chart's plot painted: a row of markers for each value of
// its lanes' axis that a series holds, lowest at the bottom.
#include <QPainter>
#include <algorithm>

#include "chart_painting.hpp"

namespace charts {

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
