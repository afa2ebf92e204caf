// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <csignal>
#include <unistd.h>
#ifndef _WIN32  // the watch is stopped as a process: POSIX only
#include <sys/wait.h>
#endif

#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>
#include <sstream>

#include "podctl/cli.hpp"
#include "test_support/refusal_cases.hpp"
#include "test_support/temp_folder.hpp"
#ifndef _WIN32  // unit-sim as a process, file-system faults: POSIX only
#include "test_support/file_system_faults.hpp"
#include "test_support/sim_process.hpp"

using test_support::sim_process;
#endif

using test_support::temp_folder;

namespace {

// What one run in this process gave: its exit status and everything it wrote to the two streams.
struct outcome {
    int status;
    std::string out;
    std::string err;
};

// The words as main gives them, from the tables' QStrings.
std::vector<std::string> command_line(const QStringList& args) {
    // The program's own name comes first, as in argv.
    std::vector<std::string> line{"podctl"};
    for (const QString& a : args) line.push_back(a.toStdString());
    return line;
}

// Runs podctl inside the test process with string streams in place of the real ones. Standard
// error counts as no terminal unless a test asks for it, which keeps the progress of a dump out of
// the captured text.
outcome podctl_run(const QStringList& args, bool err_is_terminal = false) {
    std::ostringstream out, err;
    const int status = podctl::run(command_line(args), {out, err, err_is_terminal});
    return {status, out.str(), err.str()};
}

// Standard output on a full disk: nothing can be written.
class full_disk : public std::streambuf {
protected:
    // The buffer has no space of its own, so single characters arrive here and strings in xsputn.
    // Both must refuse, or some output would seem to succeed.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// A log file of that text in the folder.
std::string write_log(const temp_folder& folder, const std::string& name, const std::string& text) {
    const std::string path = (folder.path() / name).string();
    // Binary mode keeps "\r\n" as it is on every platform, and the length comes from the string,
    // so NUL bytes inside the text are written too.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

#ifndef _WIN32
// Puts the port and a 200 ms time-out before the given words, because podctl wants its options
// ahead of the command. The short time-out keeps the tests with silent units quick.
QStringList on(const sim_process& sim, QStringList args) {
    return QStringList{"--port", QString::fromStdString(sim.path()), "--timeout", "200"} + args;
}
#endif

// unit-sim's parameters, named as the master panel names them.
constexpr const char* parameters_in_words =
    "pump constant 12 · water mode 1 · pod 1: Slave 1 · pod 2: Slave 1 · pod 3: Slave 2 · pod 4: Slave 2 · "
    "pod 5: Slave 3 · pod 6: Slave 3";

// Runs in a fresh working directory, where a dump writes its log.
class in_temp_folder {
public:
    // The old directory is stored before the change. The working directory belongs to the whole
    // process, so two of these must not overlap in different threads.
    in_temp_folder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(folder.path()); }
    // Runs before the members are destroyed, so the process has left the folder by the time
    // temp_folder is destroyed.
    ~in_temp_folder() { std::filesystem::current_path(previous_); }
    temp_folder folder;

private:
    std::filesystem::path previous_;
};

}  // namespace

// Every row must end with status 2. Several sit just past a limit: 65536 is the first value too
// large for two bytes, pod 7 follows the last pod, 60001 is refused as a settle time, and 2 s is
// too short for two time-outs of 1000 ms plus the bytes on the line.
TEST(Podctl, UsageErrorsEndTheRunBeforeThePortIsOpened) {
    // "/nonexistent" would give status 3 if anything tried to open it.
    const QStringList rows[] = {
        {},
        {"--bogus"},
        {"frobnicate"},
        {"--port", "/nonexistent", "frobnicate"},
        {"--port", "/nonexistent", "set-pod-cd", "1"},
        {"--port", "/nonexistent", "set-pod-cd", "1", "2", "3"},
        {"--port", "/nonexistent", "set-pod-cd", "abc", "2"},
        {"--port", "/nonexistent", "set-pod-cd", "1.5", "2"},
        {"--port", "/nonexistent", "set-pod-cd", "256", "2"},
        {"--port", "/nonexistent", "set-pod-cd", "-1", "2"},
        {"--port", "/nonexistent", "set-pod-water-amount", "1", "65536"},
        {"--port", "/nonexistent", "set-pod-water-amount", "1", "99999999999999999999999"},
        {"--port", "/nonexistent", "lockout-reset", "1"},
        {"--port", "/nonexistent", "dump-history", "--master"},
        {"--port", "/nonexistent", "--speed", "fast", "lockout-reset"},
        {"--port", "/nonexistent", "--speed", "0", "lockout-reset"},
        {"--port", "/nonexistent", "--timeout", "0", "lockout-reset"},
        {"--port", "/nonexistent", "--settle", "-1", "lockout-reset"},
        {"--port", "/nonexistent", "--settle", "60001", "lockout-reset"},
        {"--port", "/nonexistent", "--settle", "1.5", "lockout-reset"},
        {"--port", "/nonexistent", "--dtr", "maybe", "lockout-reset"},
        {"--port", "/nonexistent", "--rts", "1", "watch"},
        {"set-pod-cd", "1", "2"},
        {"watch"},
        {"--port", "/nonexistent", "watch", "--interval", "0"},
        {"--port", "/nonexistent", "watch", "--interval", "1.5s"},
        {"--port", "/nonexistent", "watch", "--interval"},
        {"--port", "/nonexistent", "watch", "--slaves", "0"},
        {"--port", "/nonexistent", "watch", "--pods", "1,7"},
        {"--port", "/nonexistent", "watch", "--pods", "1,,2"},
        {"--port", "/nonexistent", "watch", "--every"},
        {"--port", "/nonexistent", "watch", "--slaves", "1", "--slaves", "2"},
        // Two units need two 1000 ms time-outs and their bytes at 9600 Bd.
        {"--port", "/nonexistent", "watch", "--interval", "2", "--slaves", "1", "--pods", "1"},
    };
    for (const QStringList& args : rows) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const outcome o = podctl_run(args);
        EXPECT_EQ(o.status, 2);
        // Nothing may reach standard output, where a script would take it for data.
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(o.err.starts_with("podctl: "));
        // Exactly one line: the reason, without a page of usage text after it.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
    }
}

