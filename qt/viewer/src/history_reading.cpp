// SPDX-License-Identifier: GPL-3.0-or-later
// Reading logs and folders of logs into the history on show.
#include "viewer/history_reading.hpp"

#include "ardfunc/path_text.hpp"

#include <algorithm>
#include <set>
#include <new>
#include <system_error>
#include <thread>

namespace viewer {

namespace {

bool ends_with_txt(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".txt";
}

}  // namespace

bool named_as_dump(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return name.rfind("histoy log ", 0) == 0 && ends_with_txt(name);
}

bool reads_as_log(const std::filesystem::path& file) { return ardfunc::begins_as_history_log(file); }

folder_logs logs_in_folder(const std::filesystem::path& folder) {
    folder_logs found;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        // A file named as a dump is read whatever it is, so that one that is
        // no log (a FIFO, a folder, a link that loops) is named as it is
        // when named alone; the reading never opens such a thing.
        if (named_as_dump(path)) {
            found.dumps.push_back(path);
            continue;
        }
        std::error_code ignored;
        if (it->is_regular_file(ignored) && path.filename().string().rfind('.', 0) != 0 && reads_as_log(path)) {
            found.others.push_back(path);
        }
    }
    if (error) found.error = ardfunc::path_text(folder) + ": " + error.message();
    return found;
}

std::string too_large_text(const std::filesystem::path& path) {
    return ardfunc::path_text(path) + ": too large for this computer's memory";
}

namespace {

// A file to read, and the source that named it.
struct log_to_read {
    std::filesystem::path path;
    std::size_t source;
};

// Where the reading's threads write: each its own range of logs, in order.
struct log_to_fill {
    ardfunc::loaded_log log;
    std::uintmax_t bytes = 0;
    bool shown = false;
};

// Records read between two tellings of the progress within a log.
constexpr std::size_t records_told = 1 << 16;

// Reads logs[first, last) into `built`, until the reading is cancelled.
void read_range(std::vector<log_to_fill>& logs, std::size_t first, std::size_t last, record_builder& built,
                const log_reader& read, reading_control& control, std::atomic<int>& done, int total) {
    const auto stop = [&control] { return control.cancelled.load(); };
    std::uintmax_t bytes = 0;
    for (std::size_t i = first; i < last; ++i) bytes += logs[i].bytes;
    // Room for the records of lines of a usual length, so that the list is
    // seldom moved while it grows; a guess too large costs address space only.
    try {
        built.records.reserve(static_cast<std::size_t>(bytes / 48));
    } catch (const std::exception&) {
    }
    const auto tell = [&] {
        try {
            if (control.progress) control.progress(done, total);
        } catch (...) {
            // Progress not shown costs nothing read.
        }
    };
    for (std::size_t i = first; i < last && !stop(); ++i) {
        ardfunc::loaded_log& log = logs[i].log;
        const std::size_t kept = built.records.size();
        bool out_of_memory = false;
        try {
            const int index = static_cast<int>(i);
            ardfunc::log_file_reading reading = read(log.path, [&](const ardfunc::history_entry& e) {
                try {
                    built.add(index, e);
                } catch (const std::bad_alloc&) {
                    out_of_memory = true;
                    return false;
                }
                // A long log tells its progress too, now and then.
                if ((built.records.size() - kept) % records_told == 0) {
                    control.records += records_told;
                    tell();
                }
                return !stop();
            });
            log.read_error = std::move(reading.read_error);
            log.contents.unreadable_lines = reading.unreadable_lines;
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        } catch (const std::exception& e) {
            log.read_error = ardfunc::path_text(log.path) + ": " + e.what();
        } catch (...) {
            log.read_error = ardfunc::path_text(log.path) + ": could not be read";
        }
        // Memory ran out: what was read of this log goes, so that the others
        // and the charts have room, and the log is named.
        if (out_of_memory) {
            built.keep_first(kept);
            log.contents.unreadable_lines = {};
            log.read_error = too_large_text(log.path);
        }
        // A log that failed part way keeps what was read before; one that
        // gave nothing is not shown.
        logs[i].shown = log.read_error.empty() ||
                        (!out_of_memory && (built.records.size() > kept || !log.contents.unreadable_lines.empty()));
        control.records += (built.records.size() - kept) % records_told;
        ++done;
        tell();
    }
}

// Threads for reading `count` logs: a few, as the machine has cores, and
// one for a few logs, whose reading takes less than starting threads.
std::size_t reading_threads(std::size_t count) {
    constexpr std::size_t most = 8, logs_each = 16;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({most, cores, count / logs_each}));
}

