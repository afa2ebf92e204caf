// SPDX-License-Identifier: MIT
// The history log's line grammar, shared by the reader and the CSV writer:
// the general reader of every form a log has had, a fast one for the lines
// today's writer gives, and the loop that reads a log in pieces.
#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "ardfunc/history_log_reader.hpp"
#include "ardfunc/history_record.hpp"
#include "ardfunc/protocol.hpp"
#include "platform.hpp"

namespace ardfunc::log_lines {

inline constexpr std::size_t longest_line = protocol::texts::log_sentences::longest_line;

// "21.5", "-0.25": at most 15 digits, with at most two after a point. Such a
// number and its power of ten are exact doubles, so one division gives the
// nearest double to the decimal, as std::from_chars does, at a fraction of
// its cost. False for any other text, which is then read in full.
inline bool short_decimal(std::string_view text, double& value) {
    constexpr double powers_of_ten[] = {1, 10, 100};
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 15 || text.front() < '0' || text.front() > '9') return false;
    long long digits = 0;
    std::size_t point = text.size();
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char ch = text[at];
        if (ch >= '0' && ch <= '9') {
            digits = digits * 10 + (ch - '0');
        } else if (ch == '.' && point == text.size()) {
            point = at;
        } else {
            return false;
        }
    }
    const std::size_t decimals = point == text.size() ? 0 : text.size() - point - 1;
    if ((point != text.size() && decimals == 0) || decimals > 2) return false;
    value = static_cast<double>(digits) / powers_of_ten[decimals];
    if (negative) value = -value;
    return true;
}

constexpr std::size_t first_difference(std::string_view a, std::string_view b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return at;
}

// `text` at the cursor's place, compared without a call: the sentences are
// constants, so their sizes are known where this is inlined.
[[gnu::always_inline]] inline bool same_text(const char* at, std::string_view text) {
    return std::memcmp(at, text.data(), text.size()) == 0;
}

// Walks one line; every reader returns false and consumes nothing useful on a mismatch.
class line_cursor {
public:
    explicit line_cursor(std::string_view line) : rest_(line) {}

    bool at_end() const { return rest_.empty(); }
    bool next_is_digit() const { return !rest_.empty() && rest_.front() >= '0' && rest_.front() <= '9'; }

    std::string_view rest() const { return rest_; }

    [[gnu::always_inline]] bool literal(std::string_view text) {
        if (rest_.size() < text.size() || !same_text(rest_.data(), text)) return false;
        rest_.remove_prefix(text.size());
        return true;
    }

    // Plain decimal digits, no sign, at most `max`. By hand: std::from_chars
    // cost more than the rest of reading a line.
    template <typename Int>
    bool whole(Int max, Int& value) {
        if (!next_is_digit()) return false;
        Int v = 0;
        std::size_t at = 0;
        for (; at < rest_.size() && rest_[at] >= '0' && rest_[at] <= '9'; ++at) {
            const Int digit = static_cast<Int>(rest_[at] - '0');
            if (v > (max - digit) / 10) return false;
            v = static_cast<Int>(v * 10 + digit);
        }
        value = v;
        rest_.remove_prefix(at);
        return true;
    }

    // A float in any form the writer prints (21.5, -0.0, nan, -inf, 1e+16), up to the next blank.
    bool real(double& value) {
        // Most are short decimals, found without looking for the blank first.
        std::size_t length = 0;
        while (length < rest_.size() && ((rest_[length] >= '0' && rest_[length] <= '9') || rest_[length] == '.' ||
                                         (length == 0 && rest_[length] == '-'))) {
            ++length;
        }
        if (length != 0 && (length == rest_.size() || rest_[length] == ' ') &&
            short_decimal(rest_.substr(0, length), value)) {
            rest_.remove_prefix(length);
            return true;
        }
        length = std::min(rest_.find(' '), rest_.size());
        if (length == 0) return false;
        const char* first = rest_.data();
        if (!short_decimal(rest_.substr(0, length), value)) {
            const auto [end, error] = std::from_chars(first, first + length, value);
            if (error != std::errc() || end != first + length) return false;
        }
        rest_.remove_prefix(length);
        return true;
    }

private:
    std::string_view rest_;
};

