// SPDX-License-Identifier: GPL-3.0-or-later
// podctl's run: arguments checked against the protocol table, one exchange,
// its outcome printed as lines and turned into the exit status.
#include "podctl/cli.hpp"

#include <QCommandLineParser>
#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/history_dump.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "ardfunc/history_log_store.hpp"
#include "ardfunc/path_text.hpp"
#include "ardfunc/repeated_records.hpp"
#include "ardfunc/reply_text.hpp"
#include "ardfunc/report.hpp"
#include "ardfunc/traced_port.hpp"
#include "podctl/command_table.hpp"
#include "podctl/watch.hpp"
#include "input/command_values.hpp"
#include "input/whole_number.hpp"
#include "serial/device_name.hpp"
#include "serial/open_failure.hpp"
#include "serial/port.hpp"

namespace podctl {

namespace {

using ardfunc::protocol::command_kind;

// Thrown for anything wrong in the arguments, by the helpers below and by run itself. The one
// handler, in run, prints the message after "podctl: " and returns usage_error, so a throw has to
// come before the port is opened.
struct usage_failure {
    std::string message;
};

// Shown by run when the first reply is missing and no --settle wait was in force.
const char* const settle_hint =
    "no answer right after the port opened: a board that restarts when its port opens needs time to start "
    "(try --settle 2000)";

// Options that take a value, as they may be written after the command by mistake.
const char* const valued_options[] = {"--port", "--speed", "--timeout", "--settle", "--dtr", "--rts"};

// Both bounds are allowed values. With low 1 and high 2147483647, "0" for --speed throws "--speed
// must be between 1 and 2147483647, got 0", while "fast" is refused as not a whole number.
long long whole_number(const std::string& name, const std::string& text, long long low, long long high) {
    const input::whole_number n = input::parse_whole_number(text);
    if (n.status == input::whole_number::kind::not_a_number) {
        throw usage_failure{name + ": \"" + text + "\" is not a whole number"};
    }
    // The status is tested before the value: a number the parser found out of range is refused
    // here without its value being compared with the bounds.
    if (n.status == input::whole_number::kind::out_of_range || n.value < low || n.value > high) {
        throw usage_failure{name + " must be between " + std::to_string(low) + " and " + std::to_string(high) +
                            ", got " + text};
    }
    return n.value;
}

// The match is exact and minds case, so "ON", "1" or an empty value is refused rather than taken
// as off.
bool on_or_off(const std::string& name, const QString& value) {
    if (value == "on") return true;
    if (value == "off") return false;
    throw usage_failure{name + " takes on or off, got \"" + value.toStdString() + "\""};
}

// The fixed text comes first, then one line for each command. The protocol commands are read from
// the table, so a new entry there shows up here without an edit.
std::string general_help() {
    std::string help =
        "Usage: podctl --port DEVICE [--speed N] [--timeout MS] [LINE OPTIONS] [--trace] COMMAND [ARG...]\n"
        "  or:  podctl --port DEVICE [--speed N] [--timeout MS] [LINE OPTIONS] watch [--interval SECONDS] [--slaves LIST] [--pods LIST]\n"
        "  or:  podctl log-to-csv [--once] LOG...\n"
        "  or:  podctl --list-ports | --help | --version | COMMAND --help\n\n"
        "Drives a plant-watering unit over a serial line. DEVICE is a path such as /dev/ttyUSB0\n"
        "or /dev/pts/4, or COM3 (/dev/ttyS2). Speed 9600 and a 1000 ms read time-out unless given.\n"
        "Options go before the command. Slaves, pods and IDs are counted from 1, as the windows show\n"
        "them (Slave 1 is the wire's 0), and a moisture level is one number (528); only --trace shows\n"
        "the wire's numbers. A value the windows would refuse is refused before the port is opened, in\n"
        "their words. (podctl is not released yet: until it is, its commands may still change.)\n"
        "Each message the unit's answer gives is printed as [info|warning|error] TITLE: TEXT; a\n"
        "query prints the reading or the parameters in words (--raw: the reply's bytes); a dump prints\n"
        "the log's name.\n"
        "COMMAND --help shows each value's range and meaning. --trace writes every request, reply,\n"
        "time-out and discarded stale byte to standard error, in decimal and hex with the time.\n\n"
        "Line options, for a board that restarts when the port opens and then ignores the line for a\n"
        "second or two: podctl opens the port for each command, so each gets \"no response\".\n"
        "  --settle MS    wait MS milliseconds after opening before the first request, 0 to 60000\n"
        "                 (default 0); 2000 rides out the usual boot loader\n"
        "  --dtr on|off   DTR while the port is open (default on); off keeps such a board from\n"
        "                 restarting on Windows (Linux raises DTR for a moment as it opens a port,\n"
        "                 so there use --settle)\n"
        "  --rts on|off   RTS while the port is open (default on)\n\n"
        "Exit status:\n"
        "  0  success\n"
        "  1  the unit refused or did not answer, or a dump's log cannot be written in the working\n"
        "     directory (log-to-csv: a log could not be read)\n"
        "     log-to-csv: also a log in which no line could be read, or a CSV that could not be written\n"
        "  2  usage error; nothing is opened (watch: an interval too short for the units a first\n"
        "     round found, told before any row is written)\n"
        "  3  the port cannot be opened or failed during the run\n\n"
        "Commands:\n";
    // Pads the usage to column 62 so that the summaries line up. A usage too long for that still
    // gets one space: the watch line is 58 characters with its indent and is filled to 62, while
    // one of 70 would become 71.
    const auto add = [&help](const std::string& usage, const std::string& summary) {
        std::string line = "  " + usage;
        line.resize(std::max<std::size_t>(line.size() + 1, 62), ' ');
        help += line + summary + "\n";
    };
    for (const command& c : commands()) add(signature(c), c.operation->summary);
    // watch and log-to-csv are not looked up in the table: run compares their names itself before
    // it calls find_command. Their help lines are therefore written by hand and must be kept in
    // step with that code.
    add("watch [--interval SECONDS] [--slaves LIST] [--pods LIST]", "sensor readings as CSV until interrupted");
    add("log-to-csv [--once] LOG...", "history logs as CSV on standard output (no port is opened)");
    return help;
}

// One port per line, its fields separated by tabs: the name, then the description and the USB
// identifiers where the system gives them. A port with neither is just its name.
void list_ports(std::ostream& out) {
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        // As --port takes it and Device Manager shows it: COM5, not \\.\COM5.
        std::string line = serial::port_display_name(info.systemLocation().toStdString());
        if (!info.description().isEmpty()) line.append("\t").append(info.description().toStdString());
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            // Four hex digits each, filled with zeros, so vendor 0x403 and product 0x6001 read
            // "0403:6001". The manufacturer follows in the same field, after a space.
            line += "\tUSB " + QString::asprintf("%04x:%04x", info.vendorIdentifier(), info.productIdentifier()).toStdString();
            if (!info.manufacturer().isEmpty()) line.append(" ").append(info.manufacturer().toStdString());
        }
        out << line << "\n";
    }
}