// The three units' time-outs of 50 ms alone take 0.15 s, so an interval of 0.1 s cannot work
// whatever the speed of the line.
TEST(Podctl, AWatchIntervalShorterThanTheLineServesIsRefusedWithTheShortest) {
    // However small: a ten-thousandth of a second is told the least interval too.
    for (const QString interval : {"0.1", "0.0001"}) {
        const outcome o = podctl_run(
            {"--port", "/nonexistent", "--timeout", "50", "watch", "--interval", interval, "--slaves", "1,2", "--pods", "3"});
        EXPECT_EQ(o.status, 2);
        // The whole message is compared, so it pins the shortest interval, the unit count, the
        // default speed and the time-out given on the command line.
        EXPECT_EQ(o.err, "podctl: watch: --interval must be at least 0.3 s for 3 unit(s) at 9600 Bd with a 50 ms time-out\n");
    }
}

// One test for each entry of the shared refusal table; a case added there is checked here without
// further code.
class SharedRefusals : public testing::TestWithParam<test_support::refusal_case> {};

// What the windows refuse, podctl refuses before it opens the port, in their words.
TEST_P(SharedRefusals, AreSaidBeforeThePortIsOpened) {
    const test_support::refusal_case& r = GetParam();
    std::string command = r.command;
    // The shared table spells commands as the protocol does, with '_', while podctl takes them
    // with '-'.
    std::replace(command.begin(), command.end(), '_', '-');
    QStringList args{"--port", "/nonexistent", QString::fromStdString(command)};
    for (const std::string& value : r.typed) args << QString::fromStdString(value);
    const outcome o = podctl_run(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    // podctl puts its own name and the command in front; the refusal itself must match the shared
    // wording to the letter.
    EXPECT_EQ(o.err, "podctl: " + command + ": " + r.refusal + "\n");
}

// The case names become part of the test names, so they must be unique and made of characters that
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Podctl, SharedRefusals, testing::ValuesIn(test_support::refusal_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Misplaced options are refused, and the message shows the corrected line. Options move forward in
// the order they were given, "--port=/x" keeps its joined form, and an option of the command
// itself, such as --slave, stays behind it.
TEST(Podctl, OptionsAfterTheCommandAreShownInTheirPlace) {
    struct row { QStringList args; std::string err; };
    const row rows[] = {
        {{"set-time", "1", "2", "3", "4", "5", "6", "--port", "/dev/pts/9"},
         "podctl: options go before the command: podctl --port /dev/pts/9 set-time 1 2 3 4 5 6\n"},
        {{"--speed", "19200", "dump-history", "--slave", "--port=/x", "--timeout", "50"},
         "podctl: options go before the command: podctl --speed 19200 --port=/x --timeout 50 dump-history --slave\n"},
    };
    for (const row& r : rows) {
        const outcome o = podctl_run(r.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, r.err);
    }
}

// Checks parts of the help texts instead of whole pages, so that other wording can change without
// breaking the test.
TEST(Podctl, Help) {
    const outcome general = podctl_run({"--help"});
    EXPECT_EQ(general.status, 0);
    // The general help lists a command by its name and its arguments in capitals, the form
    // signature() builds.
    EXPECT_NE(general.out.find("  set-pod-moist-level POD_ID MOI_LVL "), std::string::npos);
    EXPECT_NE(general.out.find("Slaves, pods and IDs are counted from 1, as the windows show\nthem"), std::string::npos);
    // Needs neither --port nor a command, and must succeed even where no port exists.
    const outcome ports = podctl_run({"--list-ports"});
    EXPECT_EQ(ports.status, 0);
    EXPECT_EQ(ports.err, "");
    const outcome one = podctl_run({"set-time", "--help"});
    EXPECT_EQ(one.status, 0);
    EXPECT_TRUE(one.out.starts_with(
        "usage: podctl --port DEVICE [--speed N] [--timeout MS] set-time SEC MINS HOUR DAY MONTH YEAR\n"));
    // The spacing is part of the check. MONTH, the widest argument, has 5 letters, so the name
    // column takes 5 + 4 = 9 characters, and "0-59" is padded to 9. The end ", in min" is added
    // from the rule's unit.
    EXPECT_NE(one.out.find("  MINS   0-59     minutes, 0-59, in min\n"), std::string::npos) << one.out;
    // Each value with the range the windows take and its meaning, from the shared rule and the protocol table.
    const std::string moisture = podctl_run({"set-pod-moist-level", "--help"}).out;
    // Here MOI_LVL has 7 letters, so the name column takes 11 characters. Both lines are searched
    // for as one string, which also pins the order of the arguments.
    EXPECT_NE(moisture.find("  POD_ID   1-6      the pod: 1 for Pod 1, as the windows show it\n"
                            "  MOI_LVL  0-65535  the pod's minimum soil moisture level, one 16-bit number"),
              std::string::npos)
        << moisture;
    // Seven bytes: the code, the pod less one, the level as low and high byte, and three zeros of
    // padding. The sentence starts a line of its own and is shorter than 96 characters, so
    // wrapping does not split it.
    EXPECT_NE(moisture.find("Sends the frame 7 POD_ID-1 MOI_LVL_LOW MOI_LVL_HIGH 0 0 0"), std::string::npos);
    EXPECT_NE(moisture.find("{} is POD_ID."), std::string::npos);
    const std::string sensors = podctl_run({"pod-sensors", "--help"}).out;
    // A query gets [--raw] in its usage line, and [--slave] is missing because the command has no
    // slave form.
    EXPECT_TRUE(sensors.starts_with("usage: podctl --port DEVICE [--speed N] [--timeout MS] pod-sensors POD [--raw]\n"));
    const outcome watch = podctl_run({"watch", "--help"});
    EXPECT_EQ(watch.status, 0);
    // This text comes from watch_help and begins with a capital "Usage", unlike the help built
    // from the command table.
    EXPECT_TRUE(watch.out.starts_with("Usage: podctl --port DEVICE [--speed N] [--timeout MS] watch [--interval SECONDS]"));
    EXPECT_NE(general.out.find("  watch [--interval SECONDS] [--slaves LIST] [--pods LIST]"), std::string::npos);
    const std::string water = podctl_run({"set-pod-water-amount", "--help"}).out;
    EXPECT_NE(water.find("  WAT_AMO  0-65535  water per shot in millilitres"), std::string::npos) << water;
}

// What the list prints must be usable after --port. The name is the part before the tab, or the
// whole line when there is no tab.
TEST(Podctl, ListPortsNamesEachPortAsPortTakesIt) {
    const outcome ports = podctl_run({"--list-ports"});
    ASSERT_EQ(ports.status, 0);
    std::istringstream lines(ports.out);
    int listed = 0;
    for (std::string line; std::getline(lines, line); ++listed) {
        const std::string name = line.substr(0, line.find('\t'));
#ifdef _WIN32
        EXPECT_TRUE(name.starts_with("COM")) << line;  // Wine registers COM1 at least
#else
        EXPECT_TRUE(name.starts_with("/dev/")) << line;
#endif
        // The device prefix of Windows must not show in the list: users type COM3, not the longer
        // form.
        EXPECT_EQ(line.find("\\\\.\\"), std::string::npos) << line;
    }
#ifdef _WIN32
    // Elsewhere an empty list is accepted, since a machine may have no serial port.
    EXPECT_GT(listed, 0);
#endif
}

// Covers how good, damaged, empty, missing and special files combine. A log with some readable
// lines counts as read (status 0), an empty one too; a log without a single readable record or one
// that cannot be read gives status 1, yet the other logs are still written.
TEST(Podctl, LogToCsvWritesEveryReadableRecordWithoutAPort) {
    temp_folder folder;
    const auto write = [&folder](const char* name, const std::string& text) {
        return QString::fromStdString(write_log(folder, name, text));
    };
    const QString good = write("good.txt", "1 1-2-3 4:5  WATERED POD 2 WITH 150 mL OF WATER.\r\n");
    const QString garbled = write("garbled.txt", "1 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\nnot a record\r\n");
    const QString unreadable = write("unreadable.txt", "not a record\r\n\r\nnor this\r\n");
    const QString empty = write("empty.txt", "");
    // What a power cut leaves: two runs of 128 KB of NUL bytes, five records between.
    std::string power_cut;
    for (int n = 1; n <= 205; ++n) {
        if (n == 101 || n == 106) power_cut += std::string(128 * 1024, '\0') + "\r\n";
        power_cut += std::to_string(n) + " 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n";
    }
    const QString power = write("power cut.txt", power_cut);
    const QString missing = QString::fromStdString((folder.path() / "missing.txt").string());
#ifndef _WIN32  // Windows has no named pipes among its files
    const QString fifo = QString::fromStdString((folder.path() / "fifo.txt").string());
    // Nobody writes to this FIFO, so a plain blocking open for reading would hang; the program has
    // to notice that it is no regular file.
    ASSERT_EQ(::mkfifo(fifo.toStdString().c_str(), 0600), 0);
#endif
    struct row {
        QStringList args;
        int status;
        // A value of -1 marks a usage error, for which no CSV is checked. The power cut case
        // expects 206: its 205 records and the one of good.txt.
        int data_rows;          // CSV lines after the header
        const char* err_holds;  // on standard error
    };
    const row rows[] = {
        {{"log-to-csv", good}, 0, 1, ""},
        {{"log-to-csv", good, garbled}, 0, 2, "garbled.txt: line not read: 2\n"},
        {{"log-to-csv", good, missing}, 1, 1, "missing.txt"},
        {{"log-to-csv", good, unreadable}, 1, 1, "unreadable.txt: lines not read: 1 and 3\n"},
        {{"log-to-csv", good, empty}, 0, 1, ""},
        {{"log-to-csv", good, power}, 0, 206, "power cut.txt: lines not read: 101 and 107\n"},
#ifndef _WIN32
        {{"log-to-csv", good, fifo}, 1, 1, "fifo.txt: not a regular file"},
        // A file that opens and fails its first read.
        {{"log-to-csv", "/proc/self/mem", good}, 1, 1, "podctl: /proc/self/mem: Input/output error\n"},
#endif
        {{"log-to-csv", "--", good}, 0, 1, ""},
        {{"log-to-csv"}, 2, -1, "name at least one history log"},
        {{"log-to-csv", "--"}, 2, -1, "name at least one history log"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        const outcome o = podctl_run(r.args);
        EXPECT_EQ(o.status, r.status);
        EXPECT_NE(o.err.find(r.err_holds), std::string::npos) << o.err;
        if (r.data_rows < 0) continue;
        std::size_t lines = 0;
        // Counts line ends, the header's included, hence the + 1 in the comparison.
        for (std::size_t at = o.out.find("\r\n"); at != std::string::npos; at = o.out.find("\r\n", at + 2)) ++lines;
        EXPECT_EQ(lines, static_cast<std::size_t>(r.data_rows) + 1) << o.out;
        // Every case that gets this far names good.txt, so its record must be there whatever
        // happened to the other file. "1 1-2-3 4:5" gives number 1, then day, month, year, hour
        // and minute.
        EXPECT_NE(o.out.find("good.txt,1,1,2,3,4,5"), std::string::npos) << o.out;
    }
    EXPECT_NE(podctl_run({"--help"}).out.find("  log-to-csv [--once] LOG..."), std::string::npos);
    // Spreadsheet users learn why a name may begin with '.
    EXPECT_NE(podctl_run({"log-to-csv", "--help"}).out.find("leading '"), std::string::npos);
}

// With --once, records are dropped when a later log holds an earlier one whole from its start.
// Where the logs merely begin alike, or the matching time stamps are no real moment, both sets are
// kept and a message says why.
TEST(Podctl, LogToCsvOnceWritesTheRecordsOfALaterDumpThatHoldsAnEarlierOneWholeOnce) {
    // The logs are given by bare names in the working directory, so the expected messages need no
    // path.
    in_temp_folder here;
    const std::string one = "1 14-3-26 6:00  WATERED POD 2 WITH 150 mL OF WATER.\r\n";
    const std::string two = "2 14-3-26 6:05  LOCKOUT ISSUED: 1.\r\n";
    const std::string three = "3 15-3-26 6:00  LOCKOUT ISSUED: 2.\r\n";
    const auto write = [&here](const char* name, const std::string& text) {
        write_log(here.folder, name, text);
        return QString(name);
    };
    // b.txt: a later dump of a.txt's unit; c.txt after an erase; d.txt: two
    // alike records; e.txt: another unit's, whose first record is a.txt's by
    // chance; u1 and u2: a unit whose clock was never set, erased between dumps;
    // f.txt: a later dump of a.txt with a line it could not read.
    const QString a = write("a.txt", one + two);
    // Holds all of a.txt and one record more, so with --once just its third record is new. Named
    // in the reverse order, the shorter a.txt does not hold b.txt whole, and both are kept.
    const QString b = write("b.txt", one + two + three);
    const QString c = write("c.txt", "1 16-3-26 7:00  WATERED POD 2 WITH 150 mL OF WATER.\r\n");
    // The same record twice within one log: --once must keep both, since it compares logs with
    // each other and not the records inside one.
    const QString d = write("d.txt", one + one);
    const QString e = write("e.txt", one + "2 14-3-26 6:09  WATERING OF POD 1 HAS FAILED.\r\n");
    const QString u1 = write("u1.txt", "1 0-0-0 0:00  WATERED POD 0 WITH 150 mL OF WATER.\r\n");
    // Begins with u1.txt's whole content, but the date 0-0-0 cannot show that it is the same
    // event, so the record is kept and reported.
    const QString u2 = write("u2.txt", "1 0-0-0 0:00  WATERED POD 0 WITH 150 mL OF WATER.\r\n2 0-0-0 0:00  LOCKOUT ISSUED: 1.\r\n");
    // Its third line cannot be read, and record 3 stands on the fourth line. The unread line must
    // not stop the first two records from being recognised as those of a.txt.
    const QString f = write("f.txt", one + two + "3 15-3-26 6:00  LOCKOUT\r\n" + three);
    // A file named like the option can be given after "--". In the CSV its name carries a leading
    // apostrophe.
    const QString once = write("--once", one);
    struct row {
        QStringList args;
        // Both the records and their order are compared, each written as "file,number".
        std::vector<std::string> rows;  // file and number of each
        std::string err;
    };
    const row rows[] = {
        {{"log-to-csv", a, b}, {"a.txt,1", "a.txt,2", "b.txt,1", "b.txt,2", "b.txt,3"}, ""},
        {{"log-to-csv", "--once", a, b, c}, {"a.txt,1", "a.txt,2", "b.txt,3", "c.txt,1"}, "podctl: b.txt repeats 2 records of a.txt\n"},
        {{"log-to-csv", "--once", a, c, b}, {"a.txt,1", "a.txt,2", "c.txt,1", "b.txt,3"}, "podctl: b.txt repeats 2 records of a.txt\n"},
        {{"log-to-csv", "--once", b, a},
         {"b.txt,1", "b.txt,2", "b.txt,3", "a.txt,1", "a.txt,2"},
         "podctl: a.txt begins as b.txt does but does not hold it whole: the records of both kept\n"},
        {{"log-to-csv", "--once", d, a},
         {"d.txt,1", "d.txt,1", "a.txt,1", "a.txt,2"},
         "podctl: a.txt begins as d.txt does but does not hold it whole: the records of both kept\n"},
        {{"log-to-csv", "--once", a, e},
         {"a.txt,1", "a.txt,2", "e.txt,1", "e.txt,2"},
         "podctl: e.txt begins as a.txt does but does not hold it whole: the records of both kept\n"},
        {{"log-to-csv", "--once", u1, u2},
         {"u1.txt,1", "u2.txt,1", "u2.txt,2"},
         "podctl: u2.txt: 1 record alike one of u1.txt kept all the same: their time stamps are no real moment\n"},
        {{"log-to-csv", "--once", a, f},
         {"a.txt,1", "a.txt,2", "f.txt,3"},
         "podctl: f.txt: line not read: 3\npodctl: f.txt repeats 2 records of a.txt\n"},
        {{"log-to-csv", "--once", "--", once, a}, {"'--once,1", "a.txt,2"}, "podctl: a.txt repeats 1 record of --once\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        const outcome o = podctl_run(r.args);
        // Repeats, kept doubles and an unread line are all told on standard error, but none of
        // them makes the run fail.
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, r.err);
        std::vector<std::string> got;
        // Starts after the header and goes from one line end to the next.
        for (std::size_t at = o.out.find("\r\n") + 2; at < o.out.size(); at = o.out.find("\r\n", at) + 2) {
            const std::string line = o.out.substr(at, o.out.find("\r\n", at) - at);
            const std::size_t file_end = line.find(',');
            // Keeps the file name and the second column: a line that begins "a.txt,1,14,3" becomes
            // "a.txt,1".
            got.push_back(std::filesystem::path(line.substr(0, file_end)).filename().string() +
                          line.substr(file_end, line.find(',', file_end + 1) - file_end));
        }
        EXPECT_EQ(got, r.rows);
    }
    EXPECT_NE(podctl_run({"log-to-csv", "--help"}).out.find("--once"), std::string::npos);
}

#ifndef _WIN32
// Makes a log fail at three different moments, with and without --once. The run must name the
// reason, keep what was read before the failure and go on to the next log.
TEST(Podctl, LogToCsvNamesALogWhoseReadFailedAndReadsTheOthers) {
    temp_folder folder;
    std::string text;
    // Repeats records up to 3 MiB, which gives more than 85,000 of them. Reading breaks at the
    // first MiB, so plenty of records lie on either side.
    for (int n = 1; text.size() < (3u << 20); ++n) text += std::to_string(n) + " 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n";
    const QString good = QString::fromStdString(write_log(folder, "good.txt", "1 1-2-3 4:5  WATERED POD 2 WITH 150 mL OF WATER.\r\n"));
    struct row {
        const char* name;
        const char* reason;
        bool partly_read;
    };
    const row rows[] = {
        {"pulled.txt", "Input/output error", true},      // the stick is pulled after the first megabyte
        {"cut.txt", "cut short while it was read", true},  // another program cuts it to its first megabyte
        {"swapped.txt", "not a regular file", false},      // swapped for a FIFO between the look and the open
    };
    for (const bool once : {false, true}) {
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (once ? " --once" : ""));
            // Written anew in each turn, because the file is removed after every run.
            const QString failing = QString::fromStdString(write_log(folder, r.name, text + "garbage\r\n"));
            test_support::simulated_file_system disk(true, true);
            // Each row sets the prefix of one fault to the start of its own file name; good.txt
            // begins with none of the three and is read normally. The names are compared as
            // std::string, since comparing two char pointers would compare addresses.
            test_support::faults().failing_read_prefix = r.name == std::string("pulled.txt") ? "pulled" : "";
            test_support::faults().cut_short_prefix = r.name == std::string("cut.txt") ? "cut" : "";
            test_support::faults().fifo_after_look_prefix = r.name == std::string("swapped.txt") ? "swapped" : "";
            // 1 << 20 is 1,048,576 bytes, the first megabyte that the rows speak of.
            test_support::faults().failing_read_from = 1 << 20;
            const outcome o = podctl_run(once ? QStringList{"log-to-csv", "--once", failing, good} : QStringList{"log-to-csv", failing, good});
            std::filesystem::remove(failing.toStdString());
            EXPECT_EQ(o.status, 1);
            // The line the failure cut may be named as not read before it.
            EXPECT_TRUE(o.err.ends_with("podctl: " + failing.toStdString() + ": " + r.reason + "\n")) << o.err;
            // The rows read before the failure, in order, then the next log's.
            const std::size_t first_good = o.out.find("good.txt,1,1,2,3,4,5");
            ASSERT_NE(first_good, std::string::npos);
            const std::string failing_rows = o.out.substr(0, first_good);
            // Records of five digits take 37 bytes each, and number 25000 ends near byte 914,000,
            // inside the first MiB. It must appear when the file was partly read and be missing
            // when it was never opened as a regular file.
            EXPECT_EQ(failing_rows.find(std::string(r.name) + ",25000,") != std::string::npos, r.partly_read);
            // Record 80000 ends near byte 2,949,000: it is in the file as written, but past the
            // point of failure in each case.
            EXPECT_EQ(failing_rows.find(std::string(r.name) + ",80000,"), std::string::npos);
        }
    }
}
#endif

// The log is fine here and the output is what fails, so the status must come from the state of the
// stream after writing.
TEST(Podctl, LogToCsvFailsWhenTheCsvCannotBeWritten) {
    temp_folder folder;
    const std::string good = write_log(folder, "good.txt", "1 1-2-3 4:5  WATERED POD 2 WITH 150 mL OF WATER.\r\n");
    full_disk disk;
    std::ostream out(&disk);
    std::ostringstream err;
    const int status = podctl::run({"podctl", "log-to-csv", good}, {out, err, false});
    EXPECT_EQ(status, 1);
    // The start alone is compared: the system's reason may follow, and this simulated disk sets no
    // errno that a test could rely on.
    EXPECT_TRUE(err.str().starts_with("podctl: the CSV could not be written to standard output")) << err.str();
}

// Status 3 sets a port failure apart from a usage error (2) and a failed command (1). The fixed
// wording goes to standard output, the device name to standard error.
TEST(Podctl, APortThatCannotBeOpened) {
    const outcome o = podctl_run({"--port", "/nonexistent/unit", "lockout-reset"});
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.out, "[error] Error: Can't open this COM port.\n");
    EXPECT_NE(o.err.find("/nonexistent/unit"), std::string::npos);
}

