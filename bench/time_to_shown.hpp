// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a window program and timing it until it prints "shown", for the
// start-up benchmarks.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compared_programs.hpp"

namespace bench {

// Milliseconds from fork until `command` (a program path, then its arguments)
// printed "shown"; the program is then ended. A program that never says so
// ends the benchmark.
inline double time_to_shown(const std::vector<std::string>& command) {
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
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    if (got.find("shown") == std::string::npos) {
        std::fprintf(stderr, "%s never showed its window\n", argv[0]);
        std::exit(1);
    }
    return took.count();
}

}  // namespace bench