// Takes both spellings, "--port" with its value in the next word and "--port=X" in one. The "=" is
// part of the prefix compared, so a longer word such as "--ports" does not match.
bool is_valued_option(const QString& word) {
    for (const char* o : valued_options) {
        if (word == o || word.startsWith(QString(o) + "=")) return true;
    }
    return false;
}

// "podctl set-time 1 2 3 4 5 6 --port X": the line with its options moved
// before the command, or nothing when no option follows the command.
std::optional<std::string> options_moved_forward(const QStringList& before, const QString& name, QStringList rest) {
    QStringList moved;
    // i moves on only past a word that stays. takeAt closes the gap, so after an option is taken
    // the next word is already at i. From "1 --port X 2", i stays at 1 while "--port" and then "X"
    // are taken, which leaves "1 2".
    for (qsizetype i = 0; i < rest.size();) {
        if (is_valued_option(rest[i])) {
            moved << rest.takeAt(i);
            // An option without "=" takes the next word along as its value. The size check covers
            // an option that ends the line with no value after it.
            if (!moved.back().contains('=') && i < rest.size()) moved << rest.takeAt(i);
        } else if (rest[i] == "--list-ports" || rest[i] == "--trace") {
            moved << rest.takeAt(i);
        } else {
            ++i;
        }
    }
    if (moved.isEmpty()) return std::nullopt;
    // The options already before the command keep their place and the moved ones follow them, so
    // "--trace set-time 1 --port X" is offered as "podctl --trace --port X set-time 1".
    const QStringList line = QStringList{"podctl"} + before + moved + QStringList{name} + rest;
    return line.join(' ').toStdString();
}