// Against unit-sim, which needs a POSIX pseudo-terminal: not on Windows, where
// scripts/test --windows drives podctl.exe against it through a mapped COM port.
#ifndef _WIN32
TEST(Podctl, CommandsAgainstASimulatedUnit) {
    // One simulated unit serves all the rows; every run opens and closes the port for itself.
    sim_process slave({"--records", "2"});
    struct row { QStringList args; int status; std::string out; };
    // Slaves, pods and IDs as the windows show them; the moisture level one number.
    const row rows[] = {
        {{"config-slave", "2", "4"}, 0, "[info] Success: Slave configuration successful\n"},
        {{"set-pod-water-amount", "3", "300"}, 0, "[info] Success: Water amout per shot changed for pod 3.\n"},
        {{"set-pod-cd", "1", "90"}, 0, "[info] Success: Cooldown time changed for pod 1.\n"},
        {{"set-pod-moist-level", "6", "528"}, 0, "[info] Success: Minimum soil moisture level is changed for pod 6.\n"},
        {{"clean-slave-his", "2"}, 0, "[info] Success: Slave log history erased\n"},
        {{"change-pods-param", "1", "1", "2", "2", "3", "6"}, 0, "[info] Success: Pods assign to slaves successfully.\n"},
        {{"read-param"}, 0, std::string(parameters_in_words) + "\n"},
        {{"read-param", "--raw"}, 0, "9 12 1 0 0 1 1 2 2 250\n"},
    };
    // The read-param rows follow change-pods-param and still expect unit-sim's own assignment of
    // pods. In the raw reply the first byte is the length, then come 12 and 1 for pump constant
    // and water mode, and 0 0 1 1 2 2 are the slaves of the six pods counted from 0.
    for (const row& r : rows) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        const outcome o = podctl_run(on(slave, r.args));
        EXPECT_EQ(o.status, r.status);
        EXPECT_EQ(o.out, r.out);
        EXPECT_EQ(o.err, "");
    }
    // The wire counts from 0.
    const std::string log = slave.stop();
    // Typed slave 2 arrives as 1 and pod 3 as 2, while plain amounts such as 300, 90 and 528
    // arrive unchanged. The pod assignment 1 1 2 2 3 6 arrives as 0 0 1 1 2 5.
    for (const char* request : {"config_slave slave_id=1 no_pods=4 -> ack", "set_pod_water_amount pod_id=2 wat_amo=300 -> ack",
                                "set_pod_cd pod_id=0 cd_time=90 -> ack", "set_pod_moist_level pod_id=5 moi_lvl=528 -> ack",
                                "clean_slave_his salve=1 -> ack", "change_pods_param pod1=0 pod2=0 pod3=1 pod4=1 pod5=2 pod6=5 -> ack"}) {
        EXPECT_NE(log.find(request), std::string::npos) << request << "\n" << log;
    }
}

