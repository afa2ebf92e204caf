// Reading history log text back into entries.
#include "ardfunc/history_log_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "ardfunc/protocol.hpp"

namespace ardfunc {

namespace {

// "21.5", "-0.25": at most 15 digits, with at most two after a point. Such a
// number and its power of ten are exact doubles, so one division gives the
// nearest double to the decimal, as std::from_chars does, at a fraction of
// its cost. False for any other text, which is then read in full.
bool short_decimal(std::string_view text, double& value) {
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
bool read_sentence(line_cursor& c, history_entry& e) {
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

bool blank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// "0 0-0-0 0:0 ": an unknown record as older logs wrote it, the shortest entry.
constexpr std::size_t shortest_entry = 12;
constexpr std::size_t longest_line = protocol::texts::log_sentences::longest_line;

// Calls `visit(line, number)` for each line, its line end (LF or CR LF) cut
// off, until visit returns false.
template <typename Visit>
void for_each_line(std::string_view text, Visit visit) {
    std::size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!visit(line, line_number)) return;
    }
}

// One line, its line end cut off: its entries to `visit`, its number to
// `unread` when it does not read. False when visit said stop.
template <typename Visit>
bool take_line(std::string_view line, std::size_t line_number, Visit& visit, std::vector<std::size_t>& unread) {
    if (line.empty() || ((line.front() < '0' || line.front() > '9') && blank(line))) return true;
    const line_read got = line.size() > longest_line ? line_read::unread : read_line(line, line_number, visit);
    if (got == line_read::unread) unread.push_back(line_number);
    return got != line_read::stopped;
}

// The entries of `text` to `visit` (false: stop), its unreadable lines to `unread`.
template <typename Visit>
void read_entries(std::string_view text, Visit& visit, std::vector<std::size_t>& unread) {
    for_each_line(text, [&visit, &unread](std::string_view line, std::size_t line_number) {
        return take_line(line, line_number, visit, unread);
    });
}

// read_entries on text that comes in pieces, kept in one buffer: the lines
// each piece completes are read where they lie, and the unfinished one is
// moved to the front, before the next piece. A line that outgrows the longest
// a log holds is not kept: its bytes are only looked at for a line end and
// for whether they are all blank, which is all that decides its fate.
template <typename Read, typename Visit>
void read_entries_in_pieces(Read& read, Visit& visit, std::vector<std::size_t>& unread) {
    // A kept line and its CR, and a piece after it.
    constexpr std::size_t kept_room = longest_line + 1;
    constexpr std::size_t room = kept_room + 64 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(room);
    std::size_t kept = 0;
    std::size_t line_number = 0;
    bool overlong = false;  // in a line too long to keep, whose start is gone
    bool overlong_blank = true;
    for (;;) {
        const std::size_t got = read(buffer.get() + kept, room - kept);
        if (got == 0) break;
        std::string_view text(buffer.get(), kept + got);
        if (overlong) {
            const std::size_t end = text.find('\n');
            overlong_blank = overlong_blank && blank(text.substr(0, end));
            if (end == std::string_view::npos) {
                kept = 0;
                continue;
            }
            ++line_number;
            if (!overlong_blank) unread.push_back(line_number);
            overlong = false;
            text.remove_prefix(end + 1);
        }
        for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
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
            std::memmove(buffer.get(), text.data(), text.size());
            kept = text.size();
        }
    }
    if (overlong) {
        if (!overlong_blank) unread.push_back(line_number + 1);
    } else if (kept != 0) {
        std::string_view line(buffer.get(), kept);
        if (line.ends_with('\r')) line.remove_suffix(1);
        take_line(line, line_number + 1, visit, unread);
    }
}

}  // namespace

history_log_contents read_history_log(std::string_view text) {
    history_log_contents contents;
    // Growing the list entry by entry cost more than reading them, so room is
    // made first: one entry for each line that could hold one, never for
    // blank, short or overlong lines, however many a file has.
    std::size_t room = 0;
    for_each_line(text, [&room](std::string_view line, std::size_t) {
        if (line.size() >= shortest_entry && line.size() <= longest_line && line.front() >= '0' && line.front() <= '9') {
            ++room;
        }
        return true;
    });
    contents.entries.reserve(room);
    auto keep = [&contents](const history_entry& e) {
        contents.entries.push_back(e);
        return true;
    };
    read_entries(text, keep, contents.unreadable_lines);
    return contents;
}

std::vector<std::size_t> for_each_history_entry(std::string_view text,
                                                const std::function<bool(const history_entry&)>& visit) {
    std::vector<std::size_t> unread;
    read_entries(text, visit, unread);
    return unread;
}

std::vector<std::size_t> for_each_history_entry_in_pieces(const log_text_source& read,
                                                          const std::function<bool(const history_entry&)>& visit) {
    std::vector<std::size_t> unread;
    read_entries_in_pieces(read, visit, unread);
    return unread;
}

namespace {

// Opens `path` into `in` unless it is no regular file: the reason, or empty.
std::string open_log_file(const std::filesystem::path& path, std::ifstream& in) {
    // Looked at before it is opened: opening a FIFO waits for a writer, and
    // opening a device can do anything.
    std::error_code ignored;
    const std::filesystem::file_status status = std::filesystem::status(path, ignored);
    if (std::filesystem::is_directory(status)) return path.string() + ": is a folder";
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return path.string() + ": not a regular file";
    }
    errno = 0;
    in.open(path, std::ios::binary);
    if (!in) {
        const int error = errno;
        return path.string() + ": " + (error != 0 ? std::strerror(error) : "cannot be opened");
    }
    return {};
}

}  // namespace

log_file_text read_history_log_file(const std::filesystem::path& path) {
    log_file_text file;
    std::ifstream in;
    file.open_error = open_log_file(path, in);
    if (!file.open_error.empty()) return file;
    // Read whole in one call where the size is known, else as it comes.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size >= 0) {
        file.text.resize(static_cast<std::size_t>(size));
        in.seekg(0, std::ios::beg);
        in.read(file.text.data(), static_cast<std::streamsize>(file.text.size()));
        file.text.resize(static_cast<std::size_t>(in.gcount()));
    } else {
        in.clear();
        std::ostringstream stream;
        stream << in.rdbuf();
        file.text = std::move(stream).str();
    }
    return file;
}

log_file_reading for_each_history_entry_in_file(const std::filesystem::path& path,
                                                const std::function<bool(const history_entry&)>& visit) {
    log_file_reading reading;
    std::ifstream in;
    // Unbuffered: each piece is read straight into the reader's buffer.
    in.rdbuf()->pubsetbuf(nullptr, 0);
    reading.open_error = open_log_file(path, in);
    if (!reading.open_error.empty()) return reading;
    std::filebuf& file = *in.rdbuf();
    const auto read = [&file](char* into, std::size_t room) {
        const std::streamsize got = file.sgetn(into, static_cast<std::streamsize>(room));
        return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
    };
    read_entries_in_pieces(read, visit, reading.unreadable_lines);
    return reading;
}

loaded_log load_history_log(const std::filesystem::path& path) {
    loaded_log log;
    log.path = path;
    // In pieces, straight into the list: no copy of the whole text first.
    std::vector<history_entry>& entries = log.contents.entries;
    log_file_reading reading = for_each_history_entry_in_file(path, [&entries](const history_entry& e) {
        entries.push_back(e);
        return true;
    });
    log.open_error = std::move(reading.open_error);
    log.contents.unreadable_lines = std::move(reading.unreadable_lines);
    return log;
}

}  // namespace ardfunc
