// SPDX-License-Identifier: GPL-3.0-or-later
// podctl watch: rounds of sensor queries as CSV rows, until Ctrl+C or SIGTERM.
#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ardfunc/sensor_watch.hpp"
#include "ardfunc/ser_com.hpp"
#include "podctl/cli.hpp"

namespace podctl {

extern const char watch_help[];

// The watch's own arguments, as given after the word "watch".
struct watch_request {
    std::optional<std::chrono::milliseconds> interval;  // nothing: the default
    std::vector<ardfunc::watched_unit> units;           // empty: every unit that answers a first round
};

// Why the watch's arguments are refused, for "podctl: " + message.
struct watch_usage_error {
    std::string message;
};

// Throws watch_usage_error. A unit named twice in one list is asked once; an
// option given twice is refused.
watch_request parse_watch_arguments(const std::vector<std::string>& words);

// The interval asked for, refused (watch_usage_error) when the line cannot
// serve it; without one, the default 10 s, or the shortest the line allows
// when that is longer.
std::chrono::milliseconds watch_interval(std::optional<std::chrono::milliseconds> asked,
                                         std::span<const ardfunc::watched_unit> units, long long speed,
                                         std::chrono::milliseconds timeout);

// Where a watch waits between rounds, and what ends it.
class watch_waiting {
public:
    using clock = std::chrono::steady_clock;
    virtual ~watch_waiting() = default;
    virtual clock::time_point now() const = 0;
    // Sleeps until `deadline`, or less when the watch is asked to end.
    virtual void sleep_until(clock::time_point deadline) = 0;
    // True once the watch is asked to end (Ctrl+C, SIGTERM).
    virtual bool end_asked() const = 0;
    // This computer's time, which stamps the rows.
    virtual std::time_t wall_time() const = 0;
};

// The process's own: SIGINT and SIGTERM (on Windows Ctrl+C and Ctrl+Break)
// ask the end while it lives, and wake a sleep at once. One at a time.
class signal_waiting final : public watch_waiting {
public:
    signal_waiting();
    ~signal_waiting() override;
    signal_waiting(const signal_waiting&) = delete;
    signal_waiting& operator=(const signal_waiting&) = delete;

    clock::time_point now() const override { return clock::now(); }
    void sleep_until(clock::time_point deadline) override;
    bool end_asked() const override;
    std::time_t wall_time() const override { return std::time(nullptr); }

private:
    struct handlers;
    std::unique_ptr<handlers> previous_;
};

// Rounds of sensor queries until the end is asked, each reading a CSV row
// handed to `io.out` at once, the rounds `request.interval` apart (see
// watch_interval). After a stall (a suspended process, a round slower than
// the interval) the rounds missed are skipped, told once on `io.err`.
// Returns the exit status.
int watch(ardfunc::ser_com& port, const std::string& device, const watch_request& request, long long speed,
          std::chrono::milliseconds timeout, streams io, watch_waiting& waiting);

}  // namespace podctl