// The sentence after "N t0-t1-t2 t3:t4 " (its own leading blank included), up
// to the end of the line. Each sentence is told by its first letters; no
// sentence begins another, so that names the one it can be.
inline bool read_sentence(line_cursor& c, history_entry& e) {
    namespace text = protocol::texts::log_sentences;
    // Where the two sentences of one first letter part.
    constexpr std::size_t watered_at = first_difference(text::watered, text::watering_failed);
    constexpr std::size_t sensors_at = first_difference(text::slave_sensors, text::pod_sensors);
    const std::string_view rest = c.rest();
    // Shorter than that, it is none of them.
    if (rest.size() <= std::max(watered_at, sensors_at) || rest[0] != ' ') return false;
    switch (rest[1]) {
        case text::lockout[1]:
            if (!c.literal(text::lockout)) return false;
            e.event = history_event::lockout;
            return c.whole(255, e.lockout) && c.literal(text::sentence_end);
        case text::watered[1]:  // and watering_failed
            if (rest[watered_at] == text::watered[watered_at]) {
                if (!c.literal(text::watered)) return false;
                e.event = history_event::watered;
                return c.whole(255, e.pod) && c.literal(text::watered_with) && c.whole(65535, e.water_ml) &&
                       c.literal(text::watered_end);
            }
            if (!c.literal(text::watering_failed)) return false;
            e.event = history_event::watering_failed;
            return c.whole(255, e.pod) && c.literal(text::watering_failed_end);
        case text::slave_sensors[1]:  // and pod_sensors
            if (rest[sensors_at] == text::slave_sensors[sensors_at]) {
                if (!c.literal(text::slave_sensors)) return false;
                e.event = history_event::slave_sensors;
                return c.whole(255, e.slave) && c.literal(text::light) && c.whole(255, e.light_lux) &&
                       c.literal(text::air_temperature) && c.real(e.air_temperature_c) &&
                       c.literal(text::air_humidity) && c.real(e.air_humidity_percent) &&
                       c.literal(text::slave_sensors_end);
            }
            if (!c.literal(text::pod_sensors)) return false;
            e.event = history_event::pod_sensors;
            return c.whole(255, e.pod) && c.literal(text::soil_temperature) && c.real(e.soil_temperature_c) &&
                   c.literal(text::soil_moisture) && c.whole(65535, e.soil_moisture) && c.literal(text::sentence_end);
        case text::unknown_event[1]: {
            if (!c.literal(text::unknown_event)) return false;
            e.event = history_event::unknown;
            int type = 0;
            std::array<int, 10> data{};
            if (!c.whole(255, type) || !c.literal(text::unknown_data)) return false;
            for (int& b : data) {
                if (!c.literal(" ") || !c.whole(255, b)) return false;
            }
            if (!c.literal(text::sentence_end)) return false;
            e.unknown_type = type;
            e.unknown_data = data;
            return true;
        }
        default:
            return false;
    }
}

enum class line_read { read, unread, stopped };

// One line: one entry, or several when older logs ran unknown records into it,
// each handed to `visit` as it is read; visit returns false to stop.
template <typename Visit>
line_read read_line(std::string_view line, std::size_t line_number, Visit& visit) {
    line_cursor c(line);
    for (;;) {
        // Copied from a blank one the compiler cannot see into: clearing a new
        // one compiles to a string instruction that costs more than a copy.
        static const history_entry blank_entry{};
        static const history_entry* volatile blank_entry_at = &blank_entry;
        history_entry e = *blank_entry_at;
        e.line = line_number;
        auto& t = e.stamp;
        if (!(c.whole(999999999999999999LL, e.number) && c.literal(" ") && c.whole(255, t[0]) && c.literal("-") &&
              c.whole(255, t[1]) && c.literal("-") && c.whole(255, t[2]) && c.literal(" ") && c.whole(255, t[3]) &&
              c.literal(":") && c.whole(255, t[4]) && c.literal(" "))) {
            return line_read::unread;
        }
        // An unknown record as older logs wrote it: stamp only, the next entry follows.
        if (c.at_end() || c.next_is_digit()) {
            if (!visit(e)) return line_read::stopped;
            if (c.at_end()) return line_read::read;
            continue;
        }
        if (!read_sentence(c, e) || !c.at_end()) return line_read::unread;
        return visit(e) ? line_read::read : line_read::stopped;
    }
}

inline bool blank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// One line, its line end cut off: its entries to `visit`, its number to
// `unread` when it does not read. False when visit said stop.
template <typename Visit>
bool take_line(std::string_view line, std::size_t line_number, Visit& visit, unread_lines& unread) {
    if (line.empty() || ((line.front() < '0' || line.front() > '9') && blank(line))) return true;
    const line_read got = line.size() > longest_line ? line_read::unread : read_line(line, line_number, visit);
    if (got == line_read::unread) unread.add(line_number);
    return got != line_read::stopped;
}

