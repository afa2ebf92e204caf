// SPDX-License-Identifier: GPL-3.0-or-later
// CSV writers kept from one input to the next, as log-to-csv keeps one writer
// for all the logs it is named: each input is the next log of a writer, so
// its worker threads and buffers are made once, not for every input (under
// the sanitizers a thread's start and a large buffer's first touch cost far
// more than reading a log).
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "ardfunc/history_csv.hpp"
#include "fuzz_check.hpp"

namespace fuzz {

// A stream's bytes in one string, whose room is kept when it is emptied.
class string_sink : public std::streambuf {
public:
    std::string text;

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) text.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }
};

class kept_writer {
public:
    explicit kept_writer(ardfunc::csv_row_building building) : writer_(out_, building) {
        writer_.hand_over();  // the header
        sink_.text.clear();
    }
    // The rows of the log at `read` after start_log(path); the CSV they made
    // is csv() until the next log.
    ardfunc::log_rows_written write_log_text(const std::filesystem::path& path, const ardfunc::log_text_source& read) {
        sink_.text.clear();
        writer_.start_log(path);
        ardfunc::log_rows_written written = writer_.write_log_text(read);
        writer_.hand_over();
        FUZZ_CHECK(static_cast<bool>(out_));
        return written;
    }
    // Every entry's row after start_log(path); the CSV they made is csv().
    void write_log(const ardfunc::loaded_log& log) {
        sink_.text.clear();
        writer_.write_log(log);
        writer_.hand_over();
        FUZZ_CHECK(static_cast<bool>(out_));
    }
    const std::string& csv() const { return sink_.text; }

private:
    string_sink sink_;
    std::ostream out_{&sink_};
    ardfunc::history_csv_writer writer_;
};

// The piece at `chosen` of `pieces`, unless it cuts `text_size` bytes into
// more than 16 pieces: then the smallest that does not, or the largest. More
// pieces would only repeat the same hand-overs between threads, thousands of
// times an input.
template <std::size_t count>
std::size_t piece_for(const std::size_t (&pieces)[count], std::size_t chosen, std::size_t text_size) {
    constexpr std::size_t most = 16;
    std::size_t piece = pieces[chosen % count];
    if (piece * most >= text_size) return piece;
    piece = *std::max_element(pieces, pieces + count);
    for (const std::size_t p : pieces) {
        if (p * most >= text_size) piece = std::min(piece, p);
    }
    return piece;
}

// The writer of that building, made the first time it is asked for.
inline kept_writer& writer_for(ardfunc::csv_row_building building) {
    static std::map<std::pair<std::size_t, unsigned>, std::unique_ptr<kept_writer>> writers;
    std::unique_ptr<kept_writer>& w = writers[{building.piece, building.workers}];
    if (!w) w = std::make_unique<kept_writer>(building);
    return *w;
}

// The writer of the rows expected: entries handed over one by one (write_log),
// a writer of its own, so that the writers under test never empty its CSV.
inline kept_writer& writer_of_entries() {
    static kept_writer writer({ardfunc::log_piece_size, 0});
    return writer;
}

}  // namespace fuzz