// The rows of the log at `path` whose records are not an earlier log's (the
// rule of repeated records): each entry read is judged, so that lines are not
// written straight from their text. The entries that may still be an earlier
// log's wait until the rule has settled, at most as many as that log holds.
ardfunc::log_rows_written new_records_to_csv(ardfunc::history_csv_writer& csv, ardfunc::repeated_records& repeats,
                                             const std::filesystem::path& path, const std::ostream& out,
                                             ardfunc::log_repeats& verdict) {
    // rows counts every entry read, also those left out as repeats. The caller takes 0 rows to
    // mean that nothing in the log could be read, which a log made up of repeats must not look
    // like.
    ardfunc::log_rows_written written;
    csv.start_log(path);
    repeats.start_log();
    // Holds the log's entries from the first one on without a gap, so an index here is also the
    // entry's place in the log. counts_once is asked by that place.
    std::vector<ardfunc::history_entry> waiting;
    bool waited = false;
    // Writes the held entries the verdict does not give to an earlier log, in their order, and
    // sets waited so that this happens once per log.
    const auto write_waiting = [&](const ardfunc::log_repeats& v) {
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (!v.counts_once(i, waiting[i])) csv.write_row(waiting[i]);
        }
        waiting = {};
        waited = true;
    };
    ardfunc::log_file_reading reading = ardfunc::for_each_history_entry_in_file(path, [&](const ardfunc::history_entry& e) {
        ++written.rows;
        repeats.add(e);
        // The rule is asked after the entry has been added to it. The entry that settles it is not
        // held: the waiting ones are written first and then this one, which keeps the rows in the
        // log's order.
        if (!waited && !repeats.settled()) {
            waiting.push_back(e);
        } else {
            if (!waited) write_waiting(repeats.verdict());
            csv.write_row(e);
        }
        // Tells the reader whether the output can still take rows, so that a full disk or a closed
        // pipe need not be met again for each remaining entry.
        return static_cast<bool>(out);
    });
    // The caller gets the verdict on the whole log, not the one in force when the rule settled. A
    // log that ends before the rule settles still has its entries waiting, and they are judged by
    // this final verdict.
    verdict = repeats.end_log();
    if (!waited) write_waiting(verdict);
    written.read_error = std::move(reading.read_error);
    written.unreadable_lines = reading.unreadable_lines;
    return written;
}

// What --once left out of a log, and where it kept records alike in doubt,
// one line each on the error stream.
void tell_repeats(std::ostream& err, const std::vector<std::string>& names, std::size_t log, const ardfunc::log_repeats& v) {
    // Log numbers are places in names, for this log and for the earlier one a verdict points to.
    // That holds because logs_to_csv goes through names in order and calls start_log once for
    // each, even for a log that then cannot be read.
    const std::string& name = names[log];
    if (v.repeated != 0) {
        // For 1200 records of a.log held again by b.log, the line says that b.log repeats that
        // many records of a.log; a single one is told as "1 record", without the s.
        err << "podctl: " + name + " repeats " + ardfunc::grouped_by_thousands(v.repeated) + " record" + (v.repeated == 1 ? "" : "s") +
                   " of " + names[*v.earlier_log] + "\n";
    }
    if (v.kept_alike != 0) {
        err << "podctl: " + name + ": " + ardfunc::grouped_by_thousands(v.kept_alike) + " record" +
                   (v.kept_alike == 1 ? " alike one" : "s alike those") + " of " + names[*v.earlier_log] +
                   " kept all the same: their time stamps are no real moment\n";
    }
    if (v.begins_alike) {
        err << "podctl: " + name + " begins as " + names[*v.begins_alike] +
                   " does but does not hold it whole: the records of both kept\n";
    }
}

