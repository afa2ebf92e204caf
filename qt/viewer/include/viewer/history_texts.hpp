// SPDX-License-Identifier: GPL-3.0-or-later
// What the table, the summary and the tooltips say about the history on
// show: units, events, counts, stamps, values, and the summary itself.
#pragma once

#include <QString>

#include "ardfunc/history_log_reader.hpp"
#include "viewer/history_on_show.hpp"

namespace viewer {

QString unit_text(const unit_ref& unit);  // "slave 2" for the log's slave 1: as the windows count
QString event_text(ardfunc::history_event event);  // the library's name of the event, "watered" ...

// "2,555": a count with its thousands grouped, whatever the system's language.
QString count_text(long long n);
// "1 lockout", "2 lockouts", "2,555 logs".
QString count_text(long long n, const char* one, const char* many);

// The record's stamp in the viewer's date form where it reads as a date,
// otherwise as the log writes it with two-digit minutes ("31-2-26 4:07").
QString stamp_text(const ardfunc::history_entry& e);
QString values_text(const ardfunc::history_entry& e);  // "150 mL", "soil 18.5 °C, moisture 512" ...
QString record_text(const history_on_show& shown, const viewer_record& r);  // one line for tooltips
QString log_name(const ardfunc::loaded_log& log);  // its file name, as shown

// Records per event, water per pod, first and last stamp, the gaps, lines unread.
QString summary_text(const history_on_show& shown);

}  // namespace viewer