// A sensor query prints the reading as the master panel shows it, the same
// text for the same reply; --raw its bytes.
TEST(Podctl, SensorReadingsInTheWindowsWords) {
    // The readings come from the simulator, so the rows check the fixed words around them and not
    // the values.
    sim_process master({"--master", "--seed", "3"});
    // "starts" must open the line and "holds" must occur somewhere in it. For raw output, "8 5 "
    // is the length and pod 6 counted from 0, and "11 0 " the same for slave 1. The rows also put
    // --raw before and after the number.
    struct row { QStringList args; int status; std::string starts; std::string holds; };
    const row rows[] = {
        {{"slave-sensors", "2"}, 0, "Light ", " lux · air "},
        {{"pod-sensors", "6"}, 0, "Soil ", " °C · moisture "},
        {{"pod-sensors", "6", "--raw"}, 0, "8 5 ", " 250\n"},
        {{"slave-sensors", "--raw", "1"}, 0, "11 0 ", " 250\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        const outcome o = podctl_run(on(master, r.args));
        EXPECT_EQ(o.status, r.status);
        EXPECT_TRUE(o.out.starts_with(r.starts)) << o.out;
        EXPECT_NE(o.out.find(r.holds), std::string::npos) << o.out;
        // A reading is one line, so that scripts can take one line per query.
        EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1);
    }
    // unit-sim names each reading in the windows' words too: podctl's line is the one it logged.
    const outcome pod = podctl_run(on(master, {"pod-sensors", "4"}));
    const std::string log = master.stop();
    EXPECT_NE(log.find("pod_sensors pod=3 -> "), std::string::npos);
    // The final line end is cut off, because the log has the same words inside parentheses.
    EXPECT_NE(log.find("(" + pod.out.substr(0, pod.out.size() - 1) + ")"), std::string::npos) << pod.out << log;
}

