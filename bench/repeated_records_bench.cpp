// SPDX-License-Identifier: GPL-3.0-or-later
// The rule of records two dumps share, at a year's scale: 2,555 daily logs of
// seven units. Its time and memory over a year of 256 new records a log (every
// record its own: the table at its largest) and over a year of daily dumps
// that each repeat the day before's records and go on with 40 more (an erase
// every sixth day), against the time to read the same logs' text. With a
// podctl, log-to-csv --once against log-to-csv on the first year's files
// (median of RUNS interleaved runs, with their peak memory).
// usage: repeated-records-bench RUNS [PODCTL]
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ardfunc/history_file.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "ardfunc/repeated_records.hpp"
#include "compared_programs.hpp"
#include "median.hpp"
#include "unit_sim/simulated_records.hpp"

using bench::median;

namespace {

constexpr int units = 7;
constexpr int days = 365;
constexpr int records_a_log = 256;

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

std::string log_text(const std::vector<ardfunc::history_record>& records) {
    std::ostringstream out(std::ios::binary);
    ardfunc::wirte_history_file(out, records);
    return out.str();
}

// A year's logs, day by day, each unit's log of the day after the other's.
// `repeating`: each unit's dump holds its records since its last erase, 40 new
// a day, erased after every sixth day's dump; otherwise 256 new ones a log.
std::vector<std::string> year_of_logs(bool repeating) {
    std::vector<std::vector<ardfunc::history_record>> histories;
    for (int u = 0; u < units; ++u) {
        histories.push_back(unit_sim::simulated_records(repeating ? 40 * days : records_a_log * days, static_cast<std::uint32_t>(u + 1)));
    }
    std::vector<std::string> logs;
    for (int day = 0; day < days; ++day) {
        for (int u = 0; u < units; ++u) {
            const auto& h = histories[static_cast<std::size_t>(u)];
            const long first = repeating ? 40L * (day - day % 6) : long{records_a_log} * day;
            const long end = repeating ? 40L * (day + 1) : first + records_a_log;
            logs.push_back(log_text({h.begin() + first, h.begin() + end}));
        }
    }
    return logs;
}

struct finished {
    double ms = 0;
    double peak_rss_mb = 0;
};

finished run(const std::vector<std::string>& command) {
    const std::vector<char*> argv = bench::exec_argv(command);
    const auto start = clock_type::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return {ms_since(start), static_cast<double>(usage.ru_maxrss) / 1024.0};
}


// log-to-csv --once against log-to-csv on `logs` as files.
void compare_log_to_csv(const std::string& podctl, std::vector<std::string> logs, int runs) {
    const auto folder = std::filesystem::temp_directory_path() / ("repeated-records-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::string> plain = {podctl, "log-to-csv"};
    for (std::size_t i = 0; i < logs.size(); ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "histoy log %04zu.txt", i);
        plain.push_back((folder / file).string());
        std::ofstream(plain.back(), std::ios::binary) << logs[i];
    }
    // A child's peak memory starts at what this process holds when it forks.
    logs = {};
    ::malloc_trim(0);
    std::vector<std::string> once = plain;
    once.insert(once.begin() + 2, "--once");
    std::vector<double> plain_ms, once_ms;
    double plain_mb = 0, once_mb = 0;
    run(plain);  // the files into the page cache
    for (int i = 0; i < runs; ++i) {
        const finished p = run(plain), o = run(once);
        plain_ms.push_back(p.ms);
        once_ms.push_back(o.ms);
        plain_mb = p.peak_rss_mb;
        once_mb = o.peak_rss_mb;
    }
    std::printf("log-to-csv-year-ms: %.1f\n", median(plain_ms));
    std::printf("log-to-csv-once-year-ms: %.1f\n", median(once_ms));
    std::printf("log-to-csv-once-vs-every-record: %.2f\n", median(once_ms) / median(plain_ms));
    std::printf("log-to-csv-year-peak-rss-mb: %.1f\n", plain_mb);
    std::printf("log-to-csv-once-year-peak-rss-mb: %.1f\n", once_mb);
    std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: repeated-records-bench RUNS [PODCTL]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    if (argc >= 3) compare_log_to_csv(argv[2], year_of_logs(false), runs);
    for (const bool repeating : {false, true}) {
        const char* name = repeating ? "repeating" : "distinct";
        const std::vector<std::string> logs = year_of_logs(repeating);
        std::vector<std::vector<ardfunc::history_entry>> entries;
        std::vector<double> read_ms, rule_ms;
        std::size_t records = 0, repeated = 0;
        double table_mb = 0;
        for (int i = 0; i < runs; ++i) {
            entries.clear();
            auto start = clock_type::now();
            for (const std::string& text : logs) entries.push_back(ardfunc::read_history_log(text).entries);
            read_ms.push_back(ms_since(start));

            start = clock_type::now();
            ardfunc::repeated_records repeats;
            records = repeated = 0;
            for (const auto& log : entries) {
                repeats.start_log();
                for (const ardfunc::history_entry& e : log) repeats.add(e);
                const ardfunc::log_repeats verdict = repeats.end_log();
                for (std::size_t e = 0; e < log.size(); ++e) {
                    if (verdict.counts_once(e, log[e])) ++repeated;
                }
                records += log.size();
            }
            rule_ms.push_back(ms_since(start));
            table_mb = static_cast<double>(repeats.table_bytes()) / (1024.0 * 1024.0);
        }
        std::printf("repeated-records-%s-logs: %zu\n", name, logs.size());
        std::printf("repeated-records-%s-records: %zu\n", name, records);
        std::printf("repeated-records-%s-repeats: %zu\n", name, repeated);
        std::printf("repeated-records-%s-rule-ms: %.1f\n", name, median(rule_ms));
        std::printf("repeated-records-%s-ns-per-record: %.1f\n", name, median(rule_ms) * 1e6 / static_cast<double>(records));
        std::printf("repeated-records-%s-reading-ms: %.1f\n", name, median(read_ms));
        std::printf("repeated-records-%s-rule-vs-reading: %.2f\n", name, median(rule_ms) / median(read_ms));
        std::printf("repeated-records-%s-table-mb: %.1f\n", name, table_mb);
    }
    return 0;
}
