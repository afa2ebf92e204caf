// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "ardfunc/commands.hpp"
#include "ardfunc/history_dump.hpp"
#include "ardfunc/report.hpp"
#include "serial/port.hpp"
#include "test_support/sim_process.hpp"
#include "unit_sim/simulated_records.hpp"
#include "test_support/messages.hpp"
#include "test_support/temp_folder.hpp"

using namespace test_support;
using test_support::sim_process;
using ardfunc::protocol::unit_form;

namespace {

// Where a fault's silence or delay is what is tested, replies are awaited
// this long; elsewhere as long as a loaded machine may take to answer.
constexpr std::chrono::milliseconds timeout{200};
constexpr std::chrono::milliseconds patient{10000};

// Throws with the reason when the port cannot be opened, so a test fails there instead of using a
// null port. The tests declare the simulator before the port; locals are destroyed in reverse
// order, so the port closes while the simulator still exists.
std::unique_ptr<serial::port> open(const sim_process& sim, std::chrono::milliseconds read_timeout = patient) {
    auto opened = serial::open_serial_port(sim.path(), 9600, read_timeout);
    if (!opened.port) throw std::runtime_error(opened.reason);
    return std::move(opened.port);
}

// Makes the log a dump should produce from the simulator's own record generator. The count and
// seed must equal the --records and --seed given to the simulator, or the comparison means
// nothing.
std::string expected_log(int records, std::uint32_t seed) {
    std::ostringstream out(std::ios::binary);
    ardfunc::wirte_history_file(out, unit_sim::simulated_records(records, seed));
    return out.str();
}

// The box of a successful dump without details; tests that expect an explanation copy it and fill
// in the details.
const box dumped = info("Success", "History log dumped.");

}  // namespace

TEST(EndToEnd, ConfigurationIsAcknowledgedAndLogged) {
    sim_process sim({});
    auto port = open(sim);
    EXPECT_EQ(ardfunc::report(ardfunc::config_slave(*port, 1, 4)),
              std::vector<box>{info("Success", "Slave configuration successful")});
    // The acknowledgement alone would not show that the arguments arrived in the right order, so
    // the simulator's log is checked for the slave and pod numbers too.
    EXPECT_NE(sim.stop().find("config_slave slave_id=1 no_pods=4 -> ack\n"), std::string::npos);
}

TEST(EndToEnd, DumpsMatchTheSimulatorsRecordsByteForByte) {
    struct row { int records; bool master; };
    for (const row r : {row{0, false}, row{1, false}, row{256, false}, row{3, true}}) {
        SCOPED_TRACE(std::to_string(r.records) + (r.master ? " master" : " slave"));
        std::vector<std::string> args = {"--records", std::to_string(r.records), "--seed", "11"};
        if (r.master) args.push_back("--master");
        sim_process sim(args);
        auto port = open(sim);
        temp_folder folder;
        const unit_form form = r.master ? unit_form::master : unit_form::slave;
        const ardfunc::dump_outcome got = ardfunc::dump_history_into(*port, form, folder.path());
        // An assertion that ends the test, because the log's path is read on the next line.
        ASSERT_TRUE(got.dumped());
        EXPECT_EQ(read_file(got.log), expected_log(r.records, 11));
        box told = dumped;
        // The only row without records is a slave, whose first record begins at position 4. A
        // position of exactly 4 therefore means an empty history, and the user is told why the log
        // is empty.
        if (r.records == 0) told.details = "The unit's history position is 4: it holds no records, so the log is empty.";
        EXPECT_EQ(ardfunc::report(got), std::vector<box>{told});
    }
}