// Every readable entry of the logs as one CSV, for spreadsheets and scripts.
// A log that cannot be opened or read to its end, or has unreadable lines, is
// named on the error stream. The run fails when a log cannot be read, when one
// gave no entry and had unreadable lines, or when the CSV could not be written whole.
// Each log is written as it is read, in pieces, so memory does not grow with the logs.
// With `once`, a log's records that an earlier log of the list holds (a later
// dump of the same unit) get no row of their own again, and each such pair is named.
int logs_to_csv(const std::vector<std::string>& names, bool once, streams io) {
    ardfunc::history_csv_writer csv(io.out);
    ardfunc::repeated_records repeats;
    bool all_read = true;
    // The errno of the failure that spoiled the output, kept apart because later writes to the
    // error stream may change errno itself.
    int write_error = 0;
    for (std::size_t log = 0; log < names.size(); ++log) {
        const std::string& name = names[log];
        // The name's bytes as given; only Windows converts them, from UTF-8.
        const std::filesystem::path path = ardfunc::path_of_text(name);
        // Filled in by new_records_to_csv alone. Without --once it reaches tell_repeats as it was
        // made.
        ardfunc::log_repeats verdict;
        const ardfunc::log_rows_written file =
            once ? new_records_to_csv(csv, repeats, path, io.out, verdict) : csv.write_log_file(path);
        // Taken at once, before the messages below are written. The loop goes on to name this
        // log's own trouble and breaks only after that.
        if (!io.out) write_error = csv.write_error();
        // One write for each line: the error stream is unbuffered.
        if (!file.unreadable_lines.empty()) {
            io.err << "podctl: " + name + ": " + file.unreadable_lines.text() + "\n";
            // Unreadable lines alone do not fail the run: a log with 5 rows and 3 bad lines counts
            // as read, one with 0 rows and 3 bad lines does not.
            if (file.rows == 0) all_read = false;
        }
        // A log that could not be read to its end: its rows before the failure
        // are written, and the others are still read.
        if (!file.read_error.empty()) {
            io.err << "podctl: " + file.read_error + "\n";
            all_read = false;
        }
        if (!io.out) break;
        tell_repeats(io.err, names, log, verdict);
    }
    // Rows may still sit in the writer or in the stream's buffer, so a full disk can show up only
    // here. errno is cleared first, or an old value from an earlier call could be given as the
    // reason, and it is read before anything else is written.
    if (io.out) {
        errno = 0;
        csv.hand_over();
        io.out.flush();
        write_error = errno;
    }
    // An incomplete CSV decides the exit status even when every log was read.
    if (!io.out) {
        io.err << csv_not_written_text(write_error) << "\n";
        return unit_failed;
    }
    return all_read ? success : unit_failed;
}

// Each line is flushed as it is written, so it is out before a hint or an error goes to the error
// stream.
void print(std::ostream& out, const std::vector<ardfunc::message>& messages) {
    for (const ardfunc::message& m : messages) out << message_line(m) << std::endl;
}

}  // namespace

std::string csv_not_written_text(int error) {
    return "podctl: the CSV could not be written to standard output" +
           (error != 0 ? ": " + std::string(std::strerror(error)) : std::string());
}