// A line as today's writer gives it (wirte_history_file): one entry of a
// known event, its numbers without leading zeros, its floats as
// write_history_float prints them below a billion, LF or CR LF at its end.
// Its number, stamp and floats are kept as their text, which is what the CSV
// writes for them; the stamp and the other numbers are read as well. Only
// the fields of its event are set. One is kept for all the lines of a log:
// most lines share their day and hour with the line before, and then those
// stamp numbers are not read again.
struct plain_log_line {
    // The line's first text: its number and the five stamp numbers, each after
    // one separator ("N t0-t1-t2 t3:t4").
    std::string_view number_and_stamp;
    // "t0-t1-t2 t3:" as the last line read had it, 16 bytes at most, and
    // stamp[0] to stamp[3] as read from it.
    struct stamp_start {
        std::array<char, 16> text{};
        std::size_t size = 0;  // 0: none yet
        std::uint64_t masks[2] = {0, 0};  // of the bytes of text that count

        [[gnu::always_inline]] bool same_at(const char* at) const {
            std::uint64_t here[2], kept[2];
            std::memcpy(here, at, sizeof here);
            std::memcpy(kept, text.data(), sizeof kept);
            return size != 0 && (((here[0] ^ kept[0]) & masks[0]) | ((here[1] ^ kept[1]) & masks[1])) == 0;
        }
        void keep(const char* at, std::size_t length) {
            std::memcpy(text.data(), at, text.size());
            size = length;
            unsigned char bytes[16] = {};
            std::fill_n(bytes, length, 0xFF);
            std::memcpy(masks, bytes, sizeof masks);
        }
    } day_and_hour;
    std::array<int, 5> stamp;
    history_event event;
    int lockout, pod, slave, water_ml, light_lux, soil_moisture;
    std::string_view air_temperature_c, air_humidity_percent, soil_temperature_c;
};

// Bytes that can be read from the start of a plain_log_line's texts, at most
// 38 long: they lie in the line, and read_plain_line is given this much past
// the start of the last one.
inline constexpr std::size_t plain_text_room = 48;
// The longest plain line, 144 bytes (an 18-digit number, stamp numbers of
// three digits, a slave's sensors with floats of 13 characters, the last
// beginning at 126), its texts' room, and some to spare: read_plain_line
// never looks further.
inline constexpr std::size_t plain_line_room = 256;

[[gnu::always_inline]] inline bool is_digit(char ch) { return static_cast<unsigned>(ch - '0') < 10; }

// 1 to `most` digits at `at`, the first not 0 unless it is alone: their end, or nullptr.
[[gnu::always_inline]] inline const char* plain_digits(const char* at, int most) {
    if (!is_digit(at[0])) return nullptr;
    if (at[0] == '0') return is_digit(at[1]) ? nullptr : at + 1;
    int count = 1;
    while (is_digit(at[count])) {
        if (++count > most) return nullptr;
    }
    return at + count;
}

// The same digits read as a number of at most `max`: their end, or nullptr.
[[gnu::always_inline]] inline const char* plain_whole(const char* at, int max, int& value) {
    if (!is_digit(at[0])) return nullptr;
    if (at[0] == '0') {
        value = 0;
        return is_digit(at[1]) ? nullptr : at + 1;
    }
    int v = 0;
    do {
        v = v * 10 + (*at++ - '0');
        if (v > max) return nullptr;
    } while (is_digit(*at));
    value = v;
    return at;
}

// A float as write_history_float prints one of less than a billion: an
// optional minus, the whole part, a point, and one digit or two, the second
// not 0. Below 2^45 the hundredths are exact, so such a text reads as the
// nearest double to it, which write_history_float prints as the same text.
// Its end, or nullptr for any other text (nan, 1e+16, 21.50, 007.5).
[[gnu::always_inline]] inline const char* plain_real(const char* at, std::string_view& text) {
    const char* end = plain_digits(at + (*at == '-'), 9);
    if (end == nullptr || end[0] != '.' || !is_digit(end[1])) return nullptr;
    end += 2;
    if (is_digit(*end)) {
        if (*end == '0' || is_digit(end[1])) return nullptr;
        ++end;
    }
    text = std::string_view(at, static_cast<std::size_t>(end - at));
    return end;
}

