// SPDX-License-Identifier: GPL-3.0-or-later
// Every fault of unit-sim against every operation, as the user sees it. The
// table is docs/fault-matrix.md; a change in any row fails this test.
// UPDATE_FAULT_MATRIX=1 writes the table anew.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ardfunc/commands.hpp"
#include "ardfunc/history_dump.hpp"
#include "ardfunc/report.hpp"
#include "serial/port.hpp"
#include "test_support/messages.hpp"
#include "test_support/temp_folder.hpp"
#include "test_support/sim_process.hpp"

using namespace test_support;

namespace {

// Both lists are appended after --fault in run_cell, so their first word is the fault and the
// words after it are further options, such as --delay 1500. The suffix :0 confines the fault to
// the request for record 0.
struct fault_row {
    const char* name;
    std::vector<std::string> every_request;  // unit-sim arguments
    std::vector<std::string> at_record_0;
};

struct operation {
    const char* name;
    bool at_record;  // strikes the first record rather than every request
};

// Builds one table cell from the boxes in the order they were shown, as "title: text" joined by
// arrows. Their details are left out. An empty list gives "no box", so that a cell is never blank.
std::string seen(const std::vector<box>& boxes) {
    std::string s;
    for (const box& b : boxes) s += (s.empty() ? "" : " → ") + b.title + ": " + b.text;
    return s.empty() ? "no box" : s;
}

// Starts a simulator and opens a port for this cell alone, so whatever a fault leaves behind
// cannot reach another cell. Failures become cell text instead of ending the run, so one bad cell
// still leaves a whole table to compare.
std::string run_cell(const std::vector<std::string>& sim_args, const operation& op) {
    // --fault must come last, because the row's words follow it directly: the pause row gives
    // --records 2 --fault pause --delay 1500.
    std::vector<std::string> args = {"--records", "2", "--fault"};
    args.insert(args.end(), sim_args.begin(), sim_args.end());
    test_support::sim_process sim(args);
    auto opened = serial::open_serial_port(sim.path(), 9600, std::chrono::milliseconds(200));
    if (!opened.port) return "port not opened: " + opened.reason;
    temp_folder folder;
    std::vector<box> shown;
    std::string result;
    try {
        const std::string name = op.name;
        if (name == "configuration") {
            shown = ardfunc::report(ardfunc::config_slave(*opened.port, 1, 4));
        } else if (name == "erase") {
            shown = ardfunc::report(ardfunc::clean_master_his(*opened.port));
        } else if (name == "query") {
            const ardfunc::reply_outcome r = ardfunc::read_param(*opened.port);
            shown = ardfunc::report(r);
            // The number of bytes is put in the cell because the boxes alone do not tell what
            // arrived.
            result = r.buf() ? "reply of " + std::to_string(r.bytes.size()) + " bytes" : "no reply";
        } else {
            // Both dump operations come here and make the same call; they differ only in the fault
            // arguments that matrix() picks for them.
            const ardfunc::dump_outcome got =
                ardfunc::dump_history_into(*opened.port, ardfunc::protocol::unit_form::slave, folder.path());
            shown = ardfunc::report(got);
            result = got.dumped() ? "log written" : "no log";
        }
    } catch (const ardfunc::serial_error&) {
        // The exception leaves before shown is assigned, so such a cell begins with "no box" and
        // the failure is told by this text.
        result = "serial failure: connection lost";
        if (op.at_record || std::string(op.name).starts_with("dump")) result += ", no log";
    }
    // A dump that reports success must leave exactly one file. Any other number is written into
    // the cell, which changes the row and fails the test.
    if (std::string(op.name).starts_with("dump") && result == "log written" && folder.names().size() != 1) {
        result += " (but " + std::to_string(folder.names().size()) + " files)";
    }
    // Configuration and erase leave result empty unless the connection is lost, so their cells
    // usually hold the boxes alone.
    return seen(shown) + (result.empty() ? "" : "; " + result);
}

// Runs the 11 faults against each of the 5 operations, 55 simulator runs in all, and returns the
// whole document, introduction included. A change to the wording below therefore needs the file
// regenerated too.
std::string matrix() {
    const std::vector<fault_row> faults = {
        {"silent", {"silent"}, {"silent:0"}},
        {"zero length", {"zero-length"}, {"zero-length:0"}},
        {"short", {"short"}, {"short:0"}},
        {"long", {"long"}, {"long:0"}},
        {"wrong end marker", {"wrong-end"}, {"wrong-end:0"}},
        // Delays far from the 200 ms time-out on both sides, so that a busy
        // machine cannot move a byte from one read into another.
        {"pause within a reply (1500 ms)", {"pause", "--delay", "1500"}, {"pause:0", "--delay", "1500"}},
        {"trailing garbage (0, 85)", {"trailing-garbage"}, {"trailing-garbage:0"}},
        {"hang-up", {"hang-up"}, {"hang-up:0"}},
        {"slow (1500 ms)", {"slow", "--delay", "1500"}, {"slow:0", "--delay", "1500"}},
        {"truncated", {"truncated"}, {"truncated:0"}},
        {"acknowledgement instead", {"ack-instead"}, {"ack-instead:0"}},
    };
    // The names are more than headings: run_cell chooses its call by them, and takes a name it
    // does not know for a dump.
    const std::vector<operation> operations = {
        {"configuration", false}, {"erase", false}, {"query", false}, {"dump position", false}, {"dump record", true}};

    std::ostringstream out;
    out << "# Fault matrix\n\n"
           "What the user sees when a unit misbehaves, operation by operation: the message boxes in\n"
           "order, then the outcome. Produced by `tests/end_to_end/fault_matrix_test.cpp` against `unit-sim`\n"
           "(a slave with 2 history records) through the Qt serial adapter with a 200 ms read\n"
           "time-out; that test fails when a row changes. Regenerate with\n"
           "`UPDATE_FAULT_MATRIX=1 ctest --test-dir build -R FaultMatrix`.\n\n"
           "Operations: configuration is `config_slave`, erase is `clean_master_his`, query is\n"
           "`read_param`, dump position strikes every request of a slave's dump (so its position\n"
           "request first), dump record strikes only the request for record 0. A serial failure is\n"
           "reported by the calling program: the window shows one \"Error\" box and returns to the\n"
           "connect screen, podctl prints an `[error]` line and exits with 3. Whatever a fault leaves\n"
           "in the line is discarded before the next request, so no fault carries over into the next\n"
           "operation; a reply ends at its first read that times out.\n";
    for (const operation& op : operations) {
        out << "\n## " << op.name << "\n\n| fault | what the user sees |\n|---|---|\n";
        for (const fault_row& f : faults) {
            out << "| " << f.name << " | " << run_cell(op.at_record ? f.at_record_0 : f.every_request, op) << " |\n";
        }
    }
    return out.str();
}

}  // namespace

TEST(FaultMatrix, MatchesTheDocumentedTable) {
    const std::string path = std::string(SOURCE_DIR) + "/docs/fault-matrix.md";
    const std::string produced = matrix();
    // Only the variable's presence counts, so UPDATE_FAULT_MATRIX=0 rewrites the file as well. The
    // test then ends as skipped, not passed, since nothing was compared.
    if (std::getenv("UPDATE_FAULT_MATRIX") != nullptr) {
        std::ofstream(path, std::ios::binary) << produced;
        GTEST_SKIP() << "wrote " << path;
    }
    EXPECT_EQ(read_file(path), produced) << "a row changed; if that is intended, regenerate " << path;
}
