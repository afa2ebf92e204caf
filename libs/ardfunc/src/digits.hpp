// SPDX-License-Identifier: MIT
// Small whole numbers written from a table, for the CSV, the log's floats and dates.
#pragma once

#include <array>
#include <charconv>
#include <cstring>

namespace ardfunc::digits {

// The text of 0 to 999, padded to three characters, and its length.
struct small_number {
    char text[3];
    char size;
};
inline constexpr std::array<small_number, 1000> small_numbers = [] {
    std::array<small_number, 1000> table{};
    for (int v = 0; v < 1000; ++v) {
        small_number& n = table[static_cast<std::size_t>(v)];
        const int size = v >= 100 ? 3 : v >= 10 ? 2 : 1;
        n.size = static_cast<char>(size);
        for (int at = size - 1, rest = v; at >= 0; --at, rest /= 10) n.text[at] = static_cast<char>('0' + rest % 10);
    }
    return table;
}();

// "00" to "99" at `at`.
[[gnu::always_inline]] inline char* write_two_digits(char* at, int v) {
    const small_number& n = small_numbers[static_cast<std::size_t>(v + 100)];
    at[0] = n.text[1];
    at[1] = n.text[2];
    return at + 2;
}

// `v` at `at`, which has room for 20 characters and 3 more past the number's
// end: most numbers of a log are below 1000, and those are copied three
// characters at once, the spare ones to be written over; the entries' own
// numbers are mostly below a million, two such copies.
[[gnu::always_inline]] inline char* write_number(char* at, long long v) {
    if (static_cast<unsigned long long>(v) < 1000) {
        const small_number& n = small_numbers[static_cast<std::size_t>(v)];
        std::memcpy(at, n.text, 3);
        return at + n.size;
    }
    if (v > 0 && v < 1000000) {
        const small_number& n = small_numbers[static_cast<std::size_t>(v / 1000)];
        std::memcpy(at, n.text, 3);
        at += n.size;
        const int low = static_cast<int>(v % 1000);
        *at++ = static_cast<char>('0' + low / 100);
        return write_two_digits(at, low % 100);
    }
    return std::to_chars(at, at + 20, v).ptr;
}

}  // namespace ardfunc::digits
