// SPDX-License-Identifier: MIT
// History log entries as CSV rows.
#include "ardfunc/history_csv.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

#include "ardfunc/calendar.hpp"
#include "ardfunc/history_file.hpp"
#include "ardfunc/path_text.hpp"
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

// The date-time cell of each stamp, written whole; to the second when one is given.
struct date_cells {
    int second = -1;
    char* operator()(char* at, const std::array<int, 5>& stamp) {
        if (const auto when = stamp_as_date(stamp)) {
            at = write_iso_date_time(at, *when);
            if (second >= 0) {
                *at++ = ':';
                *at++ = static_cast<char>('0' + second / 10 % 10);
                *at++ = static_cast<char>('0' + second % 10);
            }
        }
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
        if (hour != hour_) {
            hour_ = hour;
            size_ = static_cast<std::size_t>(write_iso_date_time(text_.data(), *when) - text_.data()) - 2;
        }
        std::memcpy(at, text_.data(), 16);
        return digits::write_two_digits(at + size_, when->minute);
    }

private:
    // A date's day is never 0, so no date's hour is 0: the first date always writes its cell.
    std::uint32_t hour_ = 0;
    std::size_t size_ = 0;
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

unsigned csv_row_building::default_csv_row_workers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores >= 3 ? 2 : cores == 2 ? 1 : 0;
}

