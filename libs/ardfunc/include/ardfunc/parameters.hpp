// SPDX-License-Identifier: MIT
// Refusal of parameters that do not fit their field on the line.
#pragma once

#include <stdexcept>
#include <string>

#include "ardfunc/ser_com.hpp"

namespace ardfunc {

// Thrown before anything is written, so a value is never cut silently to
// another one on the wire.
class parameter_out_of_range : public std::invalid_argument {
public:
    parameter_out_of_range(const std::string& name, long long low, long long high, long long value);
};

// The value as one frame byte, or parameter_out_of_range naming `name`.
byte checked_byte(const char* name, long long value);

}  // namespace ardfunc
