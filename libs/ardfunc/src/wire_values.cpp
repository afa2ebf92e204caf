// SPDX-License-Identifier: MIT
#include "ardfunc/wire_values.hpp"

#include <bit>
#include <cstdint>

#include "ardfunc/parameters.hpp"

namespace ardfunc {

// The low byte comes first: lsb 44 and msb 1 give 44 + 256 * 1 = 300. Neither argument is
// range-checked here.
long long int_recalc(long long lsb, long long msb) { return lsb + 256 * msb; }

std::pair<byte, byte> int_split(long long int_value) {
    // Within this range both casts below are lossless: 65535 splits into 255 and 255.
    if (int_value < 0 || int_value > 65535) throw parameter_out_of_range("int_value", 0, 65535, int_value);
    const long long msb = int_value / 256;
    return {static_cast<byte>(int_value - 256 * msb), static_cast<byte>(msb)};
}

double byte_to_float(const std::array<byte, 4>& value_list) {
    // Least significant byte first: {0, 0, 172, 65} becomes 0x41AC0000, which is 21.5f.
    const std::uint32_t bits = static_cast<std::uint32_t>(value_list[0]) |
                               static_cast<std::uint32_t>(value_list[1]) << 8 |
                               static_cast<std::uint32_t>(value_list[2]) << 16 |
                               static_cast<std::uint32_t>(value_list[3]) << 24;
    return static_cast<double>(std::bit_cast<float>(bits));
}

}  // namespace ardfunc
