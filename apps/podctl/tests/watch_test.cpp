// SPDX-License-Identifier: GPL-3.0-or-later
// podctl watch: its rounds on a clock of the test's own against scripted
// replies, its sleep woken by signals, and the program itself against unit-sim.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "ardfunc/protocol.hpp"
#include "podctl/watch.hpp"
#include "test_support/csv_rows.hpp"
#include "test_support/scripted_port.hpp"

#ifndef _WIN32
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "serial/port.hpp"
#include "test_support/sim_process.hpp"
#endif

using namespace std::chrono_literals;
using ardfunc::frame;
using ardfunc::history_event;
using ardfunc::watched_unit;
using test_support::csv_fields;
using test_support::csv_rows;

namespace {

// Time as the test moves it: a sleep reaches its deadline at once, and the
// clock may jump on (a suspended process) or move during a request (a slow round).
class test_clock final : public podctl::watch_waiting {
public:
    explicit test_clock(int sleeps_until_end) : sleeps_until_end_(sleeps_until_end) {}

    clock::time_point now() const override { return now_; }
    void sleep_until(clock::time_point deadline) override {
        ++sleeps;
        now_ = std::max(now_, deadline);
        if (const auto jump = held_up_at_sleep.find(sleeps); jump != held_up_at_sleep.end()) now_ += jump->second;
        if (sleeps >= sleeps_until_end_) ended_ = true;
    }
    bool end_asked() const override { return ended_; }
    // As a signal does, whenever it comes.
    void ask_end() { ended_ = true; }
    // 14 March 2026, 06:05:00 here, and on with the clock.
    std::time_t wall_time() const override {
        std::tm local{};
        local.tm_year = 2026 - 1900, local.tm_mon = 2, local.tm_mday = 14, local.tm_hour = 6, local.tm_min = 5;
        local.tm_isdst = -1;
        return std::mktime(&local) + std::chrono::duration_cast<std::chrono::seconds>(since_start()).count();
    }
    clock::duration since_start() const { return now_ - clock::time_point{}; }
    void move_on(clock::duration by) { now_ += by; }

    int sleeps = 0;
    std::map<int, clock::duration> held_up_at_sleep;  // the clock jumps on during that sleep

private:
    int sleeps_until_end_;
    clock::time_point now_{};
    bool ended_ = false;
};

// A scripted port that notes when each request went out, and may take time over some.
class timed_port final : public ardfunc::ser_com {
public:
    timed_port(test_support::scripted_port& inner, test_clock& clock) : inner_(inner), clock_(clock) {}
    void write(const frame& send_d) override {
        sent_at.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(clock_.since_start()));
        if (const auto slow = slow_requests.find(sent_at.size()); slow != slow_requests.end()) clock_.move_on(slow->second);
        if (sent_at.size() == end_asked_at_request) clock_.ask_end();
        inner_.write(send_d);
    }
    std::optional<ardfunc::byte> read_byte() override { return inner_.read_byte(); }
    void discard_pending_input() override { inner_.discard_pending_input(); }

    std::vector<std::chrono::milliseconds> sent_at;
    std::map<std::size_t, test_clock::clock::duration> slow_requests;  // the nth request (from 1) takes this long
    std::size_t end_asked_at_request = 0;  // the end is asked while the nth request (from 1) is on the line

private:
    test_support::scripted_port& inner_;
    test_clock& clock_;
};

// A reading of `unit` in the layout of its history record: 21.5 °C and 48 %
// for a slave, 18 °C for a pod; `value` as the light or the moisture.
frame reading_reply(const watched_unit& unit, int value) {
    const auto n = static_cast<ardfunc::byte>(unit.number);
    const auto v = static_cast<ardfunc::byte>(value);
    if (unit.event == history_event::slave_sensors) return {11, n, v, 0, 0, 172, 65, 0, 0, 64, 66, 250};
    return {8, n, 0, 0, 144, 65, v, 2, 250};
}

frame request_of(const watched_unit& unit) {
    return {static_cast<ardfunc::byte>(unit.event == history_event::slave_sensors ? 11 : 12),
            static_cast<ardfunc::byte>(unit.number), 0, 0, 0, 0, 0};
}

constexpr std::size_t round_column = 1, date_time_column = 7;

