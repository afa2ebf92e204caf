// SPDX-License-Identifier: MIT
#include "ardfunc/parameters.hpp"

namespace ardfunc {

// Builds the whole message up front, such as "pod must be between 0 and 255, got 300".
parameter_out_of_range::parameter_out_of_range(const std::string& name, long long low, long long high,
                                               long long value)
    : std::invalid_argument(name + " must be between " + std::to_string(low) + " and " + std::to_string(high) +
                            ", got " + std::to_string(value)) {}

// Tests the wide value before narrowing, since the cast alone would turn 256 into 0.
byte checked_byte(const char* name, long long value) {
    if (value < 0 || value > 255) throw parameter_out_of_range(name, 0, 255, value);
    return static_cast<byte>(value);
}

}  // namespace ardfunc