// A board that restarts when the port opens ignores the line for a while:
// without a settle time the first request goes unheard.
TEST(Podctl, ASettleTimeRidesOutABoardThatRestartsOnOpening) {
    // The board ignores the line for 300 ms after opening, longer than the 200 ms time-out that
    // on() sets, so a request sent at once is lost.
    sim_process board({"--deaf-after-open", "300"});
    struct row { QStringList line; int status; std::string out; std::string err; };
    const row rows[] = {
        // Silent at once: the one line that points to the cure.
        {{}, 1, "[warning] Warring: no response\n[warning] Failed: Slave configuration failed.\n",
         "podctl: no answer right after the port opened: a board that restarts when its port opens needs time to "
         "start (try --settle 2000)\n"},
        // Room for a loaded machine: unit-sim sees the opening a little after it happened.
        {{"--settle", "3000", "--dtr", "off", "--rts", "off"}, 0, "[info] Success: Slave configuration successful\n", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line.join(' ').toStdString());
        // The extra options go after on()'s own and before the command, where podctl accepts them.
        const outcome o = podctl_run(on(board, r.line + QStringList{"config-slave", "1", "2"}));
        EXPECT_EQ(o.status, r.status);
        EXPECT_EQ(o.out, r.out);
        // The hint about --settle must appear when the first request went unanswered, and nothing
        // at all may be written when the settle time was long enough.
        EXPECT_EQ(o.err, r.err);
    }
}