// The rows of a log's pieces built on worker threads while the next piece is
// read: each piece ends at a line end (the unfinished line goes on to the next
// piece), so its lines read alone as they read in the whole log. The state
// kept from one line to the next (the day and hour last read, the date cell
// last written) is kept only to skip work, and starts anew in each piece.
// Pieces go out in turn from a ring of buffers, reused, and their rows are
// handed to the stream in the same turn.
class history_csv_writer::row_workers {
public:
    row_workers(history_csv_writer& csv, csv_row_building building)
        : csv_(csv), building_(building), pieces_(2 * building.workers + 2) {}
    ~row_workers() {
        {
            const std::lock_guard lock(mutex_);
            quitting_ = true;
        }
        to_build_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    row_workers(const row_workers&) = delete;
    row_workers& operator=(const row_workers&) = delete;

    template <typename Read>
    void write_log(Read& read, log_rows_written& written);

private:
    struct alignas(64) piece_rows {
        std::unique_ptr<char[]> text;
        std::size_t size = 0;  // of its whole lines, the log's last line maybe unfinished
        std::vector<char> csv;
        std::size_t csv_used = 0;
        unread_lines unread;  // counted from the piece's first line, 1
        std::size_t lines = 0;
        std::size_t rows = 0;
        bool built = true;  // under mutex_
    };

    void build(piece_rows& p) const;
    void build_later(piece_rows& p);
    void wait(piece_rows& p);
    void work();

    history_csv_writer& csv_;
    const csv_row_building building_;
    std::vector<piece_rows> pieces_;
    std::mutex mutex_;
    std::condition_variable to_build_;
    std::condition_variable built_;
    std::deque<piece_rows*> queue_;
    bool quitting_ = false;  // under mutex_
    std::vector<std::thread> threads_;  // started with the first piece handed out
};

// A piece's rows as log_rows and write_row build them, in the piece's own buffer.
void history_csv_writer::row_workers::build(piece_rows& p) const {
    // Counted here and stored once: the pieces lie side by side, and other
    // threads build the ones beside this.
    std::size_t used = 0;
    std::size_t rows = 0;
    std::size_t lines = 0;
    p.unread = {};
    const std::size_t row_room = csv_.file_cell_.size() + longest_row_cells;
    const auto row_start = [&p, &used, &rows, row_room, this] {
        if (p.csv.size() - used < row_room) p.csv.resize(std::max(2 * p.csv.size(), used + row_room));
        ++rows;
        return csv_.file_cell(p.csv.data() + used);
    };
    const auto entry_row = [&p, &used, &row_start](const history_entry& e) {
        char* const row = row_start();
        date_cells dates;
        used = static_cast<std::size_t>(row_cells(row, e, dates) - p.csv.data());
        return true;
    };
    log_lines::plain_log_line line;
    plain_date_cells dates;
    const char* at = p.text.get();
    const char* const end = at + p.size;
    while (at != end) {
        if (const char* next = log_lines::read_plain_line(at, line)) {
            ++lines;
            char* const row = row_start();
            used = static_cast<std::size_t>(row_cells(row, line, dates) - p.csv.data());
            at = next;
            continue;
        }
        const auto* line_end = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        std::string_view text(at, static_cast<std::size_t>((line_end != nullptr ? line_end : end) - at));
        if (text.ends_with('\r')) text.remove_suffix(1);
        log_lines::take_line(text, ++lines, entry_row, p.unread);
        at = line_end != nullptr ? line_end + 1 : end;
    }
    p.csv_used = used;
    p.rows = rows;
    p.lines = lines;
}

void history_csv_writer::row_workers::build_later(piece_rows& p) {
    bool queued = false;
    {
        const std::lock_guard lock(mutex_);
        if (threads_.empty()) {
            try {
                for (unsigned i = 0; i < building_.workers; ++i) threads_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                // No more threads to be had: those started do the work, or this one.
            }
        }
        if (!threads_.empty()) {
            p.built = false;
            queue_.push_back(&p);
            queued = true;
        }
    }
    if (queued) {
        to_build_.notify_one();
    } else {
        build(p);
    }
}

// Rather than wait idle, the reading thread builds a piece no worker has
// taken yet: the last handed out, so that the workers keep theirs.
void history_csv_writer::row_workers::wait(piece_rows& p) {
    for (;;) {
        std::unique_lock lock(mutex_);
        if (p.built) return;
        if (queue_.empty()) {
            built_.wait(lock, [&p] { return p.built; });
            return;
        }
        piece_rows& next = *queue_.back();
        queue_.pop_back();
        lock.unlock();
        build(next);
        lock.lock();
        next.built = true;
    }
}

void history_csv_writer::row_workers::work() {
    const auto to_build = [this] { return quitting_ || !queue_.empty(); };
    for (;;) {
        std::unique_lock lock(mutex_);
        to_build_.wait(lock, to_build);
        if (queue_.empty()) return;
        piece_rows& p = *queue_.front();
        queue_.pop_front();
        lock.unlock();
        build(p);
        lock.lock();
        p.built = true;
        // Only the reading thread waits for a piece.
        built_.notify_one();
    }
}

template <typename Read>
void history_csv_writer::row_workers::write_log(Read& read, log_rows_written& written) {
    using log_lines::kept_room;
    csv_.hand_over();  // the rows built before these go first
    std::size_t handed = 0;     // pieces handed out
    std::size_t collected = 0;  // pieces whose rows went to the stream, in turn
    std::size_t lines = 0;      // the log's lines in those
    const auto collect = [&] {
        piece_rows& p = pieces_[collected++ % pieces_.size()];
        wait(p);
        if (!csv_.out_) return;
        csv_.write_out(p.csv.data(), p.csv_used);
        written.unreadable_lines.add(p.unread, lines);
        lines += p.lines;
        written.rows += p.rows;
    };
    const auto collect_all = [&] {
        while (collected != handed) collect();
    };
    // The unfinished line at the end of the last piece read, which has no line end.
    const char* carried = nullptr;
    std::size_t carried_size = 0;
    while (csv_.out_) {
        while (handed - collected == pieces_.size()) collect();
        piece_rows& p = pieces_[handed % pieces_.size()];
        if (!p.text) {
            // Made when first needed: a short log needs one. read_plain_line
            // reads up to plain_line_room bytes past a line's start.
            p.text = std::make_unique_for_overwrite<char[]>(kept_room + building_.piece + log_lines::plain_line_room);
        }
        char* const text = p.text.get();
        if (carried_size != 0) std::memmove(text, carried, carried_size);
        std::size_t filled = carried_size;
        // The size of the piece's whole lines, once one ends. What is carried
        // after a line too long to keep may hold whole lines of its own.
        std::size_t whole_lines = 0;
        if (const std::size_t last_end = std::string_view(text, filled).rfind('\n'); last_end != std::string_view::npos) {
            whole_lines = last_end + 1;
        }
        bool ended = false;
        // Read until a line ends, the log does, or the unfinished line grows
        // longer than any that can be read.
        while (whole_lines == 0 && filled <= kept_room) {
            const std::size_t looked_at = filled;
            const std::size_t goal = filled + building_.piece;
            while (filled != goal) {
                const std::size_t got = read(text + filled, goal - filled);
                if (got == 0) break;
                filled += got;
            }
            if (filled != goal) {
                ended = true;
                break;
            }
            const std::size_t last_end = std::string_view(text + looked_at, filled - looked_at).rfind('\n');
            if (last_end != std::string_view::npos) whole_lines = looked_at + last_end + 1;
        }
        if (ended) {
            // The last piece, its last line whether it ends or not: built here
            // while the workers finish theirs.
            if (filled != 0 && csv_.out_) {
                std::fill_n(text + filled, log_lines::plain_line_room, '\0');
                p.size = filled;
                build(p);
                ++handed;
            }
            break;
        }
        if (whole_lines == 0) {
            // A line too long to keep: looked at only for its end and for
            // whether it is all blank, which is all that decides its fate.
            collect_all();
            bool blank = log_lines::blank(std::string_view(text, filled));
            carried_size = 0;
            bool line_ended = false;
            while (!line_ended) {
                const std::size_t got = read(text, building_.piece);
                if (got == 0) break;
                std::string_view more(text, got);
                const std::size_t end = more.find('\n');
                blank = blank && log_lines::blank(more.substr(0, end));
                if (end != std::string_view::npos) {
                    line_ended = true;
                    carried = text + end + 1;
                    carried_size = got - end - 1;
                }
            }
            ++lines;
            if (!blank && csv_.out_) written.unreadable_lines.add(lines);
            if (!line_ended) break;
            continue;
        }
        p.size = whole_lines;
        carried = text + whole_lines;
        carried_size = filled - whole_lines;
        build_later(p);
        ++handed;
    }
    collect_all();
}

history_csv_writer::history_csv_writer(std::ostream& out, csv_row_building building)
    : out_(out), building_(building), read_buffer_(std::make_unique<log_lines::piece_buffer>()),
      buffer_(piece + longest_row_cells) {
    used_ = static_cast<std::size_t>(text(buffer_.data(), header) - buffer_.data());
}

history_csv_writer::~history_csv_writer() { hand_over(); }

void history_csv_writer::start_log(const std::filesystem::path& path) {
    const std::string cell = csv_field(path_text(path));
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

void history_csv_writer::write_row(const history_entry& e) { write_row(e, -1); }

void history_csv_writer::write_row(const history_entry& e, int second) {
    if (!out_) return;
    char* at = file_cell(buffer_.data() + used_);
    date_cells dates{second};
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
    if (building_.workers != 0) {
        if (!workers_) workers_ = std::make_unique<row_workers>(*this, building_);
        workers_->write_log(read, written);
        return written;
    }
    log_rows rows(*this);
    log_lines::read_entries_in_pieces(read, rows, rows, written.unreadable_lines, building_.piece, read_buffer_.get());
    written.rows = rows.count;
    return written;
}

log_rows_written history_csv_writer::write_log_file(const std::filesystem::path& path) {
    start_log(path);
    log_rows_written written;
    log_file_reading file = log_lines::read_log_file(
        path, [this, &written](const log_text_source& read, unread_lines&) { written = write_log_text(read); });
    written.read_error = std::move(file.read_error);
    return written;
}

void history_csv_writer::write_log(const loaded_log& log) {
    start_log(log.path);
    for (const history_entry& e : log.contents.entries) write_row(e);
}

void history_csv_writer::hand_over() {
    write_out(buffer_.data(), used_);
    used_ = 0;
}

void history_csv_writer::write_out(const char* data, std::size_t size) {
    if (size != 0 && out_) {
        errno = 0;
        out_.write(data, static_cast<std::streamsize>(size));
        if (!out_) write_error_ = errno;
    }
}

void write_history_csv(std::ostream& out, const std::vector<loaded_log>& logs) {
    history_csv_writer csv(out);
    for (const loaded_log& log : logs) csv.write_log(log);
    csv.hand_over();
}

}  // namespace ardfunc
