// SPDX-License-Identifier: MIT
// Time stamps read as calendar dates.
#include "ardfunc/calendar.hpp"

#include <algorithm>
#include <cstdio>

#include "digits.hpp"

namespace ardfunc {

char* write_iso_date_time(char* out, const stamp_date_time& when) {
    using digits::write_two_digits;
    // Every date a stamp can form is written by hand; printf is for the rest.
    if (when.year >= 0 && when.year <= 9999 && when.month >= 0 && when.month <= 99 && when.day >= 0 &&
        when.day <= 99 && when.hour >= 0 && when.hour <= 99 && when.minute >= 0 && when.minute <= 99) {
        char* at = write_two_digits(write_two_digits(out, when.year / 100), when.year % 100);
        *at++ = '-';
        at = write_two_digits(at, when.month);
        *at++ = '-';
        at = write_two_digits(at, when.day);
        *at++ = 'T';
        at = write_two_digits(at, when.hour);
        *at++ = ':';
        return write_two_digits(at, when.minute);
    }
    const int length = std::snprintf(out, iso_date_time_room, "%04d-%02d-%02dT%02d:%02d", when.year, when.month,
                                     when.day, when.hour, when.minute);
    return out + std::min(length, static_cast<int>(iso_date_time_room) - 1);
}

std::string iso_date_time(const stamp_date_time& when) {
    char text[iso_date_time_room];
    return std::string(text, write_iso_date_time(text, when));
}

}  // namespace ardfunc
