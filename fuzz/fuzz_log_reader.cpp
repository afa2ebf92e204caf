// SPDX-License-Identifier: GPL-3.0-or-later
// The history log reader and its CSV on arbitrary text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "fuzz_check.hpp"
#include "kept_writers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ardfunc::history_log_contents got = ardfunc::read_history_log(text);

    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    const auto bad = got.unreadable_lines.named();
    FUZZ_CHECK(std::adjacent_find(bad.begin(), bad.end(), std::greater_equal<>()) == bad.end());
    FUZZ_CHECK(bad.empty() || (bad.front() >= 1 && bad.back() <= lines));
    FUZZ_CHECK(got.unreadable_lines.count() <= lines);
    std::size_t previous_line = 1;
    for (const auto& e : got.entries) {
        FUZZ_CHECK(e.line >= previous_line && e.line <= lines);
        previous_line = e.line;
        for (int t : e.stamp) FUZZ_CHECK(t >= 0 && t <= 255);
        FUZZ_CHECK(e.unknown_type.has_value() == e.unknown_data.has_value());
    }

    // Read in pieces, cut where the text's own bytes say, it reads the same.
    std::size_t at = 0;
    const auto read = [&](char* into, std::size_t room) {
        const std::size_t cut = at < size ? 1 + data[at] % 97 : 1;
        const std::size_t piece = std::min({cut, room, size - at});
        std::copy_n(data + at, piece, into);
        at += piece;
        return piece;
    };
    std::vector<ardfunc::history_entry> handed;
    const ardfunc::unread_lines unread =
        ardfunc::for_each_history_entry_in_pieces(read, [&handed](const ardfunc::history_entry& e) {
            handed.push_back(e);
            return true;
        });
    FUZZ_CHECK(handed == got.entries);
    FUZZ_CHECK(unread == got.unreadable_lines);

    // One CSV row per entry; no field of ours holds a line end.
    std::vector<ardfunc::loaded_log> logs(1);
    logs[0].path = "log.txt";
    logs[0].contents = got;
    fuzz::kept_writer& whole = fuzz::writer_of_entries();
    whole.write_log(logs[0]);
    const std::string& csv = whole.csv();
    std::size_t rows = 0;
    for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) ++rows;
    FUZZ_CHECK(rows == got.entries.size());

    // Its CSV written as it is read, lines as the writer gives them straight
    // from their text, is the CSV of its entries: built on this thread, and by
    // one or two workers (as the text's first byte picks) in pieces whose size
    // that byte picks too.
    constexpr std::size_t pieces[] = {1, 2, 7, 16, 61, 256, 1024, 4096};
    const std::uint8_t pick = size == 0 ? 0 : data[0];
    const std::size_t piece = fuzz::piece_for(pieces, pick, size);
    const unsigned workers = 1 + pick / 128;
    for (const ardfunc::csv_row_building building :
         {ardfunc::csv_row_building{ardfunc::log_piece_size, 0}, ardfunc::csv_row_building{piece, workers}}) {
        at = 0;
        fuzz::kept_writer& writer = fuzz::writer_for(building);
        const ardfunc::log_rows_written written = writer.write_log_text(logs[0].path, read);
        FUZZ_CHECK(writer.csv() == csv);
        FUZZ_CHECK(written.unreadable_lines == got.unreadable_lines);
        FUZZ_CHECK(written.rows == got.entries.size());
    }
    return 0;
}