const watched_unit slave(int shown) { return {history_event::slave_sensors, shown - 1}; }
const watched_unit pod(int shown) { return {history_event::pod_sensors, shown - 1}; }

struct run_result {
    int status;
    std::string out, err;
};

run_result run_watch(ardfunc::ser_com& port, const std::vector<std::string>& words, long long speed,
                     std::chrono::milliseconds timeout, podctl::watch_waiting& clock) {
    std::ostringstream out, err;
    const int status = podctl::watch(port, "/dev/ttyUSB0", podctl::parse_watch_arguments(words), speed, timeout,
                                     {out, err, false}, clock);
    return {status, out.str(), err.str()};
}

struct named_units_case {
    const char* name;
    std::vector<std::string> words;
    long long speed;
    std::chrono::milliseconds timeout;
    std::vector<watched_unit> asked;  // each round, in order
    std::chrono::milliseconds interval;
};

void PrintTo(const named_units_case& c, std::ostream* os) { *os << c.name; }

class NamedUnits : public testing::TestWithParam<named_units_case> {};

// Each named unit once a round, a row for each reading, the rounds one
// interval apart: the one asked, or without one the longer of 10 s and what
// the line needs.
TEST_P(NamedUnits, AreAskedOnceARoundAtTheInterval) {
    const named_units_case& c = GetParam();
    test_support::scripted_port script;
    test_clock clock(3);
    timed_port port(script, clock);
    for (int round = 1; round <= 3; ++round) {
        for (const watched_unit& u : c.asked) script.bytes(reading_reply(u, 10 * round));
    }
    const run_result r = run_watch(port, c.words, c.speed, c.timeout, clock);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::vector<frame> expected_requests;
    std::vector<std::chrono::milliseconds> expected_times;
    for (int round = 0; round < 3; ++round) {
        for (const watched_unit& u : c.asked) {
            expected_requests.push_back(request_of(u));
            expected_times.push_back(round * c.interval);
        }
    }
    EXPECT_EQ(script.writes, expected_requests);
    EXPECT_EQ(port.sent_at, expected_times);
    const std::vector<std::string> rows = csv_rows(r.out);
    ASSERT_EQ(rows.size(), 1 + 3 * c.asked.size());
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = csv_fields(rows[i]);
        const std::size_t round = (i - 1) / c.asked.size();
        EXPECT_EQ(f[0], "/dev/ttyUSB0");
        EXPECT_EQ(f[round_column], std::to_string(round + 1));
        // Stamped to the second by this computer's clock.
        const auto at = static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(round * c.interval).count());
        char stamp[48];
        std::snprintf(stamp, sizeof stamp, "2026-03-14T06:%02lld:%02lld", 5 + at / 60, at % 60);
        EXPECT_EQ(f[date_time_column], stamp) << rows[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Watch, NamedUnits,
    testing::Values(
        // A unit named twice is asked once.
        named_units_case{"PodNamedTwice", {"--slaves", "2", "--pods", "1,1,2"}, 9600, 1000ms, {slave(2), pod(1), pod(2)}, 10s},
        // Twelve units with a 1 s time-out need more than the default 10 s:
        // 12 time-outs and 210 bytes at 9600 Bd.
        named_units_case{"EveryUnitNeedsMoreThanTheDefault",
                         {"--slaves", "1,2,3,4,5,6", "--pods", "6,5,4,3,2,1"},
                         9600,
                         1000ms,
                         {slave(1), slave(2), slave(3), slave(4), slave(5), slave(6), pod(6), pod(5), pod(4), pod(3),
                          pod(2), pod(1)},
                         12300ms},
        named_units_case{"AnIntervalAsked", {"--pods", "3", "--interval=0.5"}, 115200, 50ms, {pod(3)}, 500ms}),
    [](const auto& info) { return std::string(info.param.name); });

struct discovery_case {
    const char* name;
    std::vector<watched_unit> answering;  // in the first round; the rest are silent
    std::chrono::milliseconds interval;
};

void PrintTo(const discovery_case& c, std::ostream* os) { *os << c.name; }

class Discovery : public testing::TestWithParam<discovery_case> {};

