// SPDX-License-Identifier: MIT
// History logs written out as CSV.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ardfunc/history_log_reader.hpp"

namespace ardfunc {

namespace log_lines {
class piece_buffer;
}

// One CSV row per entry, after a header row, RFC 4180 (CR LF, fields quoted
// when they hold a comma, quote or line end). Columns: file, number, the five
// stamp numbers, the ISO date-time where the stamp reads as a date, event,
// type, slave, slave shown, pod, pod shown, lockout, light, air temperature,
// air humidity, soil temperature, soil moisture, water, and the ten data bytes
// of unknown events; a column that does not apply to an entry's event is
// empty. Slave and pod are the numbers the log holds, counted from 0; each
// "shown" column beside them holds the number the windows show, counted from
// 1 (protocol::shown_number). A file name that begins with =, +, -, @, tab or
// CR gets a leading ' so that spreadsheets do not run it as a formula; numbers
// are written as they are.
void write_history_csv(std::ostream& out, const std::vector<loaded_log>& logs);

// What writing one log's rows found.
struct log_rows_written {
    std::string read_error;                     // as load_history_log gives it; empty when read whole
    unread_lines unreadable_lines;              // as read_history_log counts them
    std::size_t rows = 0;                       // one for each entry read
};

// How history_csv_writer builds the rows of a log read in pieces.
struct csv_row_building {
    // Bytes of the log read at a time, besides the unfinished line before them.
    std::size_t piece = log_piece_size;
    // Threads that build the rows of pieces already read while the next is
    // read, the rows written in the log's order; 0: the calling thread does all.
    unsigned workers = default_csv_row_workers();

    // 2 on a machine of three cores or more, 1 on two, 0 on one.
    static unsigned default_csv_row_workers();
};

// The same CSV written as the logs come, one entry at a time: the header when
// made, then the rows of each log after its start_log. Rows are built in one
// buffer that is handed to the stream whenever it holds 64 KiB, and by
// hand_over (the destructor too); the stream itself is not flushed. Once the
// stream has failed, nothing more is built. The rows of a log read in pieces
// (write_log_text, write_log_file) are built as `building` says: with
// workers, each piece's rows in a buffer of their own, handed to the stream
// in the log's order. The CSV, the unreadable lines and the rows counted are
// the same either way.
class history_csv_writer {
public:
    explicit history_csv_writer(std::ostream& out, csv_row_building building = {});
    ~history_csv_writer();
    history_csv_writer(const history_csv_writer&) = delete;
    history_csv_writer& operator=(const history_csv_writer&) = delete;

    // The rows that follow name `path` in their file column.
    void start_log(const std::filesystem::path& path);
    void write_row(const history_entry& entry);
    // The same row, its date time to the `second` of the stamp's minute
    // ("2026-03-14T06:05:09"): a reading that this computer's clock stamped.
    void write_row(const history_entry& entry, int second);
    // Every row of `log`, after its start_log.
    void write_log(const loaded_log& log);
    // The rows of a log's text as it comes, after start_log: the rows of the
    // entries for_each_history_entry_in_pieces reads, in one buffer of the
    // same size whatever the text's. Lines as today's writer gives them are
    // written straight from their text, without an entry in between. Once the
    // stream has failed, reading stops when that is found, at the latest when
    // the next piece is handed over.
    log_rows_written write_log_text(const log_text_source& read);
    // start_log(path), then the rows of the file at `path`, opened and refused
    // as load_history_log does and read as write_log_text reads. A read that
    // fails ends the log's rows there, the rows before it written; never throws
    // for the file's sake.
    log_rows_written write_log_file(const std::filesystem::path& path);
    // Hands what the buffer holds to the stream.
    void hand_over();
    // errno as the write that failed the stream left it (0 when it set none, or none failed).
    int write_error() const { return write_error_; }

private:
    class log_rows;
    class row_workers;

    static constexpr std::size_t file_cell_block = 16;
    // The file cell at `at`: its end.
    char* file_cell(char* at) const;
    // `size` bytes at `data` to the stream, unless it has failed.
    void write_out(const char* data, std::size_t size);

    std::ostream& out_;
    csv_row_building building_;
    std::unique_ptr<row_workers> workers_;  // made for the first log read in pieces with workers
    std::unique_ptr<log_lines::piece_buffer> read_buffer_;  // for logs read in pieces on this thread, made once
    std::vector<char> file_cell_;  // the cell of the rows' file, and room after it
    std::size_t file_cell_size_ = 0;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    int write_error_ = 0;
};

}  // namespace ardfunc
