// SPDX-License-Identifier: GPL-3.0-or-later
// log-to-csv's way of writing a log (read in pieces, plain lines straight from
// their text, rows built on workers) against the general reader, record for
// record, on logs that hold lines far longer than any a log can hold.
//
// Input: a byte that picks the piece size, a byte that picks the workers and
// the largest read, then the log's text, in which 0xFE N C stands for
// (N + 1) × run_unit bytes C: runs such as a power cut's NUL bytes, in a few
// bytes. Sizes follow the longest line a log holds, which the fuzz build
// makes small (protocol.hpp).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "ardfunc/protocol.hpp"
#include "fuzz_check.hpp"
#include "kept_writers.hpp"

namespace {

constexpr std::size_t longest_line = ardfunc::protocol::texts::log_sentences::longest_line;
constexpr std::uint8_t run_marker = 0xFE;
// The longest run is two longest lines.
constexpr std::size_t run_unit = longest_line / 128;
// Room for two lines too long to keep, and for runs between them; no more,
// since every byte is read three times an input.
constexpr std::size_t longest_text = 5 * longest_line / 2;

// The text into `text`, whose room is kept from one input to the next.
void expand(const std::uint8_t* data, std::size_t size, std::string& text) {
    text.clear();
    for (std::size_t at = 0; at < size; ++at) {
        if (data[at] == run_marker && at + 2 < size && text.size() < longest_text) {
            text.append((std::size_t{data[at + 1]} + 1) * run_unit, static_cast<char>(data[at + 2]));
            at += 2;
        } else {
            text += static_cast<char>(data[at]);
        }
    }
}

// Where reads are cut finely: this near a line's end or the text's. Farther
// from one, a small read would only look through the same unfinished line
// again and again, thousands of times an input.
constexpr std::size_t near_end = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static std::string text;
    expand(data + 2, size - 2, text);
    // From 1 byte to three longest lines, around the longest line a log holds
    // and the usual piece; each kept with its writer for the whole run.
    constexpr std::size_t pieces[] = {1, 61, longest_line / 2 + 1, longest_line, longest_line + 1, 3 * longest_line + 1,
                                      ardfunc::log_piece_size};
    const ardfunc::csv_row_building building{fuzz::piece_for(pieces, data[0], text.size()), static_cast<unsigned>(data[1] % 3)};
    const std::size_t largest_read = std::size_t{1} << (data[1] / 3 % 19);

    const ardfunc::history_log_contents got = ardfunc::read_history_log(text);
    ardfunc::loaded_log log;
    log.path = "log.txt";
    log.contents = got;
    fuzz::kept_writer& whole = fuzz::writer_of_entries();
    whole.write_log(log);
    const std::string& expected = whole.csv();

    // Reads of 1 byte up to the largest read, cut as the input's second byte
    // seeds them, near a line's end; up to near the next one farther from it.
    std::size_t at = 0;
    std::uint32_t cuts = 0x9e3779b9u ^ data[1];
    const auto read = [&](char* into, std::size_t room) {
        cuts ^= cuts << 13;
        cuts ^= cuts >> 17;
        cuts ^= cuts << 5;
        const std::size_t line_end = std::min(text.find('\n', at), text.size());
        const std::size_t cut = line_end - at > near_end ? line_end - at - near_end : 1 + cuts % largest_read;
        const std::size_t piece = std::min({cut, room, text.size() - at});
        std::copy_n(text.data() + at, piece, into);
        at += piece;
        return piece;
    };
    fuzz::kept_writer& writer = fuzz::writer_for(building);
    const ardfunc::log_rows_written written = writer.write_log_text(log.path, read);
    FUZZ_CHECK(written.rows == got.entries.size());
    FUZZ_CHECK(written.unreadable_lines == got.unreadable_lines);
    FUZZ_CHECK(writer.csv() == expected);
    return 0;
}
