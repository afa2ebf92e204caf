// SPDX-License-Identifier: MIT
// How values wider than a byte travel on the line.
#pragma once

#include <array>
#include <utility>

#include "ardfunc/ser_com.hpp"

namespace ardfunc {

// lsb + 256 * msb
long long int_recalc(long long lsb, long long msb);
// The pair lsb, msb; throws parameter_out_of_range outside 0..65535, since
// either byte would otherwise fall outside 0..255.
std::pair<byte, byte> int_split(long long int_value);
// Four bytes, least significant first, of an IEEE 754 single, widened unchanged.
double byte_to_float(const std::array<byte, 4>& value_list);

}  // namespace ardfunc
