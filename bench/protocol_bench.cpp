// SPDX-License-Identifier: GPL-3.0-or-later
// Prints `name: value` figures of the protocol path; see scripts/bench.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "ardfunc/history_dump.hpp"
#include "ardfunc/history_file.hpp"
#include "instant_unit.hpp"
#include "median.hpp"
#include "serial/port.hpp"

namespace {

// Shared by both dump benchmarks, so the ratio main prints compares equal work; record numbers 0
// to 254 fit the single request byte.
constexpr int dump_records = 255;

// The folder is made once, on the first call, and every later call returns the same path. mkdtemp
// fills in the XXXXXX in place, hence the writable string. /dev/shm is preferred because it is
// held in memory, which keeps disk speed out of the dump times.
std::filesystem::path scratch() {
    static const std::filesystem::path p = [] {
        std::string pattern = (std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/bench-XXXXXX");
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    return p;
}

// The unit and the port are set up before the loop, so opening them is not timed. Deleting each
// log is inside it and counts towards the figure.
void BM_dump_through_library(benchmark::State& state) {
    instant_unit unit(dump_records);
    auto port = serial::open_serial_port(unit.path(), 115200, serial::read_timeout).port;
    for (auto _ : state) {
        const ardfunc::dump_outcome got = ardfunc::dump_history_into(*port, ardfunc::protocol::unit_form::slave, scratch());
        if (!got.dumped()) state.SkipWithError("dump failed");
        std::filesystem::remove(got.log);
    }
}

// The same exchanges with nothing but write, poll and read on the same kind of pty.
void BM_dump_bare_loop(benchmark::State& state) {
    instant_unit unit(dump_records);
    const int fd = ::open(unit.path().c_str(), O_RDWR | O_NOCTTY);
    // Raw mode stops the terminal layer from echoing, translating bytes or waiting for a newline,
    // any of which would spoil binary replies.
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    namespace protocol = ardfunc::protocol;
    // `length` is the whole reply, which must fit `buf`. A position reply is four bytes: length
    // byte, low, high and end marker; the callers' + 1 covers the byte their constant leaves out.
    auto exchange = [fd](std::uint8_t step, std::uint8_t k, std::size_t length) {
        const std::uint8_t q[protocol::slave_frame_length] = {protocol::history_code, step, k};
        (void)!::write(fd, q, sizeof q);
        std::uint8_t buf[32];
        // A reply may arrive in pieces: 18 bytes may come as 10, then 8 read to buf + 10.
        for (std::size_t got = 0; got < length;) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 1000);
            const ssize_t n = ::read(fd, buf + got, length - got);
            if (n > 0) got += static_cast<std::size_t>(n);
        }
    };
    for (auto _ : state) {
        exchange(protocol::position_step, 0, protocol::position_reply_length + 1);
        for (int k = 0; k < dump_records; ++k) {
            exchange(protocol::record_step, static_cast<std::uint8_t>(k), protocol::record_reply_length + 1);
        }
    }
    ::close(fd);
}

void BM_history_writer(benchmark::State& state) {
    std::vector<ardfunc::history_record> records;
    for (int i = 0; i < ardfunc::protocol::max_records; ++i) {
        // every type in turn, floats included
        records.push_back({1, 2, 21, 4, 5, static_cast<std::uint8_t>(i % 6), 2, 200, 0, 0, 172, 65, 0, 0, 33, 66});
    }
    for (auto _ : state) {
        // A fresh stream each time, so every pass writes the same text from empty.
        std::ostringstream out(std::ios::binary);
        ardfunc::wirte_history_file(out, records);
        benchmark::DoNotOptimize(out.str());
    }
    // From this total the library derives the items_per_second counter that ReportRuns picks up.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}

BENCHMARK(BM_dump_through_library)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_dump_bare_loop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_history_writer)->MinTime(1.0);

// Prints the usual table and also keeps each result, so that main can work out ratios once all
// runs are over.
class figures final : public benchmark::ConsoleReporter {
public:
    figures() : ConsoleReporter(OO_Tabular) {}  // no colour codes before our own lines
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // The bare function name, without suffixes such as the minimum time, so main's lookups
            // match.
            const std::string& name = r.run_name.function_name;
            // Times come in each benchmark's unit: milliseconds for the dumps.
            seconds[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            // Only the history writer sets an item count; the dumps have no such counter.
            if (auto it = r.counters.find("items_per_second"); it != r.counters.end()) {
                per_second[name] = it->second.value;
            }
        }
    }
    std::map<std::string, double> seconds, per_second;
};

// A read from a unit that never answers, against the time-out it was given.
double timeout_fidelity() {
    // A negative count makes the unit discard what it reads, so each read_byte below has to run
    // into its time-out.
    instant_unit silent(-1);
    const std::chrono::milliseconds timeout(200);
    auto port = serial::open_serial_port(silent.path(), 9600, timeout).port;
    std::vector<double> ratios;
    for (int i = 0; i < 7; ++i) {
        const auto start = std::chrono::steady_clock::now();
        (void)port->read_byte();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        // 1.0 means the time-out was kept exactly; a read that took 210 ms gives 1.05.
        ratios.push_back(took.count() / static_cast<double>(timeout.count()));
    }
    return bench::median(ratios);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    figures report;
    // Fills the maps in `report`, so it has to come before the figures are printed.
    benchmark::RunSpecifiedBenchmarks(&report);
    // Stored in seconds: a 2.5 ms dump is held as 0.0025 and printed as 2.500.
    std::printf("dump-255-records-library-ms: %.3f\n", report.seconds["BM_dump_through_library"] * 1e3);
    std::printf("dump-255-records-bare-loop-ms: %.3f\n", report.seconds["BM_dump_bare_loop"] * 1e3);
    std::printf("dump-overhead-ratio: %.3f\n",
                report.seconds["BM_dump_through_library"] / report.seconds["BM_dump_bare_loop"]);
    std::printf("timeout-fidelity: %.4f\n", timeout_fidelity());
    std::printf("history-writer-records-per-s: %.0f\n", report.per_second["BM_history_writer"]);
    benchmark::Shutdown();
    return 0;
}
