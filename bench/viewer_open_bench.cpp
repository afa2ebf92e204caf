// SPDX-License-Identifier: GPL-3.0-or-later
// The history log reader's speed, and the viewer opening a year of daily logs
// (test_support/year_of_logs.hpp: a folder of 2,555 logs, 654,080 records) and 50 logs of
// 256 records against the same viewer opening one of those logs and one empty
// log: process start until both charts are painted, median of interleaved
// runs, with the peak memory of the year and of one log; and, when valgrind is
// installed, the instructions of the 50 logs' and the empty log's opens counted
// by callgrind, which vary far less from run to run than times.
// usage: viewer-open-bench RUNS HISTORY_VIEWER [LABEL=HISTORY_VIEWER...]   (run with HISTORY_VIEWER_REPORT_SHOWN=1)
// A labelled viewer (before=OLD after=NEW) prints its figures with the label in front.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ardfunc/history_file.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "test_support/year_of_logs.hpp"
#include "unit_sim/simulated_records.hpp"
#include "compared_programs.hpp"
#include "median.hpp"
#include "time_to_shown.hpp"

using bench::median;
using bench::time_to_shown;
using clock_type = std::chrono::steady_clock;

namespace {

// valgrind's path, if it is on PATH.
std::optional<std::string> valgrind_path() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/valgrind";
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// Instructions the command runs until it says "shown", counted by callgrind.
double instructions_until_shown(const std::string& valgrind, const std::filesystem::path& folder,
                                const std::vector<std::string>& command) {
    const std::string log = (folder / "callgrind.log").string();
    std::vector<std::string> counted = {valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null", "--log-file=" + log};
    counted.insert(counted.end(), command.begin(), command.end());
    time_to_shown(counted);
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        // "==123== Collected : 382872191"
        if (const auto at = line.find("Collected :"); at != std::string::npos) return std::atof(line.c_str() + at + 11);
    }
    std::fprintf(stderr, "callgrind counted nothing: see %s\n", log.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: viewer-open-bench RUNS HISTORY_VIEWER [LABEL=HISTORY_VIEWER...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    struct viewer {
        std::string label;  // "" or "before-"
        std::string path;
        std::vector<double> full = {}, one = {}, bare = {}, year = {}, year_rss = {}, one_rss = {};
    };
    std::vector<viewer> viewers;
    for (auto& [label, path] : bench::labelled_programs(argc, argv, 2)) viewers.push_back({label, path});
    const auto folder = std::filesystem::temp_directory_path() / ("viewer-open-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    std::vector<std::string> logs;
    for (int i = 0; i < 50; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "histoy log %02d-06-2026 12-00.txt", i + 1);
        logs.push_back((folder / name).string());
        std::ofstream out(logs.back(), std::ios::binary);
        ardfunc::wirte_history_file(out, unit_sim::simulated_records(256, static_cast<std::uint32_t>(i + 1)));
    }
    const std::string empty = (folder / "histoy log 01-01-2026 00-00.txt").string();
    std::ofstream(empty, std::ios::binary).close();
    // Opened as a user opens a year: its folder.
    const std::string year = (folder / "year").string();
    test_support::write_year_of_logs(year);

    long long records = 0;
    const auto start = clock_type::now();
    std::chrono::duration<double> spent{};
    do {
        for (const std::string& log : logs) records += static_cast<long long>(ardfunc::load_history_log(log).contents.entries.size());
        spent = clock_type::now() - start;
    } while (spent.count() < 0.5);
    std::printf("log-reader-records-per-s: %.0f\n", static_cast<double>(records) / spent.count());

    const auto all_logs = [&](const viewer& v) {
        std::vector<std::string> all = {v.path};
        all.insert(all.end(), logs.begin(), logs.end());
        return all;
    };
    const auto the_year = [&](const viewer& v) { return std::vector<std::string>{v.path, year}; };
    for (int i = 0; i < runs; ++i) {  // interleaved, so that all see the same machine
        for (viewer& v : viewers) {
            v.full.push_back(time_to_shown(all_logs(v)));
            const bench::shown_run one = bench::run_until_shown({v.path, logs.front()});
            v.one.push_back(one.ms);
            v.one_rss.push_back(one.peak_rss_mb);
            v.bare.push_back(time_to_shown({v.path, empty}));
            const bench::shown_run whole_year = bench::run_until_shown(the_year(v));
            v.year.push_back(whole_year.ms);
            v.year_rss.push_back(whole_year.peak_rss_mb);
        }
    }
    const std::optional<std::string> valgrind = valgrind_path();
    for (const viewer& v : viewers) {
        const char* l = v.label.c_str();
        std::printf("%sviewer-open-12800-records-ms: %.1f\n", l, median(v.full));
        std::printf("%sviewer-open-256-records-ms: %.1f\n", l, median(v.one));
        std::printf("%sviewer-open-empty-log-ms: %.1f\n", l, median(v.bare));
        std::printf("%sviewer-open-ratio: %.3f\n", l, median(v.full) / median(v.bare));
        std::printf("%sviewer-open-year-ms: %.1f\n", l, median(v.year));
        std::printf("%sviewer-open-year-ratio: %.3f\n", l, median(v.year) / median(v.one));
        std::printf("%sviewer-year-peak-rss-mb: %.1f\n", l, median(v.year_rss));
        std::printf("%sviewer-256-records-peak-rss-mb: %.1f\n", l, median(v.one_rss));
        if (valgrind) {
            const double full = instructions_until_shown(*valgrind, folder, all_logs(v));
            const double bare = instructions_until_shown(*valgrind, folder, {v.path, empty});
            std::printf("%sviewer-open-12800-records-instructions: %.0f\n", l, full);
            std::printf("%sviewer-open-empty-log-instructions: %.0f\n", l, bare);
            std::printf("%sviewer-open-instructions-ratio: %.3f\n", l, full / bare);
        }
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
