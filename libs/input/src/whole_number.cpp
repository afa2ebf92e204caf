// SPDX-License-Identifier: MIT
#include "input/whole_number.hpp"

#include <limits>

namespace input {

namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

whole_number parse_whole_number(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits at both ends rule out a leading or trailing underscore and a space after the sign, as
    // in "- 4".
    if (text.empty() || !is_digit(text.front()) || !is_digit(text.back())) return {whole_number::kind::not_a_number, 0};

    // Accumulate negatively so that the smallest long long fits too.
    constexpr long long min = std::numeric_limits<long long>::min();
    long long value = 0;
    bool overflow = false;
    char previous = '0';
    for (char c : text) {
        if (c == '_') {
            if (previous == '_') return {whole_number::kind::not_a_number, 0};
        } else if (is_digit(c)) {
            const int digit = c - '0';
            // Tested before multiplying, as signed overflow is undefined. Division rounds towards
            // zero: at -922337203685477580 the limit for an 8 is that same number, which passes;
            // for a 9 it is -922337203685477579, which overflows. The loop goes on, so a later bad
            // character still makes the text not a number.
            if (value < (min + digit) / 10) overflow = true;
            else value = value * 10 - digit;
        } else {
            return {whole_number::kind::not_a_number, 0};
        }
        previous = c;
    }
    // The smallest value has no positive counterpart, so it needs its minus sign.
    if (overflow || (!negative && value == min)) return {whole_number::kind::out_of_range, 0};
    return {whole_number::kind::number, negative ? value : -value};
}

}  // namespace input
