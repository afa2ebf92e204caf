// The history log reader's speed, and the viewer opening 50 logs of 256 records
// (and one such log) against the same viewer opening one empty log: process
// start until both charts are painted, median of interleaved runs.
// usage: viewer-open-bench RUNS HISTORY_VIEWER   (run with HISTORY_VIEWER_REPORT_SHOWN=1)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ardfunc/history_file.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "unit_sim/simulated_records.hpp"
#include "median.hpp"
#include "time_to_shown.hpp"

using bench::median;
using bench::time_to_shown;
using clock_type = std::chrono::steady_clock;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: viewer-open-bench RUNS HISTORY_VIEWER\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string viewer = argv[2];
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

    long long records = 0;
    const auto start = clock_type::now();
    std::chrono::duration<double> spent{};
    do {
        for (const std::string& log : logs) records += static_cast<long long>(ardfunc::load_history_log(log).contents.entries.size());
        spent = clock_type::now() - start;
    } while (spent.count() < 0.5);

    std::vector<std::string> all = {viewer};
    all.insert(all.end(), logs.begin(), logs.end());
    std::vector<double> full, one, bare;
    for (int i = 0; i < runs; ++i) {  // interleaved, so that all see the same machine
        full.push_back(time_to_shown(all));
        one.push_back(time_to_shown({viewer, logs.front()}));
        bare.push_back(time_to_shown({viewer, empty}));
    }
    std::filesystem::remove_all(folder);

    std::printf("log-reader-records-per-s: %.0f\n", static_cast<double>(records) / spent.count());
    std::printf("viewer-open-12800-records-ms: %.1f\n", median(full));
    std::printf("viewer-open-256-records-ms: %.1f\n", median(one));
    std::printf("viewer-open-empty-log-ms: %.1f\n", median(bare));
    std::printf("viewer-open-ratio: %.3f\n", median(full) / median(bare));
    return 0;
}