// Without lists a first round asks every unit and keeps those that answered,
// silent ones untold; from the second round on a kept unit's silence is told.
TEST_P(Discovery, KeepsTheUnitsThatAnsweredTheFirstRound) {
    const discovery_case& c = GetParam();
    test_support::scripted_port script;
    test_clock clock(3);
    timed_port port(script, clock);
    for (const watched_unit& u : ardfunc::every_watched_unit()) {
        if (std::find(c.answering.begin(), c.answering.end(), u) != c.answering.end()) script.bytes(reading_reply(u, 5));
        else script.silent();
    }
    // The second round: the last unit found is silent; the third: all answer.
    for (const watched_unit& u : c.answering) {
        if (u == c.answering.back()) script.silent();
        else script.bytes(reading_reply(u, 6));
    }
    for (const watched_unit& u : c.answering) script.bytes(reading_reply(u, 7));
    const run_result r = run_watch(port, {}, 9600, 1000ms, clock);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "podctl: round 2: no reading from " + ardfunc::watched_unit_name(c.answering.back()) +
                         " (no reply)\n");
    std::vector<frame> expected = {};
    for (const watched_unit& u : ardfunc::every_watched_unit()) expected.push_back(request_of(u));
    for (int round = 2; round <= 3; ++round) {
        for (const watched_unit& u : c.answering) expected.push_back(request_of(u));
    }
    EXPECT_EQ(script.writes, expected);
    ASSERT_EQ(port.sent_at.size(), expected.size());
    EXPECT_EQ(port.sent_at.back(), 2 * c.interval);
    EXPECT_EQ(csv_rows(r.out).size(), 1 + 3 * c.answering.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Watch, Discovery,
    testing::Values(discovery_case{"TwoUnitsAtTheDefault", {slave(1), pod(3)}, 10s},
                    discovery_case{"EveryUnitAtWhatTheLineNeeds",
                                   ardfunc::every_watched_unit(), 12300ms}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Watch, NoUnitAnsweringTheFirstRoundEndsIt) {
    test_support::scripted_port script;
    test_clock clock(3);
    const run_result r = run_watch(script, {}, 9600, 1000ms, clock);
    EXPECT_EQ(r.status, podctl::unit_failed);
    EXPECT_EQ(r.err, "podctl: watch: no slave or pod answered\n");
    EXPECT_EQ(script.writes.size(), 12u);
}

struct stall_case {
    const char* name;
    std::map<int, std::chrono::milliseconds> held_up_at_sleep;
    std::map<std::size_t, std::chrono::milliseconds> slow_requests;
    int sleeps;  // before the end is asked: a round that comes late needs none before it
    std::vector<std::chrono::milliseconds> sent_at;
    std::string told;
};

void PrintTo(const stall_case& c, std::ostream* os) { *os << c.name; }

class Stalls : public testing::TestWithParam<stall_case> {};

// Rounds every 10 s. Held up by a whole interval or more, the watch skips the
// rounds it missed instead of making them up back to back, says so once, and
// goes on at the interval; held up by less, the round comes late.
TEST_P(Stalls, SkipTheRoundsMissedAndSaySoOnce) {
    const stall_case& c = GetParam();
    test_support::scripted_port script;
    test_clock clock(c.sleeps);
    for (const auto& [sleep, by] : c.held_up_at_sleep) clock.held_up_at_sleep[sleep] = by;
    timed_port port(script, clock);
    for (const auto& [request, takes] : c.slow_requests) port.slow_requests[request] = takes;
    for (int round = 1; round <= 4; ++round) script.bytes(reading_reply(slave(1), round));
    const run_result r = run_watch(port, {"--slaves", "1"}, 9600, 1000ms, clock);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(port.sent_at, c.sent_at);
    EXPECT_EQ(r.err, c.told);
    const std::vector<std::string> rows = csv_rows(r.out);
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(csv_fields(rows[i])[round_column], std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(
    Watch, Stalls,
    testing::Values(
        stall_case{"SuspendedWhileAsleep", {{2, 55s}}, {}, 4, {0s, 10s, 75s, 80s},
                   "podctl: watch: held up for 55 s; 5 rounds skipped, going on every 10 s\n"},
        stall_case{"ASlowRound", {}, {{1, 25s}}, 3, {0s, 25s, 30s, 40s},
                   "podctl: watch: held up for 15 s; 1 round skipped, going on every 10 s\n"},
        stall_case{"LateByLessThanAnInterval", {{2, 5s}}, {}, 4, {0s, 10s, 25s, 30s}, ""},
        // Late by exactly one interval: that round is skipped, and the next keeps the schedule.
        stall_case{"LateByExactlyOneInterval", {{2, 10s}}, {}, 4, {0s, 10s, 30s, 40s},
                   "podctl: watch: held up for 10 s; 1 round skipped, going on every 10 s\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+C while a unit is asked: its reading is kept, the units after it are
// not asked, and the watch ends with status 0.
TEST(Watch, AnEndAskedMidRoundLeavesTheRemainingUnitsUnasked) {
    struct row {
        const char* name;
        std::vector<std::string> words;
        std::vector<watched_unit> asked;  // a round's, in order
        std::size_t end_at_request;
        std::size_t requests, rows;  // rows after the header
    };
    const row rows[] = {
        {"named units", {"--slaves", "1,2", "--pods", "3"}, {slave(1), slave(2), pod(3)}, 5, 5, 5},
        {"the first round that finds them", {}, ardfunc::every_watched_unit(), 2, 2, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        test_support::scripted_port script;
        test_clock clock(100);
        timed_port port(script, clock);
        port.end_asked_at_request = r.end_at_request;
        for (int round = 1; round <= 3; ++round) {
            for (const watched_unit& u : r.asked) script.bytes(reading_reply(u, round));
        }
        const run_result out = run_watch(port, r.words, 9600, 1000ms, clock);
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(script.writes.size(), r.requests);
        EXPECT_EQ(csv_rows(out.out).size(), 1 + r.rows);
    }
}

// An interval the units found cannot have is a usage error, told before the
// header: no row is written.
TEST(Watch, AnIntervalTooShortForTheUnitsFoundWritesNoData) {
    test_support::scripted_port script;
    test_clock clock(3);
    for (const watched_unit& u : ardfunc::every_watched_unit()) script.bytes(reading_reply(u, 5));
    const run_result r = run_watch(script, {"--interval", "1"}, 9600, 1000ms, clock);
    EXPECT_EQ(r.status, podctl::usage_error);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "podctl: watch: --interval must be at least 12.3 s for 12 unit(s) at 9600 Bd with a 1000 ms time-out\n");
    EXPECT_EQ(script.writes.size(), 12u);  // the first round alone
}

TEST(Watch, EachOptionIsGivenOnce) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--slaves", "1", "--slaves", "2"}, {"--pods=1", "--pods", "2"},
          {"--interval", "5", "--interval=6"}}) {
        try {
            podctl::parse_watch_arguments(words);
            ADD_FAILURE() << words[0] << " twice was taken";
        } catch (const podctl::watch_usage_error& e) {
            EXPECT_TRUE(e.message.find(" is given twice") != std::string::npos) << e.message;
        }
    }
}

#ifndef _WIN32
class SignalWaiting : public testing::TestWithParam<int> {};

// The state letter of a thread of this process: 'S' while it sleeps in a wait.
char thread_state(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t name_end = line.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= line.size() ? '?' : line[name_end + 2];
}

// Ctrl+C or SIGTERM during the sleep between rounds ends it at once, not at
// its deadline, whichever thread takes the signal: here another than the
// sleeper's, once the sleeper is asleep, so that only the wake-up can end it.
TEST_P(SignalWaiting, ASignalEndsTheSleepAtOnce) {
    using clock = podctl::watch_waiting::clock;
    const int signal = GetParam();
    {
        podctl::signal_waiting waiting;
        const auto deadline = clock::now() + 60s;
        const pid_t sleeper = static_cast<pid_t>(::syscall(SYS_gettid));
        std::thread signaller([signal, sleeper] {
            while (thread_state(sleeper) != 'S') std::this_thread::sleep_for(1ms);
            ::pthread_kill(::pthread_self(), signal);
        });
        waiting.sleep_until(deadline);
        signaller.join();
        EXPECT_TRUE(waiting.end_asked());
        EXPECT_LT(clock::now(), deadline);
        waiting.sleep_until(clock::now() + 60s);  // asked to end: it no longer sleeps
        EXPECT_LT(clock::now(), deadline);
    }
    struct sigaction after {};
    ::sigaction(signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL) << "the handler is the process's own again";
}

INSTANTIATE_TEST_SUITE_P(Watch, SignalWaiting, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

TEST(Watch, ASleepReachesItsDeadlineInOneCall) {
    podctl::signal_waiting waiting;
    const auto deadline = podctl::watch_waiting::clock::now() + 30ms;
    waiting.sleep_until(deadline);
    EXPECT_GE(podctl::watch_waiting::clock::now(), deadline);
    EXPECT_FALSE(waiting.end_asked());
}

// Against unit-sim over a pty, with room for its replies: real readings,
// which move from one round to the next.
TEST(Watch, RowsOfUnitSimsReadings) {
    test_support::sim_process sim({"--master", "--seed", "4"});
    serial::open_outcome opened = serial::open_serial_port(sim.path(), 115200, 1000ms);
    ASSERT_TRUE(opened.port) << opened.reason;
    test_clock clock(3);
    std::ostringstream out, err;
    const int status = podctl::watch(*opened.port, sim.path(),
                                     podctl::parse_watch_arguments({"--slaves", "2", "--pods", "1,3"}), 115200, 1000ms,
                                     {out, err, false}, clock);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err.str(), "");
    const std::vector<std::string> rows = csv_rows(out.str());
    ASSERT_EQ(rows.size(), 1u + 3 * 3);
    EXPECT_EQ(csv_fields(rows[0])[0], "file");
    std::set<std::string> air_temperatures;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = csv_fields(rows[i]);
        EXPECT_EQ(f[0], sim.path());
        EXPECT_EQ(f[round_column], std::to_string((i - 1) / 3 + 1));
        EXPECT_EQ(f[8], i % 3 == 1 ? "slave sensors" : "pod sensors");
        if (f[8] == "slave sensors") {
            EXPECT_EQ(f[11], "2");
            air_temperatures.insert(f[16]);
        }
    }
    EXPECT_GE(air_temperatures.size(), 2u) << "the readings move";
}

// podctl started with `args` (its path first), its standard output readable here.
struct started_podctl {
    pid_t pid = -1;
    std::FILE* out = nullptr;
};

started_podctl start_podctl(std::vector<std::string> args) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(PODCTL_PATH, argv.data());
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    return {pid, ::fdopen(pipe_ends[0], "r")};
}

// Standard output on a full disk: the watch ends at once and says why, as log-to-csv does.
TEST(Watch, AFullDiskIsNamed) {
    test_support::sim_process sim({"--master"});
    const std::string command = std::string(PODCTL_PATH) + " --port " + sim.path() +
                                " --timeout 1000 watch --interval 600 --slaves 1 2>&1 >/dev/full";
    std::FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string err;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) err.append(buf, n);
    const int status = ::pclose(p);
    EXPECT_EQ(err, "podctl: the CSV could not be written to standard output: No space left on device\n");
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

class EndingSignals : public testing::TestWithParam<int> {};

// The program between two rounds ten minutes apart: the signal ends it at once
// (else the test would wait out the interval and its CTest limit), with
// status 0 and its last row complete.
TEST_P(EndingSignals, EndTheWatchAfterACompleteRowWithStatusZero) {
    test_support::sim_process sim({"--master"});
    const auto [pid, p] = start_podctl({PODCTL_PATH, "--port", sim.path(), "--speed", "115200", "--timeout", "1000",
                                        "watch", "--interval", "600", "--slaves", "2", "--pods", "1,3"});
    ASSERT_NE(p, nullptr);
    std::string out;
    std::size_t lines = 0;
    for (int c; lines < 1 + 3 && (c = std::fgetc(p)) != EOF;) {
        out += static_cast<char>(c);
        if (c == '\n') ++lines;
    }
    ::kill(pid, GetParam());
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    std::fclose(p);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(out.ends_with("\r\n")) << "the last row is complete";
    EXPECT_EQ(csv_rows(out).size(), 1u + 3) << out;
}

INSTANTIATE_TEST_SUITE_P(Watch, EndingSignals, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });
#endif

}  // namespace
