// SPDX-License-Identifier: MIT
// Reading history log files back into entries.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ardfunc/history_record.hpp"

namespace ardfunc {

// "4,999,997": a count as the library's texts write it, grouped by thousands
// whatever the system's language.
std::string grouped_by_thousands(std::size_t n);

// The lines of a log that could not be read: the first few named, the rest
// only counted, so that a file of nothing but damaged lines costs no more
// memory than a good one.
class unread_lines {
public:
    static constexpr std::size_t named_at_most = 3;

    // Line `number` (1-based) was not read; lines come in ascending order.
    void add(std::size_t number) {
        if (count_ < named_at_most) named_[count_] = number;
        ++count_;
    }
    // The lines of `later`, whose line 1 is line `offset` + 1 here and comes
    // after every line added so far.
    void add(const unread_lines& later, std::size_t offset);

    bool empty() const { return count_ == 0; }
    std::size_t count() const { return count_; }
    // The first lines not read, at most named_at_most, ascending.
    std::span<const std::size_t> named() const {
        return {named_.data(), count_ < named_at_most ? count_ : named_at_most};
    }
    // "lines not read: 3, 4, 9 and 4,999,997 more", "lines not read: 3 and 4",
    // "line not read: 3"; empty when every line was read. The count is grouped
    // by thousands, line numbers are not (a comma already parts them).
    std::string text() const;

    friend bool operator==(const unread_lines&, const unread_lines&) = default;

private:
    std::array<std::size_t, named_at_most> named_{};
    std::size_t count_ = 0;
};

struct history_log_contents {
    std::vector<history_entry> entries;
    unread_lines unreadable_lines;
};

// Reads a log's text as the history writer renders it (CR LF or LF line ends,
// the five sentences, the UNKNOWN EVENT line), and older logs in which an
// unknown record ran into the next record's line. Never throws: an entry that
// does not read is skipped and its line counted in unreadable_lines; on a line
// holding several entries, those before the fault are kept. Blank lines are
// ignored; a line longer than any log holds (log_sentences::longest_line in
// protocol.hpp) is named unread as it is, whatever it holds. Memory beyond the
// text goes to the entries read, never to blank or overlong lines.
history_log_contents read_history_log(std::string_view text);

// What read_history_log reads, without keeping it: each entry is handed to
// `visit` as it is read, in order, and the unreadable lines are returned.
// When visit returns false, reading stops there.
unread_lines for_each_history_entry(std::string_view text, const std::function<bool(const history_entry&)>& visit);

// A log's text as it comes, piece by piece: puts at most `room` bytes at
// `into` and returns how many, 0 once there are no more.
using log_text_source = std::function<std::size_t(char* into, std::size_t room)>;

// Bytes of a log read at a time by the readers that read in pieces, besides
// the unfinished line before them.
inline constexpr std::size_t log_piece_size = 64 * 1024;

// for_each_history_entry on text that comes in pieces, kept in one buffer of
// about 128 KiB whatever the text's size: the same entries and unreadable
// lines wherever the pieces are cut.
unread_lines for_each_history_entry_in_pieces(const log_text_source& read,
                                              const std::function<bool(const history_entry&)>& visit);

// A log file as loaded from disk.
struct loaded_log {
    std::filesystem::path path;
    // Empty when the whole file was read. Otherwise "PATH: REASON": the file
    // was refused or could not be opened (no entries), or reading it failed
    // part way (the entries and unread lines before the failure are kept).
    std::string read_error;
    history_log_contents contents;
};

// Never throws. Only a regular file (or a link to one) is opened: anything
// else, a FIFO or a device, is refused ("PATH: not a regular file"), a folder
// too ("PATH: is a folder"). A file that cannot be opened or read is named
// with the system's reason ("PATH: Input/output error"), and so is one whose
// entries do not fit in memory ("PATH: Cannot allocate memory").
loaded_log load_history_log(const std::filesystem::path& path);

// The file opened and refused as load_history_log does, then read in pieces
// (for_each_history_entry_in_pieces): memory stays the same whatever its size.
// A read that fails ends the reading, as does std::bad_alloc thrown by visit;
// either is told in read_error as load_history_log tells it. Anything else
// visit throws passes through.
struct log_file_reading {
    std::string read_error;         // as loaded_log's
    unread_lines unreadable_lines;  // as read_history_log counts them
};
log_file_reading for_each_history_entry_in_file(const std::filesystem::path& path,
                                                const std::function<bool(const history_entry&)>& visit);

// Whether the file at `path` begins as a history log: the first line of its
// first 4 KiB that is not blank reads as entries, whole. Opened as
// load_history_log opens files (a FIFO or a device is never waited on); false
// for what cannot be read.
bool begins_as_history_log(const std::filesystem::path& path);

}  // namespace ardfunc