// Some units answer position 0 once their history is erased: below the first
// record, a count of zero or less, so an empty log.
TEST(EndToEnd, APositionBelowTheFirstRecordDumpsAnEmptyLogAndNamesThePosition) {
    struct row {
        bool master;
        const char* position;
        const char* details;
    };
    // One position below the first record for each form: 0 against the master's 44, and 2 against
    // the slave's 4. The wording differs from that for a position exactly at the first record,
    // which has no "below" clause.
    const row rows[] = {
        {true, "0",
         "The unit's history position is 0, below 44, where its first record begins: it holds no records, so the log is "
         "empty."},
        {false, "2",
         "The unit's history position is 2, below 4, where its first record begins: it holds no records, so the log is "
         "empty."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.position);
        // Three records are asked for on purpose: the log must come out empty because of the
        // position the unit reports, not for want of records.
        std::vector<std::string> args = {"--records", "3", "--position", r.position};
        if (r.master) args.push_back("--master");
        sim_process sim(args);
        auto port = open(sim);
        temp_folder folder;
        const ardfunc::dump_outcome got =
            ardfunc::dump_history_into(*port, r.master ? unit_form::master : unit_form::slave, folder.path());
        ASSERT_TRUE(got.dumped());
        EXPECT_EQ(read_file(got.log), "");
        box told = dumped;
        told.details = r.details;
        EXPECT_EQ(ardfunc::report(got), std::vector<box>{told});
        // The same box flattened to one line must keep the details, placed after the text.
        EXPECT_EQ(ardfunc::message_line(ardfunc::report(got).back()),
                  std::string("[info] Success: History log dumped. ") + r.details);
    }
}

TEST(EndToEnd, EraseThenDumpGivesAnEmptyLog) {
    sim_process sim({"--records", "9"});
    auto port = open(sim);
    temp_folder folder;
    // The unit starts with 9 records, so the empty log below shows that the erase took effect and
    // that the dump, on the same open port, asked for the position anew.
    EXPECT_TRUE(ardfunc::clean_master_his(*port).acknowledged());
    const ardfunc::dump_outcome got = ardfunc::dump_history_into(*port, unit_form::slave, folder.path());
    ASSERT_TRUE(got.dumped());
    EXPECT_EQ(read_file(got.log), "");
    // The records held in the outcome must agree with the file, not just the file itself.
    EXPECT_EQ(got.records.size(), 0u);
}

TEST(EndToEnd, QueriesReturnTheUnitsPayload) {
    sim_process sim({"--master"});
    auto port = open(sim);
    // The braced list is evaluated from left to right, so all three queries have been sent and
    // answered before the first reply is checked.
    for (const ardfunc::reply_outcome& reply : {ardfunc::slave_sensors(*port, 2), ardfunc::pod_sensors(*port, 3),
                                                ardfunc::read_param(*port)}) {
        EXPECT_TRUE(ardfunc::is_complete(reply.buf()));
        // A complete reply to a query yields no box; the caller shows the payload itself.
        EXPECT_TRUE(ardfunc::report(reply).empty());
    }
}

TEST(EndToEnd, FaultsSeenByTheUserAndNoLogWhereTheDumpFails) {
    const box no_response = warning("Failed", "Dump history has failed. No response.");
    const box wrong = warning("Failed", "Dump history has failed. Wrong massage.");
    struct row { const char* fault; std::vector<box> boxes; bool log; };
    // Boxes are listed in the order shown: a warning about the reply, where there is one, then the
    // outcome of the dump. A number after the colon names the record struck, counted from 0. With
    // 3 records, wrong-end:2 spoils the last one after two good ones, and still no log may remain.
    const std::vector<row> rows = {
        {"silent", {warning("Warring", "no response"), no_response}, false},
        {"slow --delay 1500", {warning("Warring", "no response"), no_response}, false},
        {"zero-length", {warning("Warring", "zero length massage"), no_response}, false},
        {"wrong-end", {warning("Warring", "Corrupt massage from master 4."), wrong}, false},
        {"short", {wrong}, false},
        {"long", {wrong}, false},
        {"truncated", {warning("Warring", "Corrupt massage from master 2."), wrong}, false},
        {"pause --delay 1500", {warning("Warring", "Corrupt massage from master 2."), wrong}, false},
        // Stray bytes after a reply are dropped before the next request.
        {"trailing-garbage", {dumped}, true},
        {"trailing-garbage:0", {dumped}, true},
        {"trailing-garbage:2", {dumped}, true},  // after the last reply: left for the next command
        {"ack-instead:1", {wrong}, false},
        {"wrong-end:2", {warning("Warring", "Corrupt massage from master 18."), wrong}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fault);
        std::vector<std::string> args = {"--records", "3", "--fault"};
        std::istringstream words(r.fault);
        // Splits the row's text at spaces, so that "slow --delay 1500" becomes three separate
        // arguments.
        for (std::string w; words >> w;) args.push_back(w);
        sim_process sim(args);
        // The short time-out is needed here: a delay of 1500 ms must outlast it to count as
        // silence, which it would not with the patient one.
        auto port = open(sim, timeout);
        temp_folder folder;
        const ardfunc::dump_outcome got = ardfunc::dump_history_into(*port, unit_form::slave, folder.path());
        EXPECT_EQ(ardfunc::report(got), r.boxes);
        EXPECT_EQ(got.dumped(), r.log);
        // Looks at the folder itself, so that a partial file left by a failed dump, or a second
        // file beside a good log, is noticed.
        EXPECT_EQ(folder.names().size(), r.log ? 1u : 0u);
    }
}

