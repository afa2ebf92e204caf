// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the year of logs (test_support/year_of_logs.hpp) into a folder, to
// open in the viewer or feed to podctl log-to-csv by hand.
// usage: year-of-logs FOLDER [FIRST_DAY DAYS]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "test_support/year_of_logs.hpp"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr,
                     "usage: year-of-logs FOLDER [FIRST_DAY DAYS]\n"
                     "Writes a log a day of six slaves and a master, for 2026 (days 0 to 364), into FOLDER.\n");
        return 2;
    }
    const int first = argc == 4 ? std::atoi(argv[2]) : 0;
    const int days = argc == 4 ? std::atoi(argv[3]) : test_support::year_day_count;
    if (first < 0 || days < 1 || first + days > test_support::year_day_count) {
        std::fprintf(stderr, "year-of-logs: the days must lie within 0 to %d\n", test_support::year_day_count - 1);
        return 2;
    }
    try {
        const auto paths = test_support::write_year_of_logs(argv[1], first, days);
        std::printf("%zu logs written into %s\n", paths.size(), argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "year-of-logs: %s\n", e.what());
        return 1;
    }
    return 0;
}