// The plain line at `at`, from which plain_line_room bytes can be read: past
// its line end, or nullptr when it is no plain line (the general reader then
// decides what it is). Each field is checked as the general reader checks it,
// so a plain line reads there as the same entry.
inline const char* read_plain_line(const char* at, plain_log_line& l) {
    namespace text = protocol::texts::log_sentences;
    const char* p = plain_digits(at, std::numeric_limits<long long>::digits10);
    if (p == nullptr || *p != ' ') return nullptr;
    ++p;
    if (l.day_and_hour.same_at(p)) {
        p += l.day_and_hour.size;
    } else {
        // Kept only once all four read, with the text they were read from.
        const char* const day_and_hour = p;
        constexpr char stamp_ends[4] = {'-', '-', ' ', ':'};
        std::array<int, 4> start;
        for (std::size_t i = 0; i < start.size(); ++i) {
            p = plain_whole(p, 255, start[i]);
            if (p == nullptr || *p != stamp_ends[i]) return nullptr;
            ++p;
        }
        std::copy(start.begin(), start.end(), l.stamp.begin());
        l.day_and_hour.keep(day_and_hour, static_cast<std::size_t>(p - day_and_hour));
    }
    p = plain_whole(p, 255, l.stamp[4]);
    if (p == nullptr || *p != ' ') return nullptr;
    ++p;
    l.number_and_stamp = std::string_view(at, static_cast<std::size_t>(p - 1 - at));
    // Each reader leaves p at nullptr when it fails, and the && stops there.
    const auto literal = [&p](std::string_view s) {
        if (!same_text(p, s)) return false;
        p += s.size();
        return true;
    };
    const auto whole = [&p](int max, int& v) { return (p = plain_whole(p, max, v)) != nullptr; };
    const auto real = [&p](std::string_view& v) { return (p = plain_real(p, v)) != nullptr; };
    // Told by its first letters, as read_sentence tells them.
    constexpr std::size_t watered_at = first_difference(text::watered, text::watering_failed);
    constexpr std::size_t sensors_at = first_difference(text::slave_sensors, text::pod_sensors);
    if (p[0] != ' ') return nullptr;
    bool read = false;
    switch (p[1]) {
        case text::lockout[1]:
            l.event = history_event::lockout;
            read = literal(text::lockout) && whole(255, l.lockout) && literal(text::sentence_end);
            break;
        case text::watered[1]:
            if (p[watered_at] == text::watered[watered_at]) {
                l.event = history_event::watered;
                read = literal(text::watered) && whole(255, l.pod) && literal(text::watered_with) &&
                       whole(65535, l.water_ml) && literal(text::watered_end);
            } else {
                l.event = history_event::watering_failed;
                read = literal(text::watering_failed) && whole(255, l.pod) && literal(text::watering_failed_end);
            }
            break;
        case text::slave_sensors[1]:
            if (p[sensors_at] == text::slave_sensors[sensors_at]) {
                l.event = history_event::slave_sensors;
                read = literal(text::slave_sensors) && whole(255, l.slave) && literal(text::light) &&
                       whole(255, l.light_lux) && literal(text::air_temperature) && real(l.air_temperature_c) &&
                       literal(text::air_humidity) && real(l.air_humidity_percent) && literal(text::slave_sensors_end);
            } else {
                l.event = history_event::pod_sensors;
                read = literal(text::pod_sensors) && whole(255, l.pod) && literal(text::soil_temperature) &&
                       real(l.soil_temperature_c) && literal(text::soil_moisture) && whole(65535, l.soil_moisture) &&
                       literal(text::sentence_end);
            }
            break;
        default:
            return nullptr;
    }
    if (!read) return nullptr;
    if (p[0] == '\n') return p + 1;
    if (p[0] == '\r' && p[1] == '\n') return p + 2;
    return nullptr;
}

// The reader of a log in pieces that takes no line itself: every line is read
// as the entries it holds.
struct no_plain_lines {
    static constexpr std::size_t room = std::numeric_limits<std::size_t>::max();
    const char* operator()(const char*) const { return nullptr; }
    bool stopped() const { return false; }
};

// A line that can still be read, and its CR: the most of an unfinished line kept.
inline constexpr std::size_t kept_room = longest_line + 1;

