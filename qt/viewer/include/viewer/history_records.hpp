// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the logs on show: one list across logs, the filter, the texts
// that the table and the summary show.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "ardfunc/history_log_reader.hpp"

namespace viewer {

struct viewer_record {
    int log = 0;  // index into the logs on show
    const ardfunc::history_entry* entry = nullptr;
    // Time in ms since the epoch (local time) when every stamp reads as a
    // date, otherwise the record's place in the list, counted from 1.
    double x = 0;
};

// The slave or pod an entry is about, if any.
struct unit_ref {
    enum kind_type { slave, pod } kind = slave;
    int number = 0;
    friend bool operator==(const unit_ref&, const unit_ref&) = default;
    friend auto operator<=>(const unit_ref&, const unit_ref&) = default;
};
std::optional<unit_ref> unit_of(const ardfunc::history_entry& e);
QString unit_text(const unit_ref& unit);

// A reading that was asked for and did not come: a gap in its unit's lines.
struct missing_reading {
    double x = 0;  // as a record's
    unit_ref unit;
};  // as the windows count: "slave 1" for slave 0 of the log

QString event_text(ardfunc::history_event event);  // the library's name of the event, "watered" ...

struct record_filter {
    std::optional<ardfunc::history_event> event;
    std::optional<unit_ref> unit;
    bool accepts(const ardfunc::history_entry& e) const;
};

struct history_on_show {
    std::vector<ardfunc::loaded_log> logs;  // in file-name order
    std::vector<viewer_record> records;
    bool dated = false;  // x is time
    std::vector<missing_reading> missing;
};

// Orders the logs by file name and lists their records; `logs` keeps the
// entries that the records point to.
history_on_show arrange_logs(std::vector<ardfunc::loaded_log> logs);

// "1-2-3 4:05": the log's stamp, its minutes in two digits like a clock's.
QString stamp_text(const ardfunc::history_entry& e);
QString values_text(const ardfunc::history_entry& e);  // "150 mL", "soil 18.5 °C, moisture 512" ...
QString record_text(const history_on_show& shown, const viewer_record& r);  // one line for tooltips

// Records per event type, water per pod, first and last stamp, lines unread.
QString summary_text(const history_on_show& shown);

}  // namespace viewer
