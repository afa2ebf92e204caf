// SPDX-License-Identifier: GPL-3.0-or-later
// podctl watch: its arguments, its rounds on a schedule that skips what a stall
// missed, and a sleep that a signal ends at once.
#include "podctl/watch.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/protocol.hpp"
#include "input/whole_number.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace podctl {

// The default of 10 seconds is written out here and held in default_watch_interval as well; change
// both together.
const char watch_help[] =
    "Usage: podctl --port DEVICE [--speed N] [--timeout MS] watch [--interval SECONDS] [--slaves LIST] [--pods LIST]\n"
    "Asks the master for the sensor readings of slaves and pods every SECONDS (default 10, or the\n"
    "shortest the line allows when that is longer; decimals allowed) and writes them as CSV to standard\n"
    "output, the columns of log-to-csv: a header, then one row per reading, numbered by its round,\n"
    "stamped with this computer's time (its date time to the second), its file column the device.\n"
    "Runs until interrupted (Ctrl+C or SIGTERM), then ends with status 0 after the row it was writing.\n"
    "  --slaves LIST  the slaves to ask, as the windows count them: 1-6, separated by commas (1,3)\n"
    "  --pods LIST    the pods to ask, the same way\n"
    "Each option is given once: --slaves 1 --slaves 2 is refused; write --slaves 1,2.\n"
    "Without --slaves and --pods, a first round asks every slave and pod, and those that answer are\n"
    "watched. The interval must leave time for every request and reply at the line's speed and for a\n"
    "read time-out of each unit that does not answer; a shorter one is refused with the shortest allowed.\n"
    "A missing reply, one not in the reading's layout, or a reading of another unit (a late reply) is\n"
    "told on standard error and gives no row. When the watch was held up (a suspended process, a round\n"
    "slower than the interval), the rounds it missed are skipped, told once on standard error.\n";

namespace {

constexpr std::chrono::seconds default_watch_interval{10};

// "1,3": numbers as the windows count them, each from 1 to `limit`, each once; wire numbers out.
std::vector<int> unit_list(const std::string& option, const std::string& text, int limit) {
    // Cuts the text at each comma and checks every piece: "1,3" gives the wire numbers 0 and 2.
    std::vector<int> numbers;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        const std::string one = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const input::whole_number n = input::parse_whole_number(one);
        // An empty piece, as in "1,,2" or after a trailing comma, is refused like any other word
        // that is no number. The range check also comes before the cast to int below, so a huge
        // value never reaches it.
        if (n.status != input::whole_number::kind::number || n.value < 1 || n.value > limit) {
            throw watch_usage_error{"watch: " + option + ": \"" + one + "\" is not a number from 1 to " +
                                    std::to_string(limit)};
        }
        const auto wire = static_cast<int>(n.value - 1);
        // A unit named twice is kept once, at the place where it was first named.
        if (std::find(numbers.begin(), numbers.end(), wire) == numbers.end()) numbers.push_back(wire);
        if (comma == std::string::npos) return numbers;
        from = comma + 1;
    }
}

}  // namespace

// Takes the words after "watch" and throws watch_usage_error at the first one that is wrong. It
// needs no port, so a caller can refuse bad arguments before opening one.
watch_request parse_watch_arguments(const std::vector<std::string>& words) {
    watch_request w;
    std::vector<int> slaves, pods;
    std::vector<std::string> given;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string option = words[i];
        std::string value;
        // Accepts --slaves=1,2 as well as --slaves 1,2. A word that begins with '=' has no option
        // name and is left whole, to be refused as unknown.
        if (const std::size_t eq = option.find('='); eq != std::string::npos && eq > 0) {
            value = option.substr(eq + 1);
            option.resize(eq);
        } else if (option == "--interval" || option == "--slaves" || option == "--pods") {
            if (i + 1 == words.size()) throw watch_usage_error{"watch: " + option + " needs a value"};
            // The next word is the value whatever it looks like: in "--interval --slaves" the
            // second word is parsed as the interval.
            value = words[++i];
        }
        // Checked after the '=' form is split, so both forms pass the same test. For an unknown
        // option the index has not moved, so the message shows the word as it was typed.
        if (option != "--interval" && option != "--slaves" && option != "--pods") {
            throw watch_usage_error{"watch: unknown argument \"" + words[i] + "\" (try podctl watch --help)"};
        }
        // A second --slaves would otherwise replace the first list silently.
        if (std::find(given.begin(), given.end(), option) != given.end()) {
            throw watch_usage_error{"watch: " + option + " is given twice; name every unit in one list (" + option +
                                    " 1,2)"};
        }
        given.push_back(option);
        if (option == "--interval") {
            w.interval = ardfunc::parse_interval_seconds(value);
            if (!w.interval) {
                throw watch_usage_error{"watch: --interval: \"" + value +
                                        "\" is not a number of seconds above 0 and at most 86400"};
            }
        } else if (option == "--slaves") {
            slaves = unit_list("--slaves", value, ardfunc::watched_slave_limit);
        } else {
            pods = unit_list("--pods", value, ardfunc::watched_pod_limit);
        }
    }
    // With neither list given, both vectors are empty; watch() takes a request without units as
    // the order to find them itself.
    w.units = ardfunc::watched_units(slaves, pods);
    return w;
}

