// unit-sim: a slave unit, or the master with --master, on a pseudo-terminal.
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "input/whole_number.hpp"
#include "program_info/version.hpp"
#include "pty_server.hpp"

namespace {

// Set by the signal handler and read by serve through a reference; volatile makes each read there
// go to memory.
volatile int stop_requested = 0;
void request_stop(int) { stop_requested = 1; }

int usage(std::ostream& out, int status) {
    out << "Usage: unit-sim [--master] [--records N] [--seed S] [--fault MODE[:K]]... [--delay MS] [--link PATH]\n"
           "Plays a slave unit (or the master) on a pseudo-terminal. The first line of output is\n"
           "the device a client opens; then every request and reply is logged.\n"
           "  --records N   history records held, 0 to 4093 (default 5)\n"
           "  --seed S      seed of the generated history (default 1)\n"
           "  --fault M[:K] misbehave: " << unit_sim::fault_modes_help() << "\n"
           "                only at the request for record K when given, else at every request\n"
           "  --delay MS    of the slow and pause faults (default 1500)\n"
           "  --link PATH   also make PATH a link to the device, removed on exit; replaces only\n"
           "                an earlier link to a pseudo-terminal, any other file there is refused\n"
           "  --help        print this help and exit\n"
           "  --version     print the version and exit\n";
    return status;
}

// Leaves out untouched on failure. In main a false here drops through to the bad-argument branch,
// so "--records 4094" is refused, not clamped.
bool number_in(const char* text, long long low, long long high, long long& out) {
    const auto n = input::parse_whole_number(text);
    if (n.status != input::whole_number::kind::number || n.value < low || n.value > high) return false;
    out = n.value;
    return true;
}

// What an earlier run left: a link to a /dev/pts/N device, which may be gone.
bool is_link_to_a_pty(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status does not follow the link, so one whose device is gone still counts.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return false;
    const std::string target = std::filesystem::read_symlink(path, ec).string();
    const std::string folder = "/dev/pts/";
    // The size test turns away the bare folder, whose empty rest would pass the digit test:
    // "/dev/pts/7" is accepted, "/dev/pts/ptmx" is not.
    return !ec && target.size() > folder.size() && target.starts_with(folder) &&
           target.find_first_not_of("0123456789", folder.size()) == std::string::npos;
}

bool nothing_at(const std::filesystem::path& path) {
    std::error_code ec;
    // A dangling link counts as something, since it is not followed. A lookup that fails for
    // another reason, such as no permission, does not give not_found either, so main refuses the
    // path.
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

}  // namespace

int main(int argc, char** argv) {
    if (program_info::answered_version(argc, argv, "unit-sim")) return 0;
    unit_sim::unit_options options;
    std::string link;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Tested before argv[i + 1] in each condition below; an option that comes last without its
        // value ends as a bad argument.
        const bool has_value = i + 1 < argc;
        long long n = 0;
        if (arg == "--help" || arg == "-h") return usage(std::cout, 0);
        if (arg == "--master") {
            options.master = true;
        } else if (arg == "--records" && has_value && number_in(argv[i + 1], 0, 4093, n)) {
            options.records = static_cast<int>(n);
            ++i;
        } else if (arg == "--seed" && has_value && number_in(argv[i + 1], 0, 4294967295LL, n)) {
            options.seed = static_cast<std::uint32_t>(n);
            ++i;
        } else if (arg == "--fault" && has_value && unit_sim::parse_fault(argv[i + 1])) {
            // Appends, so repeated --fault options add up, while for the other options with a
            // value the last one wins.
            options.faults.push_back(*unit_sim::parse_fault(argv[++i]));
        } else if (arg == "--delay" && has_value && number_in(argv[i + 1], 0, 600000, n)) {
            options.delay_ms = static_cast<int>(n);
            ++i;
        } else if (arg == "--link" && has_value) {
            link = argv[++i];
        } else {
            std::cerr << "unit-sim: bad argument: " << arg << (has_value ? std::string(" ") + argv[i + 1] : "") << "\n";
            return usage(std::cerr, 2);
        }
    }

    // Decided before the pseudo-terminal is made and before any link is touched.
    if (!link.empty() && !nothing_at(link) && !is_link_to_a_pty(link)) {
        std::cerr << "unit-sim: --link " << link
                  << ": something other than a link to a pseudo-terminal is there; nothing was changed\n";
        return 2;
    }

    struct sigaction sa{};
    sa.sa_handler = request_stop;  // no SA_RESTART: poll and sleep return at once
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // SIGHUP too: by default it would end the process before the link is removed below.
    sigaction(SIGHUP, &sa, nullptr);

    try {
        unit_sim::pty_server server;
        if (!link.empty()) {
            // create_symlink throws if the name exists, so the old link goes first. Should another
            // file have appeared there since the check above, that throw ends the run with status
            // 1.
            if (is_link_to_a_pty(link)) std::filesystem::remove(link);
            std::filesystem::create_symlink(server.client_path(), link);
        }
        // endl flushes, so a program reading this through a pipe has the path before serve starts;
        // the link exists by then.
        std::cout << server.client_path() << std::endl;
        unit_sim::simulated_unit unit(options);
        std::cout << (options.master ? "master" : "slave") << " with " << unit.records().size()
                  << " history records" << std::endl;
        server.serve(unit, stop_requested);
        // Only while it is still ours: another run may have taken the name.
        std::error_code ec;
        // On failure read_symlink gives an empty path, which does not match, so a link already
        // gone is left alone.
        if (!link.empty() && std::filesystem::read_symlink(link, ec) == server.client_path()) {
            std::filesystem::remove(link, ec);
        }
    } catch (const std::exception& e) {
        std::cerr << "unit-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
