// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the viewer writes a moment, wherever it shows one: the table,
// the summary, tooltips, titles, gaps and the time axis.
#pragma once

#include <QString>

#include "ardfunc/calendar.hpp"

namespace viewer {

// "09 Jun 2026 06:15": day, month, year, hour and minute, every number
// zero-padded, the month's English short name whatever the system's language.
// The shorter forms leave parts out and change nothing else.
enum class date_form {
    full,                       // 09 Jun 2026 06:15
    without_year,               // 09 Jun 06:15
    without_year_with_seconds,  // 09 Jun 06:15:30
    day,                        // 09 Jun 2026
    day_without_year,           // 09 Jun
    time,                       // 06:15
    time_with_seconds,          // 06:15:30
};

// A log's time stamp that reads as a date, as the unit's clock wrote it.
QString date_text(const ardfunc::stamp_date_time& when, date_form form = date_form::full);
// A moment in ms since the epoch, in local time: the charts' x.
QString date_text(double ms_since_epoch, date_form form = date_form::full);

}  // namespace viewer