// Settles the interval for these units. Without a request it is the default, raised to the
// shortest possible where that is longer; a request below the shortest throws instead of being
// raised.
std::chrono::milliseconds watch_interval(std::optional<std::chrono::milliseconds> asked,
                                         std::span<const ardfunc::watched_unit> units, long long speed,
                                         std::chrono::milliseconds timeout) {
    const auto shortest = ardfunc::shortest_watch_interval(units, speed, timeout);
    if (!asked) return std::max<std::chrono::milliseconds>(default_watch_interval, shortest);
    if (*asked < shortest) {
        throw watch_usage_error{"watch: --interval must be at least " + ardfunc::interval_seconds_text(shortest) +
                                " s for " + std::to_string(units.size()) + " unit(s) at " + std::to_string(speed) +
                                " Bd with a " + std::to_string(timeout.count()) + " ms time-out"};
    }
    return *asked;
}

// The signal handlers set a flag and wake the sleep: on POSIX through a pipe
// that the sleep polls, on Windows through an event it waits on.
namespace {

// The handler and the normal code share this flag. volatile sig_atomic_t is a type that a signal
// handler may write.
volatile std::sig_atomic_t end_signalled = 0;

#ifdef _WIN32
HANDLE wake_event = nullptr;

extern "C" void ask_end(int signal) {
    end_signalled = 1;
    if (wake_event != nullptr) ::SetEvent(wake_event);
    std::signal(signal, ask_end);  // the C runtime resets it before each call
}

// The saved handlers are stored by index in this same order.
const int end_signals[] = {SIGINT, SIGTERM, SIGBREAK};
#else
// -1 marks an end that is not open; the handler and the destructor test for it.
int wake_pipe[2] = {-1, -1};

extern "C" void ask_end(int) {
    // write() may change errno, and the interrupted code may be about to read it, so the handler
    // puts it back.
    const int saved = errno;
    end_signalled = 1;
    const char byte = 1;
    // The flag is set before this byte is sent, so a sleep that the byte wakes finds the flag set.
    // The "!" uses the result, which some compilers insist on; a failed write is ignored because
    // the flag already holds the request.
    if (wake_pipe[1] >= 0) (void)!::write(wake_pipe[1], &byte, 1);
    errno = saved;
}

const int end_signals[] = {SIGINT, SIGTERM};
#endif

constexpr std::size_t end_signal_count = sizeof end_signals / sizeof end_signals[0];

}  // namespace

// Holds what was installed for each end signal, so that the destructor can put it back.
struct signal_waiting::handlers {
#ifdef _WIN32
    void (*previous[end_signal_count])(int) = {};
#else
    struct sigaction previous[end_signal_count] = {};
#endif
};

