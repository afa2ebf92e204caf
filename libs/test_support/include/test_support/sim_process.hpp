// SPDX-License-Identifier: MIT
// unit-sim started as a child process, as a user would start it, for tests.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

class sim_process {
public:
    explicit sim_process(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv{const_cast<char*>(UNIT_SIM_PATH)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(UNIT_SIM_PATH, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        output_ = ::fdopen(out[0], "r");
        path_ = next_line();
        if (path_.empty()) throw std::runtime_error("unit-sim printed no device");
    }
    ~sim_process() {
        stop();
        if (output_) std::fclose(output_);
    }
    sim_process(const sim_process&) = delete;
    sim_process& operator=(const sim_process&) = delete;

    const std::string& path() const { return path_; }

    // Holds the simulator still, as a unit that stops answering, and lets it go on.
    void pause() { ::kill(pid_, SIGSTOP); }
    void resume() { ::kill(pid_, SIGCONT); }

    // Stops the simulator and returns everything it logged after the path.
    std::string stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            for (std::string line = next_line(); !line.empty(); line = next_line()) log_ += line + "\n";
        }
        return log_;
    }

private:
    std::string next_line() {
        std::string line;
        for (int c = std::fgetc(output_); c != EOF && c != '\n'; c = std::fgetc(output_)) line += static_cast<char>(c);
        return line;
    }

    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
    std::string path_;
    std::string log_;
};

// How a run of unit-sim that ends by itself (a refused argument) ended.
struct finished_run {
    int status;       // its exit status, -1 if it did not exit
    std::string err;  // what it wrote on standard error
};

// Runs unit-sim with `arguments` (shell words) to its end; its standard
// output is dropped.
inline finished_run run_to_end(const std::string& arguments) {
    const std::string command = "'" UNIT_SIM_PATH "' " + arguments + " 2>&1 >/dev/null";
    std::FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return {-1, {}};
    std::string err;
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) err.append(buf, n);
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

}  // namespace test_support
