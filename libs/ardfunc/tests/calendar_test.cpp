// SPDX-License-Identifier: MIT
// Time stamps read as calendar dates.
#include <gtest/gtest.h>

#include <array>

#include "ardfunc/calendar.hpp"

using namespace ardfunc;

TEST(Calendar, StampsReadAsDatesOnlyWhenTheyAreOne) {
    // A stamp holds day, month, year since 2000, hour and minute, in that order; an empty iso
    // means the stamp must be refused as a date.
    struct row { std::array<int, 5> stamp; const char* iso; };
    const row rows[] = {
        {{14, 3, 26, 6, 5}, "2026-03-14T06:05"}, {{29, 2, 24, 23, 59}, "2024-02-29T23:59"},
        {{29, 2, 0, 0, 0}, "2000-02-29T00:00"},  {{29, 2, 26, 0, 0}, ""},
        {{31, 4, 26, 0, 0}, ""},                 {{0, 1, 26, 0, 0}, ""},
        {{1, 13, 26, 0, 0}, ""},                 {{1, 1, 26, 24, 0}, ""},
        {{1, 1, 26, 0, 60}, ""},                 {{1, 2, 3, 4, 5}, "2003-02-01T04:05"},
        // A stamp's year runs to 255, 2255: the centuries that are no leap years.
        {{29, 2, 100, 0, 0}, ""},                {{29, 2, 200, 0, 0}, ""},
        {{29, 2, 104, 0, 0}, "2104-02-29T00:00"}, {{28, 2, 100, 0, 0}, "2100-02-28T00:00"},
    };
    for (const row& r : rows) {
        const auto when = stamp_as_date(r.stamp);
        // A refused stamp yields no value to dereference, so it is compared as an empty text. {29,
        // 2, 26, 0, 0} must end up there, since 2026 has no 29 February, while year 24 gives
        // 2024-02-29.
        EXPECT_EQ(when ? iso_date_time(*when) : "", r.iso) << r.stamp[0] << "-" << r.stamp[1] << "-" << r.stamp[2];
    }
}