// Clears the flag and makes the wake-up object before the handlers go in, because a handler may
// run at once and uses both. Flag and wake-up object are shared by the whole process, so two of
// these objects must not live at the same time.
signal_waiting::signal_waiting() : previous_(std::make_unique<handlers>()) {
    end_signalled = 0;
#ifdef _WIN32
    // An auto-reset event that starts unset: the wait it ends also clears it, so nothing has to be
    // drained as with the pipe.
    wake_event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (std::size_t i = 0; i < end_signal_count; ++i) previous_->previous[i] = std::signal(end_signals[i], ask_end);
#else
    // If no pipe can be made, both ends stay -1: the handler then skips its write, and poll
    // ignores a negative descriptor and works as a plain timed wait.
    if (::pipe(wake_pipe) == 0) {
        // Non-blocking on the write end, so that a full pipe cannot hang the handler; on the read
        // end, so that the draining loop stops when the pipe is empty. Close-on-exec keeps both
        // ends out of programs started from here.
        for (int end : wake_pipe) {
            ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
            ::fcntl(end, F_SETFD, FD_CLOEXEC);
        }
    }
    // The flags stay 0, without SA_RESTART, so a blocking call that the signal interrupts can
    // return instead of being resumed.
    struct sigaction action = {};
    action.sa_handler = ask_end;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < end_signal_count; ++i) ::sigaction(end_signals[i], &action, &previous_->previous[i]);
#endif
}

signal_waiting::~signal_waiting() {
#ifdef _WIN32
    // The old handlers go back before the event is closed, so that a late signal does not use a
    // closed handle.
    for (std::size_t i = 0; i < end_signal_count; ++i) std::signal(end_signals[i], previous_->previous[i]);
    ::CloseHandle(wake_event);
    wake_event = nullptr;
#else
    // The old handlers go back before the pipe is closed; otherwise a late signal could write to a
    // descriptor that is closed or already used for something else.
    for (std::size_t i = 0; i < end_signal_count; ++i) ::sigaction(end_signals[i], &previous_->previous[i], nullptr);
    // Taken by reference, so that the -1 lands in wake_pipe itself.
    for (int& end : wake_pipe) {
        if (end >= 0) ::close(end);
        end = -1;
    }
#endif
}

bool signal_waiting::end_asked() const { return end_signalled != 0; }

// May return before the deadline, on a signal or a capped wait, so the caller checks the time and
// end_asked() again in a loop. A signal that arrives after the check below is not lost: its byte
// waits in the pipe, or the event stays set, and ends the wait at once.
void signal_waiting::sleep_until(clock::time_point deadline) {
    if (end_asked()) return;
    // Rounded up to whole milliseconds, so that one sleep reaches the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0) return;
    // poll takes an int, so a wait beyond INT_MAX milliseconds, about 24.8 days, is cut to that;
    // the caller's loop sleeps again for the rest.
    const int ms = static_cast<int>(std::min<long long>(left, INT_MAX));
#ifdef _WIN32
    ::WaitForSingleObject(wake_event, static_cast<DWORD>(ms));
#else
    pollfd wake = {wake_pipe[0], POLLIN, 0};
    if (::poll(&wake, 1, ms) > 0) {
        char drained[16];
        // Empties the pipe, since a byte left there would make the next poll return at once.
        while (::read(wake_pipe[0], drained, sizeof drained) > 0) {
        }
    }
#endif
}

namespace {

// A reading held back until the header may be written.
struct held_reading {
    ardfunc::history_entry entry;
    // The time of the reply, taken when it came, so that the row is not stamped with the later
    // time of writing.
    std::time_t when;
};

}  // namespace

