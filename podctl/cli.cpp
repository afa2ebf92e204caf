/*
 * Turns a command line into one exit status. The whole line is checked before the port is touched,
 * and any mistake is thrown as a usage_failure that ends in a message and status 2. The command
 * table supplies the names, argument ranges and calls, so parsing and help follow its rows. Once
 * the port is open, message boxes are redirected to the output streams and the chosen command
 * runs; its kind decides whether success is read from the messages, the reply or the log.
 */
#include "cli.hpp"

#include <QCommandLineParser>
#include <QSerialPortInfo>
#include <optional>

#include "ardfunc/history_dump.hpp"
#include "command_table.hpp"
#include "input/whole_number.hpp"
#include "line_boxes.hpp"
#include "serial/qt_serial_port.hpp"

namespace podctl {

namespace {

// Thrown and caught within run. The message carries no "podctl: " prefix, since the handler adds
// it.
struct usage_failure {
    std::string message;
};

// Both bounds are inclusive. With 0 to 255, "300" for SEC gives "SEC must be between 0 and 255,
// got 300", while "abc" is reported as not a whole number. The out_of_range status is tested
// before the value, which is not relied on in that case.
long long whole_number(const std::string& name, const std::string& text, long long low, long long high) {
    const input::whole_number n = input::parse_whole_number(text);
    if (n.status == input::whole_number::kind::not_a_number) {
        throw usage_failure{name + ": \"" + text + "\" is not a whole number"};
    }
    if (n.status == input::whole_number::kind::out_of_range || n.value < low || n.value > high) {
        throw usage_failure{name + " must be between " + std::to_string(low) + " and " + std::to_string(high) +
                            ", got " + text};
    }
    return n.value;
}

std::string general_help() {
    std::string help =
        "usage: podctl --port DEVICE [--speed N] [--timeout MS] COMMAND [ARG...]\n"
        "       podctl --list-ports | --help | COMMAND --help\n\n"
        "Drives a plant-watering unit over a serial line. DEVICE is a path such as /dev/ttyUSB0\n"
        "or /dev/pts/4, or COM3 (/dev/ttyS2). Speed 9600 and a 1000 ms read time-out unless given.\n"
        "Each message the unit's answer gives is printed as [info|warning|error] TITLE: TEXT;\n"
        "a query prints the reply's bytes; a dump prints the log's name.\n"
        "Exit status: 0 success, 1 the unit refused or did not answer, 2 usage, 3 port failure.\n\n"
        "Commands:\n";
    for (const command& c : commands()) {
        std::string line = "  " + signature(c);
        // Starts the summaries at column 62 while keeping at least one space after a longer
        // signature. The 21 characters of "  recalib-tank-sensor" get 41 spaces.
        line.resize(std::max<std::size_t>(line.size() + 1, 62), ' ');
        help += line + c.summary + "\n";
    }
    return help;
}

void list_ports(std::ostream& out) {
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        std::string line = info.systemLocation().toStdString();
        if (!info.description().isEmpty()) line += "\t" + info.description().toStdString();
        // Both identifiers must be present for the USB field, and the manufacturer is shown only
        // with them. Each is padded to four hex digits, so 0x1a prints as 001a.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            line += "\tUSB " + QString::asprintf("%04x:%04x", info.vendorIdentifier(), info.productIdentifier()).toStdString();
            if (!info.manufacturer().isEmpty()) line += " " + info.manufacturer().toStdString();
        }
        out << line << "\n";
    }
}

}  // namespace

std::string com_name_of_port(const std::string& device) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. Case matters: COM3 stays as it is, while ttyUSB0 becomes COMttyUSB0.
    return device.rfind("COM", 0) == 0 ? device : "COM" + device;
}