std::optional<history_reading> read_sources(const std::vector<std::filesystem::path>& sources, const log_reader& read,
                                            reading_control& control, repeats_shown repeated) {
    history_reading result;
    // Every file to read, each once however it was named.
    std::vector<log_to_read> files;
    std::set<std::filesystem::path> seen;
    const auto key_of = [](const std::filesystem::path& path) {
        std::error_code ignored;
        return std::filesystem::absolute(path, ignored).lexically_normal();
    };
    const auto add = [&](const std::filesystem::path& path, std::size_t source) {
        if (seen.insert(key_of(path)).second) files.push_back({path, source});
    };
    for (std::size_t s = 0; s < sources.size() && !control.cancelled; ++s) {
        std::error_code ignored;
        if (!std::filesystem::is_directory(sources[s], ignored)) {
            add(sources[s], s);
            continue;
        }
        folder_logs found = logs_in_folder(sources[s]);
        if (!found.error.empty()) {
            result.failures.push_back(std::move(found.error));
        } else if (found.dumps.empty() && found.others.empty()) {
            result.failures.push_back(ardfunc::path_text(sources[s]) + ": holds no history log");
        }
        for (const auto& path : found.dumps) add(path, s);
        if (found.dumps.empty()) {
            for (const auto& path : found.others) add(path, s);
        } else {
            result.offered.insert(result.offered.end(), found.others.begin(), found.others.end());
        }
    }
    {
        std::vector<std::pair<log_order, log_to_read>> ordered;
        ordered.reserve(files.size());
        for (log_to_read& f : files) ordered.emplace_back(log_order_of(f.path), std::move(f));
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < files.size(); ++i) files[i] = std::move(ordered[i].second);
    }
    // Those named besides their folder are read, not offered.
    std::erase_if(result.offered, [&](const std::filesystem::path& path) { return seen.contains(key_of(path)); });
    std::sort(result.offered.begin(), result.offered.end(), log_order_before);

    std::vector<log_to_fill> to_read(files.size());
    std::uintmax_t all_bytes = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        to_read[i].log.path = files[i].path;
        std::error_code ignored;
        const std::uintmax_t size = std::filesystem::file_size(files[i].path, ignored);
        to_read[i].bytes = ignored ? 0 : size;
        all_bytes += to_read[i].bytes;
    }
    const int total = static_cast<int>(files.size());
    std::atomic<int> done{0};
    if (control.progress) control.progress(done, total);

    // Each thread reads a run of logs of about the same size, into records of
    // its own, which are then taken over in order.
    const std::size_t thread_count = reading_threads(files.size());
    std::vector<record_builder> built(thread_count);
    std::vector<std::size_t> bounds{0};
    std::uintmax_t so_far = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        so_far += to_read[i].bytes;
        if (bounds.size() < thread_count && so_far * thread_count >= all_bytes * bounds.size() && i + 1 < files.size()) {
            bounds.push_back(i + 1);
        }
    }
    while (bounds.size() < thread_count + 1) bounds.push_back(files.size());
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 1; t < thread_count; ++t) {
            threads.emplace_back([&, t] { read_range(to_read, bounds[t], bounds[t + 1], built[t], read, control, done, total); });
        }
        read_range(to_read, bounds[0], bounds[1], built[0], read, control, done, total);
    }
    if (control.cancelled) return std::nullopt;

    std::vector<ardfunc::loaded_log> logs;
    logs.reserve(to_read.size());
    std::vector<bool> shown(to_read.size()), source_read(sources.size(), false);
    for (std::size_t i = 0; i < to_read.size(); ++i) {
        if (!to_read[i].log.read_error.empty()) result.failures.push_back(to_read[i].log.read_error);
        shown[i] = to_read[i].shown;
        if (shown[i]) source_read[files[i].source] = true;
        logs.push_back(std::move(to_read[i].log));
    }
    for (std::size_t s = 0; s < sources.size(); ++s) {
        if (source_read[s]) result.opened.push_back(sources[s]);
    }
    result.shown = history_of(std::move(logs), shown, std::move(built), repeated);
    return result;
}

}  // namespace

std::optional<history_reading> read_history(const std::vector<std::filesystem::path>& sources, const log_reader& read,
                                            reading_control& control, repeats_shown repeated) {
    try {
        return read_sources(sources, read, control, repeated);
    } catch (const std::bad_alloc&) {
        history_reading failed;
        failed.failures.push_back(sources.size() == 1 ? too_large_text(sources.front())
                                                      : "These logs are too large for this computer's memory together");
        return failed;
    } catch (const std::exception& e) {
        history_reading failed;
        failed.failures.push_back(std::string("The logs could not be read: ") + e.what());
        return failed;
    }
}

}  // namespace viewer
