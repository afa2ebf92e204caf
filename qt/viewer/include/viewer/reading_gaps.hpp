// SPDX-License-Identifier: GPL-3.0-or-later
// Where a slave's or pod's readings stop for far longer than their usual
// spacing: named in the summary, and a break in the unit's chart lines.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "viewer/history_on_show.hpp"

namespace viewer {

// Each slave's and pod's records, by index: 4 bytes a record beside its 32.
class records_of_units {
public:
    void add(unit_ref unit, int record);
    // Slaves, then pods, each in number order.
    void for_each(const std::function<void(unit_ref, std::vector<int>&)>& visit);

private:
    // Units numbered as a byte, as a record that packs holds them, without a look-up.
    std::array<std::vector<int>, 512> packed_;
    std::map<unit_ref, std::vector<int>> others_;
};

// The gaps in each slave's and pod's sensor readings: where two readings
// stand more than gap_factor times the unit's median spacing apart. A unit
// needs min_spacings_for_gaps spacings of its own before any is judged. Also
// marks each gap in `missing`, so that the charts break the unit's lines there.
inline constexpr double gap_factor = 10;
inline constexpr int min_spacings_for_gaps = 8;
void find_gaps(history_on_show& shown);
// The same, with each unit's records listed already.
void find_gaps(history_on_show& shown, records_of_units& units);

}  // namespace viewer
