// Reading history log files back into records, and writing them out as CSV.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ardfunc/history_record.hpp"

namespace ardfunc {

// A time stamp that reads as a calendar date: t0-t1-t2 t3:t4 as day-month-year
// hour:minute, the year counted from 2000.
struct stamp_date_time {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    friend bool operator==(const stamp_date_time&, const stamp_date_time&) = default;
};

// 28 to 31, by the Gregorian calendar; month 1 to 12.
int days_in_month(int year, int month);

// The date the five stamp numbers form, or nothing when they form none
// (31-2-26, a month 0, an hour 24 ...).
std::optional<stamp_date_time> stamp_as_date(const std::array<int, 5>& stamp);

// "2026-03-14T06:05".
std::string iso_date_time(const stamp_date_time& when);

struct history_log_contents {
    std::vector<history_entry> entries;
    std::vector<std::size_t> unreadable_lines;  // 1-based, ascending
};

// Reads a log's text as the history writer renders it (CR LF or LF line ends,
// the five sentences, the UNKNOWN EVENT line), and older logs in which an
// unknown record ran into the next record's line. Never throws: an entry that
// does not read is skipped and its line named in unreadable_lines; on a line
// holding several entries, those before the fault are kept. Blank lines are
// ignored.
history_log_contents read_history_log(std::string_view text);

// A log file as loaded from disk.
struct loaded_log {
    std::filesystem::path path;
    std::string open_error;  // empty when the file was read
    history_log_contents contents;
};

// Never throws; a file that cannot be read gets open_error ("PATH: REASON").
loaded_log load_history_log(const std::filesystem::path& path);

// One CSV row per entry, after a header row, RFC 4180 (CR LF, fields quoted
// when they hold a comma, quote or line end). Columns: file, number, the five
// stamp numbers, the ISO date-time where the stamp reads as a date, event,
// type, slave, pod, lockout, light, air temperature, air humidity, soil
// temperature, soil moisture, water, and the ten data bytes of unknown events;
// a column that does not apply to an entry's event is empty.
void write_history_csv(std::ostream& out, const std::vector<loaded_log>& logs);

}  // namespace ardfunc
