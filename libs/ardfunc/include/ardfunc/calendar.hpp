// SPDX-License-Identifier: MIT
// The calendar a history time stamp is read by: whether its five numbers form
// a date, and that date in ISO form.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace ardfunc {

// A time stamp that reads as a calendar date: t0-t1-t2 t3:t4 as day-month-year
// hour:minute, the year counted from 2000.
struct stamp_date_time {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    friend bool operator==(const stamp_date_time&, const stamp_date_time&) = default;
};

// The year a unit's two-digit year 0 stands for, in its clock and its time
// stamps: 26 is 2026.
inline constexpr int unit_year_zero = 2000;

// 28 to 31, by the Gregorian calendar; month 1 to 12. A stamp's year byte
// reaches 2255, so 2100 and 2200 are no leap years here.
inline int days_in_month(int year, int month);

// The date the five stamp numbers form, or nothing when they form none
// (31-2-26, a month 0, an hour 24 ...).
inline std::optional<stamp_date_time> stamp_as_date(const std::array<int, 5>& stamp);

// "2026-03-14T06:05".
std::string iso_date_time(const stamp_date_time& when);
// The same text written at `out`, which has room for iso_date_time_room
// characters; returns the end.
inline constexpr std::size_t iso_date_time_room = 40;
char* write_iso_date_time(char* out, const stamp_date_time& when);

// Inline: the CSV asks for a date on every row.
inline int days_in_month(int year, int month) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

inline std::optional<stamp_date_time> stamp_as_date(const std::array<int, 5>& stamp) {
    const stamp_date_time when{unit_year_zero + stamp[2], stamp[1], stamp[0], stamp[3], stamp[4]};
    if (when.month < 1 || when.month > 12 || when.day < 1) return std::nullopt;
    if (when.day > days_in_month(when.year, when.month) || when.hour < 0 || when.hour > 23 || when.minute < 0 || when.minute > 59) {
        return std::nullopt;
    }
    return when;
}

}  // namespace ardfunc