int run(const QStringList& arguments, streams io) {
    QCommandLineParser parser;
    // Everything after the command name is left to the command, so --slave and a trailing --help
    // arrive as plain arguments. It also means that --port, --speed and --timeout must come before
    // the command.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption port_option("port", "device", "DEVICE");
    const QCommandLineOption speed_option("speed", "speed", "N", "9600");
    const QCommandLineOption timeout_option("timeout", "read time-out", "MS",
                                            QString::number(serial::read_timeout.count()));
    const QCommandLineOption list_option("list-ports", "list the serial ports present");
    const QCommandLineOption help_option(QStringList{"help", "h"}, "help");
    parser.addOptions({port_option, speed_option, timeout_option, list_option, help_option});
    parser.addPositionalArgument("command", "COMMAND [ARG...]");

    std::optional<command> chosen;
    std::vector<long long> values;
    bool slave_form = false;
    long long speed = 0, timeout_ms = 0;
    try {
        if (!parser.parse(arguments)) throw usage_failure{parser.errorText().toStdString()};
        // Help and the port list are answered first because neither needs a command or a port.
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
        const std::string name = rest.takeFirst().toStdString();
        const command* c = find_command(name);
        if (c == nullptr) throw usage_failure{"unknown command \"" + name + "\" (try podctl --help)"};
        // Has to precede the argument count, which would otherwise reject "set-time --help".
        if (rest.contains("--help") || rest.contains("-h")) {
            io.out << "usage: " << usage_line(*c) << "\n" << c->summary << "\n";
            return success;
        }
        // Accepted only directly after the dump command, and removed so that the count below does
        // not see it.
        if (c->kind == command_kind::dump && !rest.isEmpty() && rest.front() == "--slave") {
            slave_form = true;
            rest.removeFirst();
        }
        if (static_cast<std::size_t>(rest.size()) != c->arguments.size()) {
            // Cuts the seven characters of "podctl " from the usage line, because the handler puts
            // "podctl: " in front.
            throw usage_failure{usage_line(*c).substr(7) + ": " + std::to_string(c->arguments.size()) +
                                " argument(s) expected, " + std::to_string(rest.size()) + " given"};
        }
        for (std::size_t i = 0; i < c->arguments.size(); ++i) {
            // The table gives only the upper limit; the lower one is 0 for every command argument.
            values.push_back(whole_number(c->arguments[i].name, rest[static_cast<qsizetype>(i)].toStdString(), 0,
                                          c->arguments[i].high));
        }
        if (!parser.isSet(port_option)) throw usage_failure{"--port DEVICE is required"};
        // Speed stops at the largest signed 32-bit value and the time-out at one hour, 3,600,000
        // ms; zero is refused for both.
        speed = whole_number("--speed", parser.value(speed_option).toStdString(), 1, 2147483647);
        timeout_ms = whole_number("--timeout", parser.value(timeout_option).toStdString(), 1, 3600000);
        // Set last, so past the try block it is certain to hold a command: every other way out has
        // returned.
        chosen = *c;
    } catch (const usage_failure& f) {
        io.err << "podctl: " << f.message << "\n";
        return usage_error;
    }

    const std::string com_name = com_name_of_port(parser.value(port_option).toStdString());
    serial::open_outcome opened = serial::open_serial_port(com_name, speed, std::chrono::milliseconds(timeout_ms));
    if (!opened.port) {
        // The box-style line goes to standard output like the unit's own messages, and the
        // detailed reason goes to the error stream.
        io.out << "[error] Error: Can't open this COM port." << std::endl;
        io.err << "podctl: " << opened.reason << "\n";
        return port_failed;
    }

    // Must be in place before the command runs, as success of an acknowledged command is read from
    // it. Declared before the scoped installer, it is also destroyed after it.
    line_boxes boxes(io.out, io.err, io.err_is_terminal);
    ardfunc::scoped_message_boxes installed(boxes);
    try {
        switch (chosen->kind) {
            case command_kind::acknowledged:
                chosen->call(*opened.port, values);
                // The reply of such a command is empty by construction, so a success message is
                // the only sign that it worked.
                return boxes.success_shown() ? success : unit_failed;
            case command_kind::query: {
                const ardfunc::reply r = chosen->call(*opened.port, values);
                if (r) {
                    std::string line;
                    // Bytes are printed in decimal with single spaces, for example "1 0 255". An
                    // incomplete reply is printed too, but still ends with status 1.
                    for (ardfunc::byte b : *r) line += (line.empty() ? "" : " ") + std::to_string(b);
                    io.out << line << std::endl;
                }
                return ardfunc::is_complete(r) ? success : unit_failed;
            }
            case command_kind::dump: {
                const auto log = ardfunc::dump_history_into(*opened.port, slave_form, {});
                if (!log) return unit_failed;
                io.out << log->filename().string() << std::endl;
                return success;
            }
        }
    } catch (const ardfunc::serial_error& e) {
        // A port that fails in mid-command gives status 3, the same as one that would not open.
        io.out << "[error] Error: The connection to the COM port was lost. " << e.what() << std::endl;
        return port_failed;
    }
    // Reached only if the kind matches no case above.
    return unit_failed;
}

}  // namespace podctl