// The trace goes to standard error and leaves standard output as it is without it.
TEST(Podctl, TraceShowsEveryByteOnTheLine) {
    sim_process slave({"--records", "2"});
    const outcome o = podctl_run(QStringList{"--trace"} + on(slave, {"lockout-reset"}));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "[info] Success: Lockout reset.\n");
    // All 7 bytes are shown, padding included, first in decimal and then in hexadecimal: 14 is 0E.
    // The reply 2 55 250 is 02 37 FA in the same way.
    EXPECT_NE(o.err.find("  -> lockout_reset  14 0 0 0 0 0 0  (0E 00 00 00 00 00 00)\n"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("  <- ack  2 55 250  (02 37 FA)\n"), std::string::npos) << o.err;
    EXPECT_EQ(podctl_run(on(slave, {"lockout-reset"})).err, "");  // nothing traced unless asked
}
#endif  // _WIN32

// The naming system is passed in, so the rules for both kinds of system are checked wherever the
// test runs.
TEST(Podctl, PortNamesAreDevicesOrComNames) {
    struct row { const char* port; const char* device; };
    const row rows[] = {
        {"COM3", "/dev/ttyS2"}, {"COM/dev/pts/4", "/dev/pts/4"}, {"/dev/pts/4", "/dev/pts/4"},
        {"ttyUSB0", "ttyUSB0"}, {"COMttyUSB0", "/dev/ttyUSB0"}, {"./unit", "./unit"}, {"COM./unit", "./unit"},
    };
    // COM numbers start at 1 and ttyS numbers at 0, so COM3 is /dev/ttyS2. Without the COM prefix
    // a name is taken as it stands; with it, a bare name gets /dev/ in front, while a name with a
    // slash is used as a path.
    for (const row& r : rows) EXPECT_EQ(podctl::device_of_port(r.port, serial::name_system::posix), r.device) << r.port;
    const row windows_rows[] = {
        {"5", R"(\\.\COM5)"}, {"COM5", R"(\\.\COM5)"}, {"com12", R"(\\.\COM12)"}, {R"(\\.\COM5)", R"(\\.\COM5)"},
    };
    // A number alone, either letter case and the full device name all lead to the full form, which
    // Windows needs for ports above COM9.
    for (const row& r : windows_rows) {
        EXPECT_EQ(podctl::device_of_port(r.port, serial::name_system::windows), r.device) << r.port;
    }
}