// rfind with position 0 tests only the start of the name. The match minds case: "COM3" is mapped,
// while "com3" is taken as a device of that name.
std::string device_of_port(const std::string& port, serial::name_system system) {
    if (system == serial::name_system::windows) return serial::device_path(port, system);
    return port.rfind("COM", 0) == 0 ? serial::device_path(port, system) : port;
}

// Works in two stages. The first try block reads and checks the whole command line and serves what
// needs no port: the help texts, --list-ports and log-to-csv. It leaves either chosen with its
// values or watching set. After it the port is opened, and one exchange or a watch decides the
// exit status.
int run(const std::vector<std::string>& argument_bytes, streams io) {
    QStringList arguments;
    for (const std::string& a : argument_bytes) arguments << QString::fromStdString(a);
    QCommandLineParser parser;
    // From the command's name on, every word is left to the command. Without this the parser would
    // refuse --once, --slave, --raw or a watch's --interval as unknown, and take an argument such
    // as -1 for an option.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption port_option("port", "device", "DEVICE");
    const QCommandLineOption speed_option("speed", "speed", "N", "9600");
    const QCommandLineOption timeout_option("timeout", "read time-out", "MS",
                                            QString::number(serial::read_timeout.count()));
    const QCommandLineOption list_option("list-ports", "list the serial ports present");
    const QCommandLineOption help_option(QStringList{"help", "h"}, "help");
    const QCommandLineOption trace_option("trace", "every byte on the line to standard error");
    const QCommandLineOption settle_option("settle", "wait after opening", "MS", "0");
    const QCommandLineOption dtr_option("dtr", "DTR while open", "on|off", "on");
    const QCommandLineOption rts_option("rts", "RTS while open", "on|off", "on");
    parser.addOptions({port_option, speed_option, timeout_option, list_option, help_option, trace_option, settle_option,
                       dtr_option, rts_option});
    parser.addPositionalArgument("command", "COMMAND [ARG...]");

    // Past the first try block exactly one of chosen and watching is set. A watch leaves chosen
    // null, so chosen has to be tested before it is used outside the exchange at the end.
    const command* chosen = nullptr;
    std::vector<long long> values;
    ardfunc::protocol::unit_form form = ardfunc::protocol::unit_form::master;
    long long speed = 0, timeout_ms = 0;
    serial::line_options line;
    std::optional<watch_request> watching;
    bool raw = false;  // a query's reply as its bytes
    // Called only once a command's own words have passed. That way COMMAND --help works without
    // --port, and a mistake in the command is told before a missing device.
    const auto read_line_options = [&] {
        if (!parser.isSet(port_option)) throw usage_failure{"--port DEVICE is required"};
        speed = whole_number("--speed", parser.value(speed_option).toStdString(), 1, 2147483647);
        timeout_ms = whole_number("--timeout", parser.value(timeout_option).toStdString(), 1, 3600000);
        line.settle = std::chrono::milliseconds(
            whole_number("--settle", parser.value(settle_option).toStdString(), 0, serial::longest_settle.count()));
        line.dtr = on_or_off("--dtr", parser.value(dtr_option));
        line.rts = on_or_off("--rts", parser.value(rts_option));
    };
    try {
        if (!parser.parse(arguments)) throw usage_failure{parser.errorText().toStdString()};
        // Help and the port list are answered before a command is asked for, so they need neither
        // a command nor --port. Given both, --help wins.
        if (parser.isSet(help_option)) {
            io.out << general_help();
            return success;
        }
        if (parser.isSet(list_option)) {
            list_ports(io.out);
            return success;
        }
        QStringList rest = parser.positionalArguments();
        if (rest.isEmpty()) throw usage_failure{"no command given (try podctl --help)"};
        const QString name = rest.takeFirst();
        if (name == "log-to-csv") {
            // The command's words are the last ones given; their bytes are the logs' names.
            std::vector<std::string> names(argument_bytes.end() - rest.size(), argument_bytes.end());
            const auto end_of_options = std::find(names.begin(), names.end(), "--");
            // Only words before "--" can ask for help; a log that is really named "--help" can be
            // given after it.
            if (std::find_if(names.begin(), end_of_options,
                             [](const std::string& a) { return a == "--help" || a == "-h"; }) != end_of_options) {
                io.out << "Usage: podctl log-to-csv [--once] LOG...\n"
                          "Writes every record of the history logs as CSV to standard output, one row per record,\n"
                          "logs in the order given. No port is opened.\n"
                          "  --once  each record once: a unit's history only grows between erases, so a later dump of\n"
                          "          a unit holds its earlier dump whole, at the same places (entries 1 to n alike,\n"
                          "          in order). Such a log's records that an earlier log named holds get no second\n"
                          "          row, and standard error says \"LOG repeats N records of EARLIER\". Logs that\n"
                          "          share a record or a few by chance, or begin alike and part, are written whole\n"
                          "          (and said so), and so are records whose time stamp is no real moment (an unset\n"
                          "          clock's 0-0-0 0:00). Two units whose whole histories are alike cannot be told\n"
                          "          apart. Name the logs oldest first. Without --once every record of every log\n"
                          "          is written.\n"
                          "Slave and pod numbers are written as the log holds them (from 0), and in the \"shown\"\n"
                          "columns beside them as the windows show them (from 1).\n"
                          "A file name that begins with =, +, -, @, a tab or a carriage return gets a leading ' in\n"
                          "the CSV, so that spreadsheets show it as text instead of running it as a formula.\n";
                return success;
            }
            // Options before "--"; from it on, every word is a name.
            const auto options_end = std::remove(names.begin(), end_of_options, std::string("--once"));
            // Found before the erase, which makes both iterators invalid. For "--once a -- --once"
            // the first word is dropped and once is true; the last word stays as a log's name.
            const bool once = options_end != end_of_options;
            names.erase(options_end, end_of_options);
            // Drops the first "--" alone. A second one comes after the end of the options and is a
            // file name.
            if (const auto dashes = std::find(names.begin(), names.end(), "--"); dashes != names.end()) names.erase(dashes);
            if (names.empty()) throw usage_failure{"log-to-csv: name at least one history log"};
            return logs_to_csv(names, once, io);
        }
        if (name == "watch") {
            if (rest.contains("--help") || rest.contains("-h")) {
                io.out << watch_help;
                return success;
            }
            std::vector<std::string> words;
            for (const QString& word : rest) words.push_back(word.toStdString());
            watch_request request;
            try {
                request = parse_watch_arguments(words);
            } catch (const watch_usage_error& e) {
                throw usage_failure{e.message};
            }
            read_line_options();
            // With the units named, the interval can be checked against the line before the port
            // is opened. Only the throw matters here, so the result is dropped. Without units they
            // are known only after a first round, and the check has to wait until then.
            if (!request.units.empty()) {
                try {
                    watch_interval(request.interval, request.units, speed, std::chrono::milliseconds(timeout_ms));
                } catch (const watch_usage_error& e) {
                    throw usage_failure{e.message};
                }
            }
            watching = std::move(request);
        } else {
            chosen = find_command(name.toStdString());
            if (chosen == nullptr) {
                throw usage_failure{"unknown command \"" + name.toStdString() + "\" (try podctl --help)"};
            }
            // Asked before the arguments are counted, so that help can be had without giving them.
            if (rest.contains("--help") || rest.contains("-h")) {
                io.out << command_help(*chosen);
                return success;
            }
            // The options written before the command: everything but the program's name and the
            // positional words. "podctl --trace set-time 1 --port X" has 6 words, 4 of them
            // positional from set-time on, so mid(1, 1) gives "--trace".
            const QStringList before = arguments.mid(1, arguments.size() - 1 - parser.positionalArguments().size());
            // Comes before the count below, which would take "--port X" for two arguments too many
            // and hide the real mistake.
            if (const auto corrected = options_moved_forward(before, name, rest)) {
                throw usage_failure{"options go before the command: " + *corrected};
            }
            // Taken as an option only as the first word, and only for a command with a slave form.
            // Anywhere else it stays in rest and is counted as an argument.
            if (chosen->slave_form != nullptr && !rest.isEmpty() && rest.front() == "--slave") {
                form = ardfunc::protocol::unit_form::slave;
                rest.removeFirst();
            }
            // Has to come out before the arguments are counted. It may stand anywhere among a
            // query's words; for other kinds of command it stays and counts as an argument.
            if (chosen->operation->kind == command_kind::query) raw = rest.removeAll("--raw") > 0;
            const auto& fields = chosen->operation->fields;
            if (static_cast<std::size_t>(rest.size()) != fields.size()) {
                throw usage_failure{signature(*chosen) + ": " + std::to_string(fields.size()) + " argument(s) expected, " +
                                    std::to_string(rest.size()) + " given (try podctl " + chosen->name + " --help)"};
            }
            // Slaves and pods as the windows show them, each value by the rule
            // the windows refuse it by, and in their words.
            std::vector<std::string> texts;
            for (const QString& word : rest) texts.push_back(word.toStdString());
            // Two steps: check_command judges the numbers as typed, counted from 1, and
            // wire_values then turns them into the protocol's. Slave 1 as typed goes out as 0, so
            // the exchange must be given values and not checked.values.
            const input::checked_command checked = input::check_command(*chosen->operation, texts);
            if (!checked.refusal.empty()) throw usage_failure{chosen->name + ": " + checked.refusal};
            values = input::wire_values(*chosen->operation, checked.values);
            read_line_options();
        }
    } catch (const usage_failure& f) {
        io.err << "podctl: " << f.message << "\n";
        return usage_error;
    }

    // A dump's log goes into the working directory: checked before anything is
    // fetched, as the windows check their log folder.
    if (chosen != nullptr && chosen->operation->kind == command_kind::dump) {
        // The empty path stands for the working directory, the same one given to dump_history_into
        // below; the two must stay alike for this check to mean anything.
        if (const std::string why = ardfunc::why_not_writable({}); !why.empty()) {
            std::error_code error;
            // The overload with an error code does not throw when the directory cannot be found,
            // for instance because it was removed; the message then says ".".
            const std::filesystem::path here = std::filesystem::current_path(error);
            io.out << "[error] Error: " << ardfunc::cannot_write_in_text(error ? "." : ardfunc::path_text(here), why)
                   << ". Nothing was fetched." << std::endl;
            return unit_failed;
        }
    }

    const std::string device = device_of_port(parser.value(port_option).toStdString());
    serial::open_outcome opened = serial::open_serial_port(device, speed, std::chrono::milliseconds(timeout_ms), line);
    // Standard output gets the line in the same form as a unit's messages, and the system's reason
    // goes to the error stream.
    if (!opened.port) {
        io.out << "[error] Error: Can't open this COM port." << std::endl;
        io.err << "podctl: " << opened.reason << "\n";
        return port_failed;
    }

    // --trace: every byte on the line to standard error, from the port seam.
    std::optional<ardfunc::traced_port> traced;
    if (parser.isSet(trace_option)) {
        traced.emplace(*opened.port, [&io](const std::string& line) { io.err << line << std::endl; });
    }
    // Everything from here on must go through this reference. A call made on opened.port directly
    // would be missing from the trace.
    ardfunc::ser_com& port = traced ? static_cast<ardfunc::ser_com&>(*traced) : *opened.port;
    // Flushes the trace whichever return is taken below, also the one after a lost connection. It
    // is declared after traced, so it is destroyed first and the port it refers to is still there.
    struct flush_trace {
        std::optional<ardfunc::traced_port>& port;
        ~flush_trace() {
            if (port) port->flush();
        }
    } flush_at_end{traced};
    if (watching) {
        // Made for a watch alone. During any other command Ctrl+C keeps its usual effect and ends
        // the program.
        signal_waiting waiting;
        // The watch is given the port's name as typed, such as COM3, not the device path it was
        // opened under.
        return watch(port, parser.value(port_option).toStdString(), *watching, speed,
                     std::chrono::milliseconds(timeout_ms), io, waiting);
    }
    // podctl opens the port for each command: a unit silent at once may be a
    // board that restarts when its port opens.
    const auto hint_if_silent = [&io, &line](ardfunc::reply_status first_reply) {
        if (first_reply == ardfunc::reply_status::no_reply && line.settle.count() == 0) {
            io.err << "podctl: " << settle_hint << "\n";
        }
    };
    try {
        switch (chosen->operation->kind) {
            case command_kind::acknowledged: {
                const ardfunc::command_outcome outcome = ardfunc::acknowledged_command(port, *chosen->operation, values);
                print(io.out, ardfunc::report(outcome));
                hint_if_silent(outcome.reply.status);
                return outcome.acknowledged() ? success : unit_failed;
            }
            case command_kind::query: {
                const ardfunc::reply_outcome outcome = ardfunc::query(port, *chosen->operation, values);
                print(io.out, ardfunc::report(outcome));
                hint_if_silent(outcome.status);
                // Nothing came back, so there is nothing to show; the report just printed has told
                // why. A reply cut short goes on and is printed as far as it came, but still ends
                // in unit_failed.
                if (outcome.bytes.empty()) return unit_failed;
                if (raw) {
                    std::string line;
                    // Decimal numbers with one space between them: the bytes 1, 16 and 255 print
                    // as "1 16 255".
                    for (ardfunc::byte b : outcome.bytes) line += (line.empty() ? "" : " ") + std::to_string(b);
                    io.out << line << std::endl;
                    return ardfunc::is_complete(outcome.buf()) ? success : unit_failed;
                }
                // In the master panel's words: a reading decoded, the parameters named.
                if (const auto unit = ardfunc::unit_asked(ardfunc::protocol::build_frame(*chosen->operation, values))) {
                    io.out << ardfunc::sensor_reply_text(*unit, outcome.buf()) << std::endl;
                    return ardfunc::reading_of(*unit, outcome.buf()) ? success : unit_failed;
                }
                io.out << ardfunc::parameters_reply_text(outcome.buf()) << std::endl;
                return ardfunc::is_complete(outcome.buf()) ? success : unit_failed;
            }
            case command_kind::dump: {
                // The carriage return writes each count over the last one, and the line is ended
                // once fetched reaches total. That suits a terminal alone, so when the error
                // stream is anything else the dump gets an empty callback.
                const auto progress = [&io](int fetched, int total) {
                    io.err << "\rrecord " << fetched << " of " << total << (fetched >= total ? "\n" : "") << std::flush;
                };
                const ardfunc::dump_outcome outcome =
                    ardfunc::dump_history_into(port, form, {}, io.err_is_terminal ? progress : ardfunc::dump_progress{});
                print(io.out, ardfunc::report(outcome));
                // The hint is about a unit silent from the start, so it is not given when a dump
                // got as far as a position and broke off later.
                if (outcome.position < 0) hint_if_silent(outcome.last_reply.status);
                // The position fits a slave's history while the master's form was asked for, so
                // the user is told which option to add.
                if (ardfunc::wrong_position_of(form, outcome.position) == ardfunc::wrong_position::slave_asked_as_master) {
                    io.err << "podctl: for a slave, use dump-history --slave\n";
                }
                if (!outcome.dumped()) return unit_failed;
                io.out << ardfunc::path_text(outcome.log.filename()) << std::endl;
                return success;
            }
        }
    } catch (const ardfunc::serial_error& e) {
        // The windows' box on one line: its text, then its detail.
        std::string detail = serial::connection_lost_detail(device, e.what());
        std::replace(detail.begin(), detail.end(), '\n', ' ');
        io.out << "[error] Error: The connection to the COM port was lost. " << detail << std::endl;
        return port_failed;
    }
    // Each case above returns, so this is reached only by a kind the switch does not name.
    return unit_failed;
}

}  // namespace podctl
