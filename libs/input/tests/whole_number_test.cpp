// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "input/whole_number.hpp"

using input::parse_whole_number;
using kind = input::whole_number::kind;

TEST(WholeNumber, Rule) {
    struct row { const char* text; kind status; long long value; };
    // The two longest accepted texts are the ends of long long, and one above the top is already
    // out of range. The lowest is written as a subtraction because 9223372036854775808 does not
    // fit a long long literal. "96OO" ends in two letters O, and the sign must touch its number,
    // so "- 4" is refused.
    const row rows[] = {
        {"9600", kind::number, 9600}, {"9_600", kind::number, 9600}, {" 7 ", kind::number, 7},
        {"\t+4\n", kind::number, 4}, {"-4", kind::number, -4}, {"0", kind::number, 0}, {"007", kind::number, 7},
        {"1_2_3", kind::number, 123},
        {"9223372036854775807", kind::number, 9223372036854775807LL},
        {"-9223372036854775808", kind::number, -9223372036854775807LL - 1},
        {"9223372036854775808", kind::out_of_range, 0},
        {"99999999999999999999999999999999", kind::out_of_range, 0},
        {"-99999999999999999999999999999999", kind::out_of_range, 0},
        {"", kind::not_a_number, 0}, {"   ", kind::not_a_number, 0}, {"+", kind::not_a_number, 0},
        {"96OO", kind::not_a_number, 0}, {"96.0", kind::not_a_number, 0}, {"1e3", kind::not_a_number, 0},
        {"abc", kind::not_a_number, 0}, {"9__600", kind::not_a_number, 0}, {"_9", kind::not_a_number, 0},
        {"9_", kind::not_a_number, 0}, {"+-4", kind::not_a_number, 0}, {"--4", kind::not_a_number, 0},
        {"+_4", kind::not_a_number, 0}, {"4 4", kind::not_a_number, 0}, {"0x10", kind::not_a_number, 0},
        {"- 4", kind::not_a_number, 0}, {"+ 9600", kind::not_a_number, 0}, {" -\t4 ", kind::not_a_number, 0},
    };
    for (const row& r : rows) {
        const auto got = parse_whole_number(r.text);
        // The text is quoted so that blanks and the empty text show in a failure message.
        EXPECT_EQ(got.status, r.status) << '"' << r.text << '"';
        // The value means something only for a number, so the 0 of the other rows is not compared.
        if (r.status == kind::number) {
            EXPECT_EQ(got.value, r.value) << r.text;
        }
    }
}
