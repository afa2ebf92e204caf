// History log entries as CSV rows.
#include "ardfunc/history_csv.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ardfunc/calendar.hpp"
#include "ardfunc/history_file.hpp"
#include "ardfunc/protocol.hpp"
#include "digits.hpp"
#include "history_log_lines.hpp"

namespace ardfunc {

namespace {

constexpr std::string_view header =
    "file,number,day,month,year,hour,minute,date time,event,type,slave,slave shown,pod,pod shown,lockout,"
    "light (lux),air temperature (C),air humidity (%),soil temperature (C),soil moisture,water (mL),data\r\n";

// The buffer is handed over once it holds this much.
constexpr std::size_t piece = 64 * 1024;
// Room for a row's cells after its file name, with plenty to spare: about 25
// numbers of at most 20 characters, three floats, a date and an event name.
constexpr std::size_t longest_row_cells = 1024;

// A text cell, RFC 4180: quoted only when it has to be. Spreadsheets run a
// cell that begins with = + - @ tab or CR as a formula; a leading ' keeps it text.
std::string csv_field(std::string_view text) {
    std::string cell = text.find_first_of("=+-@\t\r") == 0 ? "'" : "";
    cell += text;
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char ch : cell) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + '"';
}

char* text(char* at, std::string_view t) { return std::copy(t.begin(), t.end(), at); }
[[gnu::always_inline]] inline char* number(char* at, long long v) { return digits::write_number(at, v); }
char* real(char* at, double v) { return write_history_float(at, v); }
// A plain line's float: its text is the cell's. Copied at a fixed size, which
// is quicker; the bytes past the text are written over next.
[[gnu::always_inline]] inline char* real(char* at, std::string_view plain_text) {
    std::memcpy(at, plain_text.data(), log_lines::plain_text_room);
    return at + plain_text.size();
}

// ",EVENT,TYPE": the event and type cells of each event; unknown leaves its
// type to the entry.
struct event_cells_text {
    std::array<char, 32> text;
    std::size_t size;
};
constexpr std::size_t event_count = static_cast<std::size_t>(history_event::unknown) + 1;
const std::array<event_cells_text, event_count> event_cells = [] {
    std::array<event_cells_text, event_count> cells{};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto event = static_cast<history_event>(i);
        char* at = cells[i].text.data();
        *at++ = ',';
        at = text(at, history_event_name(event));
        *at++ = ',';
        if (const auto code = history_event_type(event)) at = number(at, *code);
        cells[i].size = static_cast<std::size_t>(at - cells[i].text.data());
    }
    return cells;
}();

// The slave, slave shown, pod and pod shown cells, each after its comma, empty where null.
[[gnu::always_inline]] inline char* slave_and_pod_cells(char* at, const int* slave, const int* pod) {
    for (const int* n : {slave, pod}) {
        *at++ = ',';
        if (n != nullptr) at = number(at, *n);
        *at++ = ',';
        if (n != nullptr) at = number(at, protocol::shown_number(*n));
    }
    return at;
}

// The date-time cell of each stamp, written whole.
struct date_cells {
    char* operator()(char* at, const std::array<int, 5>& stamp) {
        if (const auto when = stamp_as_date(stamp)) at = write_iso_date_time(at, *when);
        return at;
    }
};

// The same for the stamps of plain lines, each number at most 255. Rows come
// in the log's order, and most share their day and hour with the row before:
// their cell is that row's, its last two characters, the minute, written anew.
class plain_date_cells {
public:
    [[gnu::always_inline]] char* operator()(char* at, const std::array<int, 5>& stamp) {
        const auto when = stamp_as_date(stamp);
        if (!when) return at;
        const auto hour = static_cast<std::uint32_t>(stamp[0] | stamp[1] << 8 | stamp[2] << 16) |
                          static_cast<std::uint32_t>(stamp[3]) << 24;
        if (hour != hour_ || size_ == 0) {
            hour_ = hour;
            size_ = static_cast<std::size_t>(write_iso_date_time(text_.data(), *when) - text_.data()) - 2;
        }
        std::memcpy(at, text_.data(), 16);
        return digits::write_two_digits(at + size_, when->minute);
    }

private:
    std::uint32_t hour_ = 0;
    std::size_t size_ = 0;  // 0 until a cell is kept
    std::array<char, iso_date_time_room> text_;
};

