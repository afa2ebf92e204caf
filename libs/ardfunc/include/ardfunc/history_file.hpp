// SPDX-License-Identifier: MIT
// Rendering history records as the history log text.
#pragma once

#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "ardfunc/history_record.hpp"

namespace ardfunc {

// Writes one numbered entry per record. Open `file` in binary mode: line ends
// are CR LF on every platform and must not be translated.
void wirte_history_file(std::ostream& file, const std::vector<history_record>& data);

// A float field as the log prints it: rounded to the nearest hundredth (an
// exact tie to the even one), then the shortest text that reads back the same.
std::string history_float_text(double value);
// The same text written at `out`, which has room for history_float_room
// characters; returns the end.
inline constexpr std::size_t history_float_room = 32;
char* write_history_float(char* out, double value);

// "histoy log DD-MM-YYYY HH-MM" for the given local time, without extension.
std::string history_log_stem(const std::tm& local_time);

}  // namespace ardfunc
