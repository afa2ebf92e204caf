// SPDX-License-Identifier: MIT
// Reading history log text back into entries.
#include "ardfunc/history_log_reader.hpp"

#include <system_error>

#include "ardfunc/path_text.hpp"
#include "history_log_lines.hpp"

namespace ardfunc {

namespace {

using log_lines::longest_line;

// "0 0-0-0 0:0 ": an unknown record as older logs wrote it, the shortest entry.
constexpr std::size_t shortest_entry = 12;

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

// The entries of `text` to `visit` (false: stop), its unreadable lines to `unread`.
template <typename Visit>
void read_entries(std::string_view text, Visit& visit, unread_lines& unread) {
    for_each_line(text, [&visit, &unread](std::string_view line, std::size_t line_number) {
        return log_lines::take_line(line, line_number, visit, unread);
    });
}

}  // namespace

std::string grouped_by_thousands(std::size_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

void unread_lines::add(const unread_lines& later, std::size_t offset) {
    for (const std::size_t line : later.named()) {
        if (count_ < named_at_most) named_[count_] = offset + line;
        ++count_;
    }
    count_ += later.count_ - later.named().size();
}

std::string unread_lines::text() const {
    if (count_ == 0) return {};
    std::string text = count_ == 1 ? "line not read: " : "lines not read: ";
    const std::span<const std::size_t> lines = named();
    const std::size_t more = count_ - lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) text += more == 0 && i + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    if (more != 0) text += " and " + grouped_by_thousands(more) + " more";
    return text;
}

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

unread_lines for_each_history_entry(std::string_view text, const std::function<bool(const history_entry&)>& visit) {
    unread_lines unread;
    read_entries(text, visit, unread);
    return unread;
}

unread_lines for_each_history_entry_in_pieces(const log_text_source& read,
                                              const std::function<bool(const history_entry&)>& visit) {
    unread_lines unread;
    log_lines::no_plain_lines none;
    log_lines::read_entries_in_pieces(read, visit, none, unread);
    return unread;
}

std::string log_lines::refusal(const std::filesystem::path& path) {
    // Looked at before it is opened: opening a device can do anything.
    std::error_code ignored;
    const std::filesystem::file_status status = std::filesystem::status(path, ignored);
    if (std::filesystem::is_directory(status)) return refusal(path, platform::file_reader::refusal::folder);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return refusal(path, platform::file_reader::refusal::not_regular);
    }
    return {};
}

std::string log_lines::refusal(const std::filesystem::path& path, platform::file_reader::refusal what) {
    switch (what) {
        case platform::file_reader::refusal::none: break;
        case platform::file_reader::refusal::folder: return path_text(path) + ": is a folder";
        case platform::file_reader::refusal::not_regular: return path_text(path) + ": not a regular file";
    }
    return {};
}

std::string log_lines::cut_short_error(const std::filesystem::path& path) {
    return path_text(path) + ": cut short while it was read";
}

std::string log_lines::file_error(const std::filesystem::path& path, int error) {
    return path_text(path) + ": " + std::generic_category().message(error);
}

log_file_reading for_each_history_entry_in_file(const std::filesystem::path& path,
                                                const std::function<bool(const history_entry&)>& visit) {
    log_lines::no_plain_lines none;
    return log_lines::read_log_file_in_pieces(path, visit, none);
}

bool begins_as_history_log(const std::filesystem::path& path) {
    // A line of a log is far shorter than this; a file that is no log (a
    // picture, a CSV) shows it on its first line.
    constexpr std::size_t enough = 4096;
    std::string text(enough, '\0');
    std::size_t got = 0;
    const log_file_reading reading = log_lines::read_log_file(path, [&](const auto& read, unread_lines&) {
        for (std::size_t n; got < enough && (n = read(text.data() + got, enough - got)) != 0;) got += n;
    });
    if (!reading.read_error.empty()) return false;
    text.resize(got);
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return false;
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos && got == enough) return false;  // a line longer than any log's
    const std::string_view line = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
    bool read_one = false;
    const unread_lines unread = for_each_history_entry(line, [&](const history_entry&) {
        read_one = true;
        return true;
    });
    return read_one && unread.empty();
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
    log.read_error = std::move(reading.read_error);
    log.contents.unreadable_lines = std::move(reading.unreadable_lines);
    return log;
}

}  // namespace ardfunc
