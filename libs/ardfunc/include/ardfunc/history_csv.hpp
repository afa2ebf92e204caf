// History logs written out as CSV.
#pragma once

#include <ostream>
#include <vector>

#include "ardfunc/history_log_reader.hpp"

namespace ardfunc {

// One CSV row per entry, after a header row, RFC 4180 (CR LF, fields quoted
// when they hold a comma, quote or line end). Columns: file, number, the five
// stamp numbers, the ISO date-time where the stamp reads as a date, event,
// type, slave, pod, lockout, light, air temperature, air humidity, soil
// temperature, soil moisture, water, and the ten data bytes of unknown events;
// a column that does not apply to an entry's event is empty. A file name that
// begins with =, +, -, @, tab or CR gets a leading ' so that spreadsheets do
// not run it as a formula; numbers are written as they are.
void write_history_csv(std::ostream& out, const std::vector<loaded_log>& logs);

}  // namespace ardfunc
