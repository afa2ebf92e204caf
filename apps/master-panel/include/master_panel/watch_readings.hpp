// SPDX-License-Identifier: GPL-3.0-or-later
// The readings a watch keeps for its charts: a round's added, those older than
// what is kept dropped, at a cost that does not grow with what is kept.
#pragma once

#include <chrono>
#include <deque>
#include <vector>

#include "ardfunc/history_record.hpp"
#include "viewer/history_records.hpp"

namespace master_panel {

class watch_readings {
public:
    explicit watch_readings(std::chrono::milliseconds kept);

    // A round's readings and the units that gave none, at `x` (ms since the
    // epoch, the round's time); then every reading and gap older than `kept`
    // before `x` is dropped (one exactly `kept` old stays).
    void add_round(double x, const std::vector<ardfunc::history_entry>& read,
                   const std::vector<viewer::unit_ref>& missing);
    void clear();
    // How many readings the last round let go of, from the front.
    std::size_t dropped() const { return dropped_; }

    // Oldest first.
    const std::deque<ardfunc::history_entry>& entries() const { return entries_; }
    // As the charts take them: a record for each reading, the gaps.
    const viewer::history_on_show& shown() const { return shown_; }

private:
    double kept_ms_;
    // A deque: adding at its end and dropping at its front leave the other
    // readings where they are, so that the records keep pointing at them.
    std::deque<ardfunc::history_entry> entries_;
    viewer::history_on_show shown_;
    std::size_t dropped_ = 0;
};

}  // namespace master_panel