// A row's cells after the file's: `e` is a history_entry, or a plain line
// whose number, stamp and floats are their text.
template <typename Entry, typename Dates>
[[gnu::always_inline]] inline char* row_cells(char* at, const Entry& e, Dates& dates) {
    *at++ = ',';
    if constexpr (requires { e.number_and_stamp; }) {
        // The line's text with a comma for each separator: written at a fixed
        // size, a few vector instructions, the bytes past it written over next.
        unsigned char cells[log_lines::plain_text_room];
        std::memcpy(cells, e.number_and_stamp.data(), sizeof cells);
        for (unsigned char& ch : cells) ch = static_cast<unsigned char>(ch - '0') < 10 ? ch : ',';
        std::memcpy(at, cells, sizeof cells);
        at += e.number_and_stamp.size();
    } else {
        at = number(at, e.number);
        for (int t : e.stamp) {
            *at++ = ',';
            at = number(at, t);
        }
    }
    *at++ = ',';
    at = dates(at, e.stamp);
    const event_cells_text& event = event_cells[static_cast<std::size_t>(e.event)];
    std::memcpy(at, event.text.data(), event.text.size());
    at += event.size;
    // Each cell from slave to data follows its comma and is empty unless the event has it.
    const auto empty_cells = [&at](int count) { at = std::fill_n(at, count, ','); };
    switch (e.event) {
        case history_event::lockout:
            at = slave_and_pod_cells(at, nullptr, nullptr);
            *at++ = ',';
            at = number(at, e.lockout);
            empty_cells(7);
            break;
        case history_event::watered:
            at = slave_and_pod_cells(at, nullptr, &e.pod);
            empty_cells(6);
            *at++ = ',';
            at = number(at, e.water_ml);
            empty_cells(1);
            break;
        case history_event::watering_failed:
            at = slave_and_pod_cells(at, nullptr, &e.pod);
            empty_cells(8);
            break;
        case history_event::slave_sensors:
            at = slave_and_pod_cells(at, &e.slave, nullptr);
            empty_cells(1);
            *at++ = ',';
            at = number(at, e.light_lux);
            *at++ = ',';
            at = real(at, e.air_temperature_c);
            *at++ = ',';
            at = real(at, e.air_humidity_percent);
            empty_cells(4);
            break;
        case history_event::pod_sensors:
            at = slave_and_pod_cells(at, nullptr, &e.pod);
            empty_cells(4);
            *at++ = ',';
            at = real(at, e.soil_temperature_c);
            *at++ = ',';
            at = number(at, e.soil_moisture);
            empty_cells(2);
            break;
        case history_event::unknown:
            if constexpr (requires { e.unknown_data; }) {
                if (e.unknown_type) at = number(at, *e.unknown_type);
                at = slave_and_pod_cells(at, nullptr, nullptr);
                empty_cells(7);
                *at++ = ',';
                if (e.unknown_data) {
                    bool first = true;
                    for (int b : *e.unknown_data) {
                        if (!first) *at++ = ' ';
                        first = false;
                        at = number(at, b);
                    }
                }
            }
            break;
    }
    *at++ = '\r';
    *at++ = '\n';
    return at;
}

}  // namespace

history_csv_writer::history_csv_writer(std::ostream& out) : out_(out), buffer_(piece + longest_row_cells) {
    used_ = static_cast<std::size_t>(text(buffer_.data(), header) - buffer_.data());
}

history_csv_writer::~history_csv_writer() { hand_over(); }

void history_csv_writer::start_log(const std::filesystem::path& path) {
    const std::string cell = csv_field(path.string());
    // Followed by room for file_cell_block - 1 bytes more: see file_cell.
    file_cell_.assign(cell.size() + file_cell_block - 1, '\0');
    std::copy(cell.begin(), cell.end(), file_cell_.begin());
    file_cell_size_ = cell.size();
    // After every row the buffer holds less than a piece, so a row always fits.
    if (buffer_.size() < piece + file_cell_.size() + longest_row_cells) {
        buffer_.resize(piece + file_cell_.size() + longest_row_cells);
    }
}

// Copied in blocks of a fixed size, which is quicker than a copy of the
// cell's own: the bytes past it are written over next.
char* history_csv_writer::file_cell(char* at) const {
    for (std::size_t copied = 0; copied < file_cell_size_; copied += file_cell_block) {
        std::memcpy(at + copied, file_cell_.data() + copied, file_cell_block);
    }
    return at + file_cell_size_;
}

void history_csv_writer::write_row(const history_entry& e) {
    if (!out_) return;
    char* at = file_cell(buffer_.data() + used_);
    date_cells dates;
    used_ = static_cast<std::size_t>(row_cells(at, e, dates) - buffer_.data());
    if (used_ >= piece) hand_over();
}

// The rows of a log in pieces: each plain line's written straight from its
// text, each other entry's by write_row.
class history_csv_writer::log_rows {
public:
    static constexpr std::size_t room = log_lines::plain_line_room;
    explicit log_rows(history_csv_writer& csv) : csv_(csv) {}

    [[gnu::always_inline]] const char* operator()(const char* at) {
        const char* next = log_lines::read_plain_line(at, line_);
        if (next == nullptr) return nullptr;
        ++count;
        // The stream is looked at only when handed a piece: that is when it can fail.
        char* row = csv_.file_cell(csv_.buffer_.data() + csv_.used_);
        csv_.used_ = static_cast<std::size_t>(row_cells(row, line_, dates_) - csv_.buffer_.data());
        if (csv_.used_ >= piece) {
            csv_.hand_over();
            stopped_ = !csv_.out_;
        }
        return next;
    }
    bool operator()(const history_entry& e) {
        ++count;
        csv_.write_row(e);
        stopped_ = !csv_.out_;
        return !stopped_;
    }
    bool stopped() const { return stopped_; }

    std::size_t count = 0;

private:
    history_csv_writer& csv_;
    bool stopped_ = !csv_.out_;
    log_lines::plain_log_line line_;
    plain_date_cells dates_;
};

log_rows_written history_csv_writer::write_log_text(const log_text_source& read) {
    log_rows_written written;
    log_rows rows(*this);
    log_lines::read_entries_in_pieces(read, rows, rows, written.unreadable_lines);
    written.rows = rows.count;
    return written;
}

log_rows_written history_csv_writer::write_log_file(const std::filesystem::path& path) {
    start_log(path);
    log_rows rows(*this);
    log_file_reading read = log_lines::read_log_file_in_pieces(path, rows, rows);
    return {std::move(read.open_error), std::move(read.unreadable_lines), rows.count};
}

void history_csv_writer::write_log(const loaded_log& log) {
    start_log(log.path);
    for (const history_entry& e : log.contents.entries) write_row(e);
}

void history_csv_writer::hand_over() {
    if (used_ != 0 && out_) {
        errno = 0;
        out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
        if (!out_) write_error_ = errno;
    }
    used_ = 0;
}

void write_history_csv(std::ostream& out, const std::vector<loaded_log>& logs) {
    history_csv_writer csv(out);
    for (const loaded_log& log : logs) csv.write_log(log);
    csv.hand_over();
}

}  // namespace ardfunc
