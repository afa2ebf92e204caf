// SPDX-License-Identifier: GPL-3.0-or-later
// unit-sim's command line: a refused argument says which limit it broke, and
// a paced unit takes a real line's time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>

#include "ardfunc/history_dump.hpp"
#include "serial/port.hpp"
#include "test_support/temp_folder.hpp"
#include "test_support/sim_process.hpp"

// Runs the built unit-sim as a separate process and judges it from outside, by exit status, output
// text and timing. Refused arguments and the help go through a run to the end, while the pacing
// test keeps a unit alive and dumps its history over the serial port it offers. Error texts are
// compared whole, so a reworded message or a changed limit must be changed in the table here as
// well.
TEST(UnitSimCommandLine, RefusalsSayWhy) {
    struct row { const char* arguments; const char* err; };
    const row rows[] = {
        {"--records 5000", "unit-sim: --records must be between 0 and 4093, got 5000 (try unit-sim --help)\n"},
        {"--records many", "unit-sim: --records takes a whole number, got \"many\" (try unit-sim --help)\n"},
        {"--baud 0", "unit-sim: --baud must be between 1 and 4000000, got 0 (try unit-sim --help)\n"},
        {"--delay", "unit-sim: --delay needs a value (try unit-sim --help)\n"},
        {"--deaf-after-open 0",
         "unit-sim: --deaf-after-open must be between 1 and 600000, got 0 (try unit-sim --help)\n"},
        {"--slave", "unit-sim: unknown argument \"--slave\" (try unit-sim --help)\n"},
        {"--fault sideways",
         "unit-sim: --fault: \"sideways\" is not MODE or MODE:K with K from 0 to 1000000; modes: silent, slow, pause, "
         "zero-length, wrong-end, short, long, truncated, trailing-garbage, ack-instead, hang-up (try unit-sim --help)\n"},
    };
    for (const row& r : rows) {
        const test_support::finished_run o = test_support::run_to_end(r.arguments);
        EXPECT_EQ(o.status, 2) << r.arguments;
        EXPECT_EQ(o.err, r.err);
    }
}

// The help says what the unit does with every command and every fault.
TEST(UnitSimCommandLine, HelpNamesEveryCommandAndFault) {
    // The macro is joined to the literals at compile time, and the single quotes keep a path with
    // spaces in one piece for the shell.
    std::FILE* p = ::popen("'" UNIT_SIM_PATH "' --help", "r");
    ASSERT_NE(p, nullptr);
    std::string help;
    char buf[4096];
    // fread does not end the buffer with a zero, so each piece is appended with its length.
    // Reading to the end also lets the child finish writing before pclose waits for it.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) help.append(buf, n);
    EXPECT_EQ(::pclose(p), 0);
    for (const auto& c : ardfunc::protocol::commands()) EXPECT_NE(help.find(c.name), std::string::npos) << c.name;
    EXPECT_NE(help.find("9 clean_slave_his"), std::string::npos) << help;
    EXPECT_NE(help.find("the history of this unit stays"), std::string::npos);
    for (const char* fault : {"silent", "slow", "pause", "zero-length", "wrong-end", "short", "long", "truncated",
                              "trailing-garbage", "ack-instead", "hang-up"}) {
        // The four spaces before and the one after match a fault's own entry in the list, so a
        // word such as "short" elsewhere in the text does not count.
        EXPECT_NE(help.find(std::string("    ") + fault + " "), std::string::npos) << fault;
    }
}

TEST(UnitSimCommandLine, APacedUnitTakesTheLinesTime) {
    // 300 baud: 30 bytes a second. A dump of 2 records is 3 + 4 + 2 * (3 + 18) = 49 bytes.
    test_support::sim_process sim({"--records", "2", "--baud", "300"});
    // QCoreApplication keeps a reference to argc and uses argv, so both must outlive it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name};
    QCoreApplication app(argc, argv);
    auto opened = serial::open_serial_port(sim.path(), 300, std::chrono::milliseconds(1000));
    ASSERT_TRUE(opened.port) << opened.reason;
    test_support::temp_folder folder;
    // The clock starts once the port is open, so time spent starting the unit cannot help the test
    // pass.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ardfunc::dump_history_into(*opened.port, ardfunc::protocol::unit_form::slave, folder.path()).dumped());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // 49 bytes at 30 a second come to about 1.63 seconds.
    EXPECT_GE(took.count(), 49.0 / 30.0);  // never faster than the line; no upper bound on a busy machine
}
