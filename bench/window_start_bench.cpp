// SPDX-License-Identifier: GPL-3.0-or-later
// Time from process start until a program prints "shown", median of runs.
// usage: window-start-bench RUNS PROGRAM BARE_WINDOW [SAME_WIDGETS_WINDOW]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "median.hpp"
#include "time_to_shown.hpp"

using bench::median;
using bench::time_to_shown;


int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: window-start-bench RUNS PROGRAM BARE_WINDOW [SAME_WIDGETS_WINDOW]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<double> ours, bare, widgets;
    for (int i = 0; i < runs; ++i) {  // interleaved, so that all see the same machine
        ours.push_back(time_to_shown({argv[2]}));
        bare.push_back(time_to_shown({argv[3]}));
        if (argc > 4) widgets.push_back(time_to_shown({argv[4]}));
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
