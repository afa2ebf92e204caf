// SPDX-License-Identifier: GPL-3.0-or-later
// The room around a chart's axes, shared by its layout and its painting.
// Private to the chart library.
#pragma once

namespace charts {

// Pixels of a tick, between a value axis's labels and its title, and around them.
inline constexpr double tick_length = 4, label_gap = 3, title_gap = 4, edge_gap = 4;

}  // namespace charts
