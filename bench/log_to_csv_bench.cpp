// SPDX-License-Identifier: GPL-3.0-or-later
// podctl log-to-csv against wc -l on the same history log of 256,000 records
// (median of interleaved runs, standard output to /dev/null), and podctl's peak
// memory on 50 logs holding those records between them against one log of them all.
// usage: log-to-csv-bench RUNS PODCTL [LABEL=PODCTL...]
// A labelled podctl (before=OLD after=NEW) prints its figures with the label in front.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ardfunc/history_file.hpp"
#include "unit_sim/simulated_records.hpp"
#include "compared_programs.hpp"
#include "median.hpp"

using bench::median;

namespace {

constexpr int total_records = 256000;
constexpr int logs_in_parts = 50;

struct finished {
    double ms = 0;
    double peak_rss_mb = 0;
};

// Runs `command` with standard output to /dev/null: its wall time and peak resident memory.
finished run(const std::vector<std::string>& command) {
    const std::vector<char*> argv = bench::exec_argv(command);
    const auto start = std::chrono::steady_clock::now();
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
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return {took.count(), static_cast<double>(usage.ru_maxrss) / 1024.0};  // ru_maxrss is in KiB
}

void write_log(const std::filesystem::path& path, int records, std::uint32_t seed) {
    std::ofstream out(path, std::ios::binary);
    ardfunc::wirte_history_file(out, unit_sim::simulated_records(records, seed));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: log-to-csv-bench RUNS PODCTL [LABEL=PODCTL...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    struct podctl {
        std::string label;  // "" or "before-"
        std::string path;
        std::vector<double> big_ms;
    };
    std::vector<podctl> podctls;
    for (auto& [label, path] : bench::labelled_programs(argc, argv, 2)) podctls.push_back({label, path, {}});

    const auto folder = std::filesystem::temp_directory_path() / ("log-to-csv-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string big = (folder / "histoy log 01-06-2026 12-00.txt").string();
    write_log(big, total_records, 1);
    std::vector<std::string> parts;
    for (int i = 0; i < logs_in_parts; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "histoy log %02d-07-2026 12-00.txt", i + 1);
        parts.push_back((folder / name).string());
        write_log(parts.back(), total_records / logs_in_parts, static_cast<std::uint32_t>(i + 2));
    }
    const std::string empty = (folder / "histoy log 01-01-2026 00-00.txt").string();
    std::ofstream(empty, std::ios::binary).close();

    std::vector<double> wc_ms;
    run({"wc", "-l", big});  // the file into the page cache
    for (int i = 0; i < runs; ++i) {  // interleaved, so that all see the same machine
        wc_ms.push_back(run({"wc", "-l", big}).ms);
        for (podctl& p : podctls) p.big_ms.push_back(run({p.path, "log-to-csv", big}).ms);
    }

    std::printf("log-to-csv-file-mb: %.1f\n", static_cast<double>(std::filesystem::file_size(big)) / (1024.0 * 1024.0));
    std::printf("wc-l-256000-records-ms: %.1f\n", median(wc_ms));
    for (const podctl& p : podctls) {
        std::vector<std::string> all_parts = {p.path, "log-to-csv"};
        all_parts.insert(all_parts.end(), parts.begin(), parts.end());
        const char* l = p.label.c_str();
        std::printf("%slog-to-csv-256000-records-ms: %.1f\n", l, median(p.big_ms));
        std::printf("%slog-to-csv-vs-wc: %.2f\n", l, median(p.big_ms) / median(wc_ms));
        std::printf("%slog-to-csv-peak-rss-mb: %.1f\n", l, run(all_parts).peak_rss_mb);
        std::printf("%slog-to-csv-one-log-peak-rss-mb: %.1f\n", l, run({p.path, "log-to-csv", big}).peak_rss_mb);
        std::printf("%slog-to-csv-empty-log-peak-rss-mb: %.1f\n", l, run({p.path, "log-to-csv", empty}).peak_rss_mb);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
