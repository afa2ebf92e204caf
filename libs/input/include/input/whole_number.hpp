// SPDX-License-Identifier: MIT
// The whole-number rule shared by every text a user types as a number.
#pragma once

#include <string_view>

namespace input {

struct whole_number {
    enum class kind { number, not_a_number, out_of_range };
    kind status;
    long long value;  // valid when status is number
};

// Decimal digits with one optional leading sign, single underscores between
// digits and white space around: " +9_600 " is 9600; "", "96.0", "1e3",
// "9__600" and "_9" are not numbers. A number too large for long long is
// out_of_range, never a crash.
whole_number parse_whole_number(std::string_view text);

}  // namespace input
