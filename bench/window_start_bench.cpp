// Time from process start until a program prints "shown", median of runs.
// usage: window-start-bench RUNS PROGRAM BARE_WINDOW [SAME_WIDGETS_WINDOW]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double time_to_shown(const char* program) {
    int out[2];
    if (::pipe(out) != 0) std::exit(1);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(program, program, static_cast<char*>(nullptr));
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
        std::fprintf(stderr, "%s never showed its window\n", program);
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
    if (argc < 4) {
        std::fprintf(stderr, "usage: window-start-bench RUNS PROGRAM BARE_WINDOW [SAME_WIDGETS_WINDOW]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<double> ours, bare, widgets;
    for (int i = 0; i < runs; ++i) {  // interleaved, so that all see the same machine
        ours.push_back(time_to_shown(argv[2]));
        bare.push_back(time_to_shown(argv[3]));
        if (argc > 4) widgets.push_back(time_to_shown(argv[4]));
    }
    std::printf("window-start-ms: %.1f\n", median(ours));
    std::printf("bare-window-start-ms: %.1f\n", median(bare));
    std::printf("window-start-ratio: %.3f\n", median(ours) / median(bare));
    if (argc > 4) {
        std::printf("same-widgets-window-start-ms: %.1f\n", median(widgets));
        std::printf("same-widgets-window-start-ratio: %.3f\n", median(widgets) / median(bare));
        std::printf("window-start-vs-same-widgets: %.3f\n", median(ours) / median(widgets));
    }
    return 0;
}
