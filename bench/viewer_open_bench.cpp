// The history log reader's speed, and the viewer opening 50 logs of 256 records
// (and one such log) against the same viewer opening one empty log: process
// start until both charts are painted, median of interleaved runs.
// usage: viewer-open-bench RUNS HISTORY_VIEWER   (run with HISTORY_VIEWER_REPORT_SHOWN=1)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ardfunc/history_file.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "simulated_records.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

double time_to_shown(const std::vector<std::string>& command) {
    int out[2];
    if (::pipe(out) != 0) std::exit(1);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = clock_type::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string got;
    char c;
    while (got.find("shown") == std::string::npos && ::read(out[0], &c, 1) == 1) got += c;
    const std::chrono::duration<double, std::milli> took = clock_type::now() - start;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    if (got.find("shown") == std::string::npos) {
        std::fprintf(stderr, "%s never showed its window\n", argv[0]);
        std::exit(1);
    }
    return took.count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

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
