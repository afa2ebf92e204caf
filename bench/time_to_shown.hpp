// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a window program and timing it until it prints "shown", for the
// start-up benchmarks.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compared_programs.hpp"

namespace bench {

struct shown_run {
    double ms;           // from fork until "shown"
    double peak_rss_mb;  // the program's peak resident memory until it was ended
};

// Runs `command` (a program path, then its arguments) until it prints
// "shown", then ends it. A program that never says so ends the benchmark.
inline shown_run run_until_shown(const std::vector<std::string>& command) {
    int out[2];
    if (::pipe(out) != 0) std::exit(1);
    const std::vector<char*> argv = exec_argv(command);
    const auto start = std::chrono::steady_clock::now();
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
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    ::kill(pid, SIGTERM);
    rusage usage{};
    ::wait4(pid, nullptr, 0, &usage);
    ::close(out[0]);
    if (got.find("shown") == std::string::npos) {
        std::fprintf(stderr, "%s never showed its window\n", argv[0]);
        std::exit(1);
    }
    return {took.count(), static_cast<double>(usage.ru_maxrss) / 1024};
}

// Milliseconds from fork until `command` printed "shown".
inline double time_to_shown(const std::vector<std::string>& command) { return run_until_shown(command).ms; }

}  // namespace bench
