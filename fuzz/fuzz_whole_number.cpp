// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-number rule on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "input/whole_number.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const input::whole_number n = input::parse_whole_number(text);
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    switch (n.status) {
        case input::whole_number::kind::number: {
            // The value's own text reads back as the same number, and its
            // digits are the text's digits without leading zeros.
            const std::string printed = std::to_string(n.value);
            const input::whole_number again = input::parse_whole_number(printed);
            FUZZ_CHECK(again.status == input::whole_number::kind::number && again.value == n.value);
            const std::string magnitude = n.value < 0 ? printed.substr(1) : printed;
            const auto first = digits.find_first_not_of('0');
            FUZZ_CHECK((first == std::string::npos ? std::string("0") : digits.substr(first)) == magnitude);
            break;
        }
        case input::whole_number::kind::out_of_range: FUZZ_CHECK(digits.size() >= 19); break;
        case input::whole_number::kind::not_a_number: break;
    }
    return 0;
}