TEST(EndToEnd, AHangUpEndsTheDumpAsASerialFailureWithoutALog) {
    // Record 0 is still answered and the line drops at record 1, so the dump already holds data
    // when it fails.
    sim_process sim({"--records", "3", "--fault", "hang-up:1"});
    auto port = open(sim);
    temp_folder folder;
    EXPECT_THROW(ardfunc::dump_history_into(*port, unit_form::slave, folder.path()), ardfunc::serial_error);
    EXPECT_TRUE(folder.names().empty());
    EXPECT_FALSE(port->is_open());
    EXPECT_THROW(ardfunc::lockout_reset(*port), ardfunc::serial_error);  // reported once, then closed
}

// A board that restarts on each opening is deaf at first: the settle time
// waits it out, on every opening.
TEST(EndToEnd, TheSettleTimeWaitsOutABoardThatRestartsOnEachOpening) {
    // One board serves all three openings. The last row, again without a settle time, shows that
    // the wait belongs to each opening and is not carried over from the one before.
    sim_process board({"--deaf-after-open", "300"});
    struct row { std::chrono::milliseconds settle; bool acknowledged; };
    // 3 s: room for a loaded machine, where unit-sim sees the opening a little after it happened.
    for (const row r : {row{std::chrono::milliseconds(0), false}, row{std::chrono::milliseconds(3000), true},
                        row{std::chrono::milliseconds(0), false}}) {
        SCOPED_TRACE(r.settle.count());
        auto opened = serial::open_serial_port(board.path(), 9600, timeout, {.settle = r.settle});
        ASSERT_TRUE(opened.port) << opened.reason;
        // With no settle time the request falls within the 300 ms of deafness and is lost, so the
        // 200 ms read ends without a reply. With 3000 ms it is sent long after the board has
        // started. The port closes at the end of each round, which makes the next opening a new
        // one.
        EXPECT_EQ(ardfunc::config_slave(*opened.port, 1, 4).acknowledged(), r.acknowledged);
    }
    const std::string log = board.stop();
    // Shows that the missing acknowledgement came from a request sent while the board was deaf,
    // and not from a slow answer.
    EXPECT_NE(log.find("opened by a client: deaf for 300 ms\nignored while starting: 1 1 4\n"), std::string::npos)
        << log;
}

TEST(EndToEnd, CancelEndsTheSettleWaitAndTheRestIsWaitedOutLater) {
    sim_process board({});
    auto opened = serial::open_serial_port(board.path(), 9600, timeout, {.settle = std::chrono::seconds(60)});
    ASSERT_TRUE(opened.port) << opened.reason;
    serial::port& port = *opened.port;
    const auto start = std::chrono::steady_clock::now();
    // Cancels from a second thread, because the main one is blocked in the settle wait by then.
    // The thread holds a reference to the port, so it must be joined before the port goes away.
    std::thread canceller([&port] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        port.cancel();
    });
    EXPECT_THROW(ardfunc::config_slave(port, 1, 4), ardfunc::operation_cancelled);
    canceller.join();
    // Far below the 60 s of settling, so the wait was cut short, yet with ample room for a loaded
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    port.clear_cancel();
    // A cancel does not use up the settle time. With less than 20 s gone of 60, more than 40 s
    // should remain, so 30 s is a bound with room to spare.
    EXPECT_GT(port.settle_left(), std::chrono::seconds(30));
}
