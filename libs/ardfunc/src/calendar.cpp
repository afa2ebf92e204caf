// Time stamps read as calendar dates.
#include "ardfunc/calendar.hpp"

#include <cstdio>

namespace ardfunc {

int days_in_month(int year, int month) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::optional<stamp_date_time> stamp_as_date(const std::array<int, 5>& stamp) {
    const stamp_date_time when{unit_year_zero + stamp[2], stamp[1], stamp[0], stamp[3], stamp[4]};
    if (when.month < 1 || when.month > 12 || when.day < 1) return std::nullopt;
    if (when.day > days_in_month(when.year, when.month) || when.hour < 0 || when.hour > 23 || when.minute < 0 || when.minute > 59) {
        return std::nullopt;
    }
    return when;
}

std::string iso_date_time(const stamp_date_time& when) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", when.year, when.month, when.day, when.hour,
                  when.minute);
    return text;
}

}  // namespace ardfunc
