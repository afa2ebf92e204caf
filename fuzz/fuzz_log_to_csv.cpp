// SPDX-License-Identifier: GPL-3.0-or-later
// log-to-csv's way of writing a log (read in pieces, plain lines straight from
// their text, rows built on workers) against the general reader, record for
// record, on logs that hold lines far longer than any a log can hold.
//
// Input: a byte that picks the piece size, a byte that picks the workers and
// the largest read, then the log's text, in which 0xFE N C stands for
// (N + 1) × 512 bytes C: runs such as a power cut's NUL bytes, in a few bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "fuzz_check.hpp"

namespace {

constexpr std::uint8_t run_marker = 0xFE;
// Room for a few lines too long to keep, and for runs between them.
constexpr std::size_t longest_text = 512 * 1024;

std::string expanded(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t at = 0; at < size; ++at) {
        if (data[at] == run_marker && at + 2 < size && text.size() < longest_text) {
            text.append((std::size_t{data[at + 1]} + 1) * 512, static_cast<char>(data[at + 2]));
            at += 2;
        } else {
            text += static_cast<char>(data[at]);
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The usual piece, or any from 1 byte to 200 KB, around the longest line a log holds.
    const std::size_t pieces[] = {ardfunc::log_piece_size, 1 + std::size_t{data[0]} % 61,
                                  std::size_t{data[0]} * 800 + 1};
    const ardfunc::csv_row_building building{pieces[data[0] % 3], static_cast<unsigned>(data[1] % 3)};
    const std::size_t largest_read = std::size_t{1} << (data[1] / 3 % 19);
    const std::string text = expanded(data + 2, size - 2);

    const ardfunc::history_log_contents got = ardfunc::read_history_log(text);
    std::vector<ardfunc::loaded_log> logs(1);
    logs[0].path = "log.txt";
    logs[0].contents = got;
    std::ostringstream expected;
    ardfunc::write_history_csv(expected, logs);

    // Reads of 1 byte up to the largest read, cut as the input's second byte seeds them.
    std::size_t at = 0;
    std::uint32_t cuts = 0x9e3779b9u ^ data[1];
    const auto read = [&](char* into, std::size_t room) {
        cuts ^= cuts << 13;
        cuts ^= cuts >> 17;
        cuts ^= cuts << 5;
        const std::size_t cut = 1 + cuts % largest_read;
        const std::size_t piece = std::min({cut, room, text.size() - at});
        std::copy_n(text.data() + at, piece, into);
        at += piece;
        return piece;
    };
    std::ostringstream streamed;
    ardfunc::log_rows_written written;
    {
        ardfunc::history_csv_writer writer(streamed, building);
        writer.start_log(logs[0].path);
        written = writer.write_log_text(read);
    }
    FUZZ_CHECK(written.rows == got.entries.size());
    FUZZ_CHECK(written.unreadable_lines == got.unreadable_lines);
    FUZZ_CHECK(streamed.str() == expected.str());
    return 0;
}
