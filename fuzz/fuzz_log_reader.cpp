// The history log reader and its CSV on arbitrary text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ardfunc::history_log_contents got = ardfunc::read_history_log(text);

    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    const auto& bad = got.unreadable_lines;
    FUZZ_CHECK(std::adjacent_find(bad.begin(), bad.end(), std::greater_equal<>()) == bad.end());
    FUZZ_CHECK(bad.empty() || (bad.front() >= 1 && bad.back() <= lines));
    std::size_t previous_line = 1;
    for (const auto& e : got.entries) {
        FUZZ_CHECK(e.line >= previous_line && e.line <= lines);
        previous_line = e.line;
        for (int t : e.stamp) FUZZ_CHECK(t >= 0 && t <= 255);
        FUZZ_CHECK(e.unknown_type.has_value() == e.unknown_data.has_value());
    }

    // One CSV row per entry after the header; no field of ours holds a line end.
    std::vector<ardfunc::loaded_log> logs(1);
    logs[0].path = "log.txt";
    logs[0].contents = got;
    std::ostringstream csv;
    ardfunc::write_history_csv(csv, logs);
    std::size_t rows = 0;
    for (std::size_t at = csv.str().find("\r\n"); at != std::string::npos; at = csv.str().find("\r\n", at + 2)) ++rows;
    FUZZ_CHECK(rows == got.entries.size() + 1);
    return 0;
}
