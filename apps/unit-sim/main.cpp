// SPDX-License-Identifier: GPL-3.0-or-later
// unit-sim: a slave unit, or the master with --master, on a pseudo-terminal.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "ardfunc/protocol.hpp"
#include "input/whole_number.hpp"
#include "program_info/version.hpp"
#include "unit_sim/pty_server.hpp"
#include "unit_sim/simulated_unit.hpp"

namespace {

// Turns the command line into unit options, claims the optional link name, then runs one simulated
// unit on a new pseudo-terminal until a signal or a hang-up ends it. Control runs straight down
// main: parse, check the link, install the signal handlers, create the server and the link, print
// the device path, serve, remove the link. The signal handler and the serving loop share a single
// flag. A refused command line or link exits with 2, an exception after that with 1.
volatile int stop_requested = 0;
// Only sets the flag, because little else may be done inside a signal handler. serve is given the
// flag by reference and tests it between and during its waits.
void request_stop(int) { stop_requested = 1; }

// The most records a unit can hold: its history position, which ends the
// last record, travels in 16 bits.
constexpr long long most_records =
    (ardfunc::protocol::max_position - ardfunc::protocol::master_first_record) / ardfunc::protocol::record_size;

// Hands `status` back so that a caller can print and return in one statement. The protocol limits
// in the text come from the constants, but 600000 and the defaults are typed in here and must be
// kept in step with main's number_in calls and with unit_options.
int usage(std::ostream& out, int status) {
    out << "Usage: unit-sim [--master] [--records N] [--position P] [--seed S] [--fault MODE[:K]]... [--delay MS]\n"
           "                [--baud N] [--deaf-after-open MS] [--link PATH]\n"
           "Plays a slave unit on a pseudo-terminal, or the master unit with --master. The first line\n"
           "of output is the device a client opens; then every request and reply is logged.\n"
           "  --master      play the master: every request is a 7-byte frame and the history starts\n"
           "                at position " << ardfunc::protocol::master_first_record
        << "; without it a slave, which takes its own configuration and history\n"
           "                requests as 3-byte frames and whose history starts at position "
        << ardfunc::protocol::slave_first_record << "\n"
           "  --records N   history records held, 0 to " << most_records << " (default 5); a dump fetches at most "
        << ardfunc::protocol::max_records << "\n"
           "  --position P  answer history position P, 0 to " << ardfunc::protocol::max_position
        << ", whatever the records held (0, or any\n"
           "                below the first record, is how some units tell an erased history)\n"
           "  --seed S      seed of the generated history, 0 to 4294967295 (default 1)\n"
           "  --fault M[:K] misbehave in mode M; with :K only at the request for history record K,\n"
           "                else at every request (a hang-up then comes with the first). Modes:\n"
        << unit_sim::fault_modes_help()
        << "  --delay MS    of the slow and pause faults, 0 to 600000 (default 1500)\n"
           "  --baud N      pace replies as a line of N baud would: each reply starts once the request\n"
           "                could have arrived and sends one byte every 10/N s (default: unpaced)\n"
           "  --deaf-after-open MS\n"
           "                ignore whatever arrives for MS milliseconds, 1 to 600000, after a client\n"
           "                opens the device, as a board that restarts when the port opens (its\n"
           "                boot loader running) does; a client's open is seen within a few ms\n"
           "  --link PATH   also make PATH a link to the device, removed on exit; replaces only\n"
           "                an earlier link to a pseudo-terminal that is gone; a link to one\n"
           "                still in use, or any other file there, is refused\n"
           "  --help        print this help and exit\n"
           "  --version     print the version and exit\n"
           "Requests by code, and what the unit answers; a slave reads its own configuration and\n"
           "history requests (3 bytes) as 3-byte frames, every other request as a 7-byte one. Sensor\n"
           "readings follow the simulated day. A --fault then changes that answer as its mode says.\n"
        << unit_sim::commands_help();
    return status;
}

// Carries a complaint about the command line to the one handler in main that prints it. It does
// not derive from std::exception, so the later catch would not take it: throw it only from within
// the parsing block.
struct refusal {
    std::string why;
};

// Both bounds are inclusive. Every result lies within them, which is what lets main narrow it to
// int or uint32_t without losing anything.
long long number_in(const std::string& option, const char* text, long long low, long long high) {
    const auto n = input::parse_whole_number(text);
    if (n.status == input::whole_number::kind::not_a_number) {
        throw refusal{option + " takes a whole number, got \"" + std::string(text) + "\""};
    }
    // The status is tested before the value: any status left here other than `number` gets the
    // range message without n.value being looked at.
    if (n.status != input::whole_number::kind::number || n.value < low || n.value > high) {
        throw refusal{option + " must be between " + std::to_string(low) + " and " + std::to_string(high) + ", got " +
                      text};
    }
    return n.value;
}

// What an earlier run left: a link to a /dev/pts/N device, which may be gone.
bool is_link_to_a_pty(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose device has gone still counts.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return false;
    const std::string target = std::filesystem::read_symlink(path, ec).string();
    const std::string folder = "/dev/pts/";
    // Judges the target by its text alone: "/dev/pts/12" passes, while "/dev/pts/" (no digits) and
    // "/dev/pts/ptmx" do not. A failed read_symlink leaves `ec` set and gives false.
    return !ec && target.size() > folder.size() && target.starts_with(folder) &&
           target.find_first_not_of("0123456789", folder.size()) == std::string::npos;
}

bool nothing_at(const std::filesystem::path& path) {
    std::error_code ec;
    // Does not follow links, so a dangling link counts as something. A path that cannot be
    // examined does not yield not_found either, and main then refuses it rather than writing
    // there.
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the loop, which knows no --version and would refuse it as an unknown
    // argument.
    if (program_info::answered_version(argc, argv, "unit-sim")) return 0;
    unit_sim::unit_options options;
    std::string link;
    int baud = 0;
    std::chrono::milliseconds deaf_after_open{0};
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Takes effect as soon as it is reached: a bad argument further left is reported
            // instead, and one further right is not looked at.
            if (arg == "--help" || arg == "-h") return usage(std::cout, 0);
            if (arg == "--master") {
                options.master = true;
                continue;
            }
            // Every name listed here needs its own branch below. One without a branch would fall
            // through to the last else, and its value would be taken as the link path.
            const bool takes_value = arg == "--records" || arg == "--position" || arg == "--seed" || arg == "--fault" ||
                                     arg == "--delay" || arg == "--baud" || arg == "--deaf-after-open" || arg == "--link";
            if (!takes_value) throw refusal{"unknown argument \"" + arg + "\""};
            if (i + 1 >= argc) throw refusal{arg + " needs a value"};
            // The next argument is consumed whatever it looks like, so "--link --master" asks for
            // a link named "--master".
            const char* value = argv[++i];
            if (arg == "--records") {
                options.records = static_cast<int>(number_in(arg, value, 0, most_records));
            } else if (arg == "--position") {
                options.position = static_cast<int>(number_in(arg, value, 0, ardfunc::protocol::max_position));
            } else if (arg == "--seed") {
                options.seed = static_cast<std::uint32_t>(number_in(arg, value, 0, 4294967295LL));
            } else if (arg == "--fault") {
                const auto f = unit_sim::parse_fault(value);
                if (!f) {
                    throw refusal{"--fault: \"" + std::string(value) + "\" is not MODE or MODE:K with K from 0 to 1000000; modes: " +
                                  unit_sim::fault_mode_names()};
                }
                // Repeated --fault options add up, in the order given; for the other options with
                // a value, the last one wins.
                options.faults.push_back(*f);
            } else if (arg == "--delay") {
                options.delay_ms = static_cast<int>(number_in(arg, value, 0, 600000));
            } else if (arg == "--baud") {
                // The lower bound is 1 because 0 is how serve is told not to pace at all; the same
                // goes for the deaf time below.
                baud = static_cast<int>(number_in(arg, value, 1, 4000000));
            } else if (arg == "--deaf-after-open") {
                deaf_after_open = std::chrono::milliseconds(number_in(arg, value, 1, 600000));
            } else {
                link = value;
            }
        }
    } catch (const refusal& r) {
        std::cerr << "unit-sim: " << r.why << " (try unit-sim --help)\n";
        return 2;
    }

    // Both link checks come before the server is created. Its new device may get the very number
    // that a stale link names, and that link would then seem to be in use.
    if (!link.empty() && !nothing_at(link) && !is_link_to_a_pty(link)) {
        std::cerr << "unit-sim: --link " << link
                  << ": something other than a link to a pseudo-terminal is there; nothing was changed\n";
        return 2;
    }
    // A pty that still exists is held by a running unit (or has been reused by
    // another program): taking its name would cut the first unit's clients off.
    if (!link.empty() && is_link_to_a_pty(link) && std::filesystem::exists(link)) {
        std::error_code ec;
        std::cerr << "unit-sim: --link " << link << ": " << std::filesystem::read_symlink(link, ec).string()
                  << " is still in use, by another unit-sim or another program; nothing was changed\n";
        return 2;
    }

    // Installed before the link is made: under the default action a signal would end the process
    // without reaching the removal at the end. A signal that arrives before serve starts is not
    // lost, as the flag is then already set when its loop first tests it.
    struct sigaction sa{};
    sa.sa_handler = request_stop;  // no SA_RESTART: poll and sleep return at once
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);

    try {
        unit_sim::pty_server server;
        if (!link.empty()) {
            // create_symlink fails on an existing name, so the stale link goes first. remove
            // deletes the link, not what it points to.
            if (is_link_to_a_pty(link)) std::filesystem::remove(link);
            std::filesystem::create_symlink(server.client_path(), link);
        }
        // Printed once the link exists, so a client that waits for this line can open either name.
        // endl flushes it, which a reader on a pipe needs before serve starts waiting.
        std::cout << server.client_path() << std::endl;
        unit_sim::simulated_unit unit(options);
        std::cout << (options.master ? "master" : "slave") << " with " << unit.records().size()
                  << " history records" << std::endl;
        server.serve(unit, stop_requested, baud, deaf_after_open);
        // Only while it is still ours: another run may have taken the name.
        std::error_code ec;
        // If the link cannot be read, read_symlink returns an empty path, which does not match,
        // and the name is left alone.
        if (!link.empty() && std::filesystem::read_symlink(link, ec) == server.client_path()) {
            std::filesystem::remove(link, ec);
        }
    } catch (const std::exception& e) {
        // Failures to create the pseudo-terminal or the link end up here.
        std::cerr << "unit-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