// Against unit-sim, which needs a POSIX pseudo-terminal: not on Windows, where
// scripts/test --windows drives podctl.exe against it through a mapped COM port.
#ifndef _WIN32
TEST(Podctl, OpensTheUnitByEveryFormOfItsName) {
    sim_process slave({"--records", "2"});
    in_temp_folder here;
    std::filesystem::create_directory(here.folder.path() / "sub");
    // A symbolic link in a subfolder gives the device a second, relative name that can be tried
    // with and without the COM prefix.
    std::filesystem::create_symlink(slave.path(), here.folder.path() / "sub" / "unit");
    const QString path = QString::fromStdString(slave.path());
    for (const QString& port : QStringList{path, "COM" + path, "./sub/unit", "COMsub/unit"}) {
        SCOPED_TRACE(port.toStdString());
        // Written out without on(), which would give the simulator's own path instead of the name
        // under test.
        const outcome o = podctl_run({"--port", port, "--timeout", "200", "read-param"});
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, std::string(parameters_in_words) + "\n");
        EXPECT_EQ(o.err, "");
    }
}

// Standard output names the log, so a script can pick the file up; progress goes to standard error
// and just to a terminal.
TEST(Podctl, DumpPrintsTheLogsName) {
    struct row {
        bool err_is_terminal;
        std::string err;
    };
    const row rows[] = {
        {false, ""},  // no progress when standard error is not a terminal
        {true, "\rrecord 0 of 2\rrecord 1 of 2\rrecord 2 of 2\n"},  // the line ended once done
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.err_is_terminal ? "terminal" : "not a terminal");
        // Each row gets a fresh unit and an empty folder, so the one file found afterwards is the
        // log of this run.
        sim_process slave({"--records", "2"});
        in_temp_folder here;
        const outcome o = podctl_run(on(slave, {"dump-history", "--slave"}), r.err_is_terminal);
        EXPECT_EQ(o.status, 0);
        const auto names = here.folder.names();
        // An ASSERT, because names[0] is read next and would not exist in an empty list.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(o.out, "[info] Success: History log dumped.\n" + names[0] + "\n");
        // With a terminal, each count starts with "\r" to write over the one before, and one line
        // end closes the progress.
        EXPECT_EQ(o.err, r.err);
    }
}

