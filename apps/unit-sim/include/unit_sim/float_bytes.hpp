// SPDX-License-Identifier: GPL-3.0-or-later
// A float as the units send it: four bytes of an IEEE 754 single, least
// significant first, the inverse of the library's byte_to_float.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "ardfunc/ser_com.hpp"

namespace unit_sim {

inline std::array<ardfunc::byte, 4> float_bytes(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<ardfunc::byte>(bits), static_cast<ardfunc::byte>(bits >> 8),
            static_cast<ardfunc::byte>(bits >> 16), static_cast<ardfunc::byte>(bits >> 24)};
}

}  // namespace unit_sim
