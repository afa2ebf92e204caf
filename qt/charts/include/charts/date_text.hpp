// SPDX-License-Identifier: GPL-3.0-or-later
// The one way a moment is written, on the time axis and wherever a program
// using the charts shows one.
#pragma once

#include <QString>

namespace charts {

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

// A moment as a calendar and a clock give it.
struct moment {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

QString date_text(const moment& when, date_form form = date_form::full);
// A moment in ms since the epoch, in local time: the charts' x.
QString date_text(double ms_since_epoch, date_form form = date_form::full);

}  // namespace charts