// Sets the kinds of failure apart by status: 1 when the unit is silent or its answer is wrong, 3
// when the connection breaks.
TEST(Podctl, FailureStatuses) {
    // "sim" holds the simulator's arguments, which choose the fault. The row with 300 records
    // expects the position 4 + 16 × 300 = 4804.
    struct row { std::vector<std::string> sim; QStringList args; int status; std::string out; };
    const row rows[] = {
        {{"--fault", "silent"}, {"lockout-reset"}, 1,
         "[warning] Warring: no response\n[warning] Failed: Lockout reset has failed.\n"},
        {{"--fault", "silent"}, {"pod-sensors", "1"}, 1, "[warning] Warring: no response\n"},
        {{"--fault", "truncated", "--master"}, {"pod-sensors", "1"}, 1,
         "[warning] Warring: Corrupt massage from master 4.\n8 0 0 0  (08 00 00 00)  not in the expected layout\n"},
        {{"--fault", "short"}, {"force-water", "1"}, 1, "[warning] Failed: Watering operation failed.\n"},
        {{"--fault", "ack-instead:0", "--records", "1"}, {"dump-history", "--slave"}, 1,
         "[warning] Failed: Dump history has failed. Wrong massage.\n"},
        {{"--fault", "hang-up:0", "--records", "1"}, {"dump-history", "--slave"}, 3, "[error] Error: "},
        // More records than a dump can number: the count and the limit beside the protocol's words.
        {{"--records", "300"}, {"dump-history", "--slave"}, 1,
         "[warning] Failed: Dump history has failed. Wrong massage. The unit reports 300 records (history position "
         "4804); a dump can fetch at most 256.\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        sim_process sim(r.sim);
        in_temp_folder here;
        const outcome o = podctl_run(on(sim, r.args));
        EXPECT_EQ(o.status, r.status);
        // This message ends with the device path, which is known only once the simulator runs, so
        // it is put together here and not in the table.
        if (r.status == 3) {
            // The windows' words, without the system's where they would mislead.
            EXPECT_EQ(o.out, r.out + "The connection to the COM port was lost. The unit stopped answering or was unplugged (" +
                                 sim.path() + ").\n");
        } else {
            EXPECT_EQ(o.out, r.out);
        }
        // A dump that fails must leave no file behind, not even an empty one.
        EXPECT_TRUE(here.folder.names().empty());
    }
}

// A dump whose log could not be written in the working directory fetches nothing.
TEST(Podctl, ADumpChecksItsFolderBeforeFetching) {
    sim_process slave({"--records", "2"});
    const std::filesystem::path previous = std::filesystem::current_path();
    // in_temp_folder cannot serve here, since its folder is writable; so the directory is changed
    // and restored by hand.
    std::filesystem::current_path("/proc");  // no one may make a file here, root neither
    const outcome o = podctl_run(on(slave, {"dump-history", "--slave"}));
    // Restored before anything is checked, so that later tests start from the usual directory.
    std::filesystem::current_path(previous);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.starts_with("[error] Error: Can't write in /proc: ")) << o.out;
    EXPECT_TRUE(o.out.ends_with(". Nothing was fetched.\n")) << o.out;
    // Longer than the message with an empty reason, so the system's reason must be there; its
    // wording is left open.
    EXPECT_GT(o.out.size(), std::string("[error] Error: Can't write in /proc: . Nothing was fetched.\n").size());
    const std::string log = slave.stop();
    // Proves the order of steps: the unit was never asked for its history, because the folder was
    // tried first.
    EXPECT_EQ(log.find("dump_history"), std::string::npos) << log;
}

// A slave asked in the master's form: told so, and the bytes of the master's
// longer request that the slave kept are completed, so the next command is answered.
TEST(Podctl, ADumpOfASlaveWithoutSlaveHintsAndSpoilsNothing) {
    // Ten records give the history position 4 + 16 × 10 = 164, the number that tells a slave from
    // a master in the message below.
    sim_process slave({"--records", "10"});
    in_temp_folder here;
    const outcome dump = podctl_run(on(slave, {"dump-history"}));
    EXPECT_EQ(dump.status, 1);
    EXPECT_EQ(dump.out, "[warning] Failed: Dump history has failed. Wrong massage. The history position 164 is a "
                        "slave's (4 + 16 × 10 records), not a master's: this is a slave, whose history is dumped with "
                        "its own 3-byte requests.\n");
    // The protocol's words go to standard output; the advice naming podctl's own option goes to
    // standard error.
    EXPECT_EQ(dump.err, "podctl: for a slave, use dump-history --slave\n");
    EXPECT_TRUE(here.folder.names().empty());
    // Sent right after the failed dump: bytes left over in the unit would spoil this request, so
    // its success shows that the line is back in step.
    const outcome next = podctl_run(on(slave, {"config-slave", "1", "2"}));
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.out, "[info] Success: Slave configuration successful\n");
    // The advice is then followed, and the same unit gives its history.
    const outcome dumped = podctl_run(on(slave, {"dump-history", "--slave"}));
    EXPECT_EQ(dumped.status, 0);
}

TEST(Podctl, TheProgramItself) {
    // The binary wires the same run to the real standard streams and status,
    // and takes file names as the bytes they are, UTF-8 or not.
    temp_folder folder;
    const std::string good = write_log(folder, "good.txt", "1 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n");
    // The byte 0xff never occurs in valid UTF-8, so a conversion of the name on its way to the CSV
    // would show as a difference.
    const std::string bad_name = write_log(folder, "bad\xff.txt", "1 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n");
    // The full header is pinned here, so adding or moving a column must be done in this text too.
    const std::string header =
        "file,number,day,month,year,hour,minute,date time,event,type,slave,slave shown,pod,pod shown,lockout,"
        "light (lux),air temperature (C),air humidity (%),soil temperature (C),soil moisture,water (mL),data\r\n";
    struct row {
        std::string command;
        std::string out;
        int status;
    };
    const row rows[] = {
        {" --port /nonexistent/unit lockout-reset 2>/dev/null", "[error] Error: Can't open this COM port.\n", 3},
        {" log-to-csv '" + bad_name + "' 2>&1",
         header + bad_name + ",1,1,2,3,4,5,2003-02-01T04:05,lockout,0,,,,,1,,,,,,,\r\n", 0},
        {" log-to-csv '" + good + "' 2>&1 >/dev/full",
         "podctl: the CSV could not be written to standard output: No space left on device\n", 1},
    };
    // The commands pass through a shell, hence the quotes around the paths. In "2>&1 >/dev/full"
    // the order counts: standard error goes to the pipe first, and then standard output alone is
    // sent to the full device.
    for (const row& r : rows) {
        SCOPED_TRACE(r.command);
        std::FILE* p = ::popen((PODCTL_PATH + r.command).c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        // Reads to the end before closing, so that the program is not cut off while it still
        // writes.
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int status = ::pclose(p);
        EXPECT_EQ(out, r.out);
        // pclose returns a wait status, from which the exit code has to be taken out.
        EXPECT_EQ(WEXITSTATUS(status), r.status);
    }
}

#endif  // _WIN32
