// SPDX-License-Identifier: GPL-3.0-or-later
// The readings a watch keeps, a round at a time.
#include "master_panel/watch_readings.hpp"

namespace master_panel {

watch_readings::watch_readings(std::chrono::milliseconds kept) : kept_ms_(static_cast<double>(kept.count())) {
    shown_.logs.push_back({"watch", {}, {}});
    shown_.dated = true;
}

void watch_readings::add_round(double x, const std::vector<ardfunc::history_entry>& read,
                               const std::vector<viewer::unit_ref>& missing) {
    for (const ardfunc::history_entry& e : read) {
        entries_.push_back(e);
        shown_.records.push_back({0, &entries_.back(), x});
    }
    for (const viewer::unit_ref& unit : missing) shown_.missing.push_back({x, unit});
    // Oldest first: what is dropped is at the front, and only it is looked at.
    const double oldest = x - kept_ms_;
    std::size_t dropped = 0;
    while (dropped < shown_.records.size() && shown_.records[dropped].x < oldest) ++dropped;
    shown_.records.erase(shown_.records.begin(), shown_.records.begin() + static_cast<std::ptrdiff_t>(dropped));
    for (std::size_t i = 0; i < dropped; ++i) entries_.pop_front();
    dropped_ = dropped;
    std::size_t gaps = 0;
    while (gaps < shown_.missing.size() && shown_.missing[gaps].x < oldest) ++gaps;
    shown_.missing.erase(shown_.missing.begin(), shown_.missing.begin() + static_cast<std::ptrdiff_t>(gaps));
}

void watch_readings::clear() {
    entries_.clear();
    shown_.records.clear();
    shown_.missing.clear();
    dropped_ = 0;
}

}  // namespace master_panel