// Runs rounds until an end is asked for or the output fails. A request without units first goes
// through a discovery round, whose readings are held back until the interval is accepted; from
// then on every reading is written and flushed as it comes. The result tells a normal end, a usage
// error, a lost port, and silent units or failed output apart.
int watch(ardfunc::ser_com& port, const std::string& device, const watch_request& request, long long speed,
          std::chrono::milliseconds timeout, streams io, watch_waiting& waiting) {
    // Made once the header may be written: the writer begins with it.
    std::optional<ardfunc::history_csv_writer> csv;
    int write_error = 0;
    // Pushes finished rows out at once, so that a program reading the output sees each reading
    // without delay. After a failure it returns early, which keeps the first error code from being
    // overwritten.
    const auto hand_over = [&] {
        if (!io.out || !csv) return;
        // Cleared so that an old errno is not reported as the reason for this write.
        errno = 0;
        csv->hand_over();
        if (io.out) io.out.flush();
        if (!io.out) write_error = csv->write_error() != 0 ? csv->write_error() : errno;
    };
    const bool discover = request.units.empty();
    std::vector<ardfunc::watched_unit> units = discover ? ardfunc::every_watched_unit() : request.units;
    // Units named on the command line were checked before the port opened.
    std::chrono::milliseconds interval =
        discover ? std::chrono::milliseconds(default_watch_interval) : watch_interval(request.interval, units, speed, timeout);
    // Counts the rounds that were run. Discovery is round 1, and the main loop adds one before it
    // asks, so its first round is 2 after a discovery and 1 otherwise.
    long long round = 0;
    try {
        watch_waiting::clock::time_point next_round = waiting.now();
        // Without lists, a first round finds the units; the interval they need
        // is known only then, and a usage error must write no data: its rows
        // wait until the interval is settled.
        std::vector<held_reading> first_round;
        if (discover) {
            round = 1;
            std::vector<ardfunc::watched_unit> answered;
            for (const ardfunc::watched_unit& u : units) {
                if (waiting.end_asked()) break;
                const ardfunc::sensor_reading r = ardfunc::read_sensors(port, u);
                // Silence is expected while searching, so nothing is reported for a unit that does
                // not answer here.
                if (!r.entry) continue;
                first_round.push_back({*r.entry, waiting.wall_time()});
                answered.push_back(u);
            }
            // An interrupted search that has found nothing yet is not treated as a failure.
            if (answered.empty() && !waiting.end_asked()) {
                io.err << "podctl: watch: no slave or pod answered" << std::endl;
                return unit_failed;
            }
            units = answered;
            try {
                // Worked out from the units that answered, so the silent ones do not lengthen the
                // shortest interval.
                interval = watch_interval(request.interval, units, speed, timeout);
            } catch (const watch_usage_error& f) {
                io.err << "podctl: " << f.message << "\n";
                return usage_error;
            }
            // Counted from the start of discovery, not its end: with a 10 s interval and a search
            // of 4 s, the second round starts 6 s after the search.
            next_round += interval;
        }
        csv.emplace(io.out);
        csv->start_log(device);
        for (const held_reading& r : first_round) ardfunc::write_reading_row(*csv, r.entry, round, r.when);
        // Sends the header out even when there are no rows yet, and finds an unwritable output
        // before the first scheduled round.
        hand_over();
        while (true) {
            while (!waiting.end_asked() && waiting.now() < next_round) waiting.sleep_until(next_round);
            if (waiting.end_asked() || !io.out) break;
            // Held up by a whole interval or more: the rounds missed are
            // skipped, not made up back to back, and the schedule goes on.
            const auto late = waiting.now() - next_round;
            if (late >= interval) {
                // Whole intervals only. With a 10 s interval, a round due at 30 s and the clock at
                // 57 s, 27 s late gives 2 missed: the due time moves to 50 s, the round runs now
                // and the next is due at 60 s. A delay of 9 s skips nothing.
                const auto missed = late / interval;
                next_round += missed * interval;
                io.err << "podctl: watch: held up for "
                       << ardfunc::interval_seconds_text(std::chrono::duration_cast<std::chrono::milliseconds>(late))
                       << " s; " << missed << (missed == 1 ? " round" : " rounds") << " skipped, going on every "
                       << ardfunc::interval_seconds_text(interval) << " s" << std::endl;
            }
            // Skipped rounds take no number, so the numbers in the CSV have no gap after a stall.
            ++round;
            for (const ardfunc::watched_unit& u : units) {
                // Asked to end mid-round: the units left are not asked.
                if (waiting.end_asked()) break;
                const ardfunc::sensor_reading r = ardfunc::read_sensors(port, u);
                if (r.entry) {
                    ardfunc::write_reading_row(*csv, *r.entry, round, waiting.wall_time());
                    hand_over();
                } else {
                    io.err << "podctl: round " << round << ": no reading from " << ardfunc::watched_unit_name(u) << " ("
                           << ardfunc::missing_reading_text(r) << ")" << std::endl;
                }
            }
            // Added to the planned time and not to the present one, so the time spent on requests
            // does not make the schedule drift.
            next_round += interval;
        }
    } catch (const ardfunc::serial_error& e) {
        // Rows of the main loop were flushed one by one, so those read before the connection was
        // lost have already been handed over.
        io.err << "podctl: the connection to the port was lost: " << e.what() << std::endl;
        return port_failed;
    }
    // A last flush before the state of the output decides the status: a failed output outranks an
    // otherwise normal end.
    hand_over();
    if (!io.out) {
        io.err << csv_not_written_text(write_error) << "\n";
        return unit_failed;
    }
    return success;
}

}  // namespace podctl