// The buffer read_entries_in_pieces reads into, kept by a reader of many
// logs so that it is made once.
class piece_buffer {
public:
    char* at_least(std::size_t size) {
        if (size_ < size) {
            bytes_ = std::make_unique_for_overwrite<char[]>(size);
            size_ = size;
        }
        return bytes_.get();
    }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

// read_entries on text that comes in pieces, kept in one buffer (`kept`, or
// one of its own): the lines each piece completes are read where they lie,
// and the unfinished one is moved to the front, before the next piece. A line that outgrows the longest
// a log holds is not kept: its bytes are only looked at for a line end and
// for whether they are all blank, which is all that decides its fate.
// Where at least Plain::room bytes are left, each line is offered first to
// `plain`, which returns past the line when it took it, or nullptr; the lines
// it takes are not read here, and once it says stopped() reading stops.
template <typename Read, typename Visit, typename Plain>
void read_entries_in_pieces(Read& read, Visit& visit, Plain& plain, unread_lines& unread,
                            std::size_t piece = log_piece_size, piece_buffer* kept_buffer = nullptr) {
    // A kept line and its CR, and a piece after it.
    const std::size_t room = kept_room + piece;
    piece_buffer own;
    char* const buffer = (kept_buffer != nullptr ? kept_buffer : &own)->at_least(room);
    std::size_t kept = 0;
    std::size_t line_number = 0;
    bool overlong = false;  // in a line too long to keep, whose start is gone
    bool overlong_blank = true;
    for (;;) {
        const std::size_t got = read(buffer + kept, room - kept);
        if (got == 0) break;
        std::string_view text(buffer, kept + got);
        if (overlong) {
            const std::size_t end = text.find('\n');
            overlong_blank = overlong_blank && blank(text.substr(0, end));
            if (end == std::string_view::npos) {
                kept = 0;
                continue;
            }
            ++line_number;
            if (!overlong_blank) unread.add(line_number);
            overlong = false;
            text.remove_prefix(end + 1);
        }
        for (;;) {
            if (text.size() >= Plain::room) {
                if (const char* next = plain(text.data())) {
                    ++line_number;
                    text.remove_prefix(static_cast<std::size_t>(next - text.data()));
                    if (plain.stopped()) return;
                    continue;
                }
            }
            const std::size_t end = text.find('\n');
            if (end == std::string_view::npos) break;
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end + 1);
            if (line.ends_with('\r')) line.remove_suffix(1);
            if (!take_line(line, ++line_number, visit, unread)) return;
        }
        if (text.size() > kept_room) {
            overlong = true;
            overlong_blank = blank(text);
            kept = 0;
        } else {
            std::memmove(buffer, text.data(), text.size());
            kept = text.size();
        }
    }
    if (overlong) {
        if (!overlong_blank) unread.add(line_number + 1);
    } else if (kept != 0) {
        std::string_view line(buffer, kept);
        if (line.ends_with('\r')) line.remove_suffix(1);
        take_line(line, line_number + 1, visit, unread);
    }
}

// "PATH: REASON" for a file that is no regular file (a folder, a FIFO, a
// device), looked at without opening it; empty for any other.
std::string refusal(const std::filesystem::path& path);
// "PATH: REASON" for what the name led to once opened.
std::string refusal(const std::filesystem::path& path, platform::file_reader::refusal what);
// "PATH: REASON" for the errno `error`.
std::string file_error(const std::filesystem::path& path, int error);
// "PATH: REASON" for a file that ended short of the size it had when opened.
std::string cut_short_error(const std::filesystem::path& path);

// The file at `path` refused as refusal() says, or opened and its text handed
// piece by piece to `take(read, unreadable_lines)`, read being a
// log_text_source. What the name leads to is looked at before it is opened
// (opening a device can do anything) and again once open, on what was opened:
// a FIFO put in its place meanwhile is refused, not waited on. A read that
// fails ends the text there and names the file with the system's reason; so
// does memory running out (std::bad_alloc), in reading or in what `take`
// keeps, and a file that ends short of the size it had when opened (cut short
// while read). What was handed on before stays.
template <typename Take>
log_file_reading read_log_file(const std::filesystem::path& path, Take take) {
    log_file_reading reading;
    reading.read_error = refusal(path);
    if (!reading.read_error.empty()) return reading;
    platform::file_reader file(path);
    if (file.refused() != platform::file_reader::refusal::none) {
        reading.read_error = refusal(path, file.refused());
        return reading;
    }
    int error = file.error();
    if (error == 0) {
        const auto read = [&file](char* into, std::size_t room) { return file.read(into, room); };
        try {
            take(read, reading.unreadable_lines);
            error = file.error();
        } catch (const std::bad_alloc&) {
            error = ENOMEM;
        }
    }
    if (error != 0) {
        reading.read_error = file_error(path, error);
    } else if (file.cut_short()) {
        reading.read_error = cut_short_error(path);
    }
    return reading;
}

// The same, read by read_entries_in_pieces.
template <typename Visit, typename Plain>
log_file_reading read_log_file_in_pieces(const std::filesystem::path& path, Visit& visit, Plain& plain) {
    return read_log_file(path, [&](auto& read, unread_lines& unread) {
        read_entries_in_pieces(read, visit, plain, unread);
    });
}

}  // namespace ardfunc::log_lines
