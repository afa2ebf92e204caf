// SPDX-License-Identifier: GPL-3.0-or-later
// The shared runner from a window of any program: a query, an acknowledged
// command, a refused parameter and an exchange that fails by a fault of ours,
// each presented after its exchange; a dump's counts on their way to the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "ardfunc/commands.hpp"
#include "ardfunc/parameters.hpp"
#include "desktop/action_runner.hpp"
#include "qt_test_support/box_closer.hpp"
#include "test_support/pty_peer.hpp"

namespace {

class RunnerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(port_.open(unit_.path(), 9600), "");
        window_.show();
    }
    bool settles() { return QTest::qWaitFor([&] { return !actions_.busy(); }, 10000); }
    // Each box closed, as "title: text".
    std::vector<std::string> seen() const {
        std::vector<std::string> out;
        for (const auto& [title, text] : boxes_.titles_and_texts()) out.push_back((title + ": " + text).toStdString());
        return out;
    }

    test_support::pty_peer unit_;
    QWidget window_;
    desktop::port_runner port_{std::chrono::milliseconds(150)};
    desktop::action_runner actions_{&window_, port_};
    qt_test_support::box_closer boxes_;
};

}  // namespace

TEST_F(RunnerTest, AQueryHandsItsReplyToTheCaller) {
    unit_.answer(7, {4, 12, 1, 0, 250});
    ardfunc::reply got;
    actions_.run<ardfunc::reply_outcome>(
        &window_, "read_param",
        [](ardfunc::ser_com& p) { return ardfunc::read_param(p); },
        [&](const ardfunc::reply_outcome& r) { got = r.buf(); });
    EXPECT_TRUE(actions_.busy());
    ASSERT_TRUE(settles());
    EXPECT_EQ(got, (ardfunc::frame{4, 12, 1, 0, 250}));
    EXPECT_TRUE(seen().empty());
}

TEST_F(RunnerTest, OutcomesArePresentedInTheirOrder) {
    unit_.answer(7, {2, 55, 251});
    actions_.run_and_report<ardfunc::command_outcome>(
        &window_, "force_water",
        [](ardfunc::ser_com& p) { return ardfunc::force_water(p, 3); });
    ASSERT_TRUE(settles());
    EXPECT_EQ(seen(), (std::vector<std::string>{"Warring: Corrupt massage from master 3.",
                                                "Failed: Watering operation failed."}));
}

TEST_F(RunnerTest, AValueOutsideItsFieldIsRefusedBeforeAnythingIsWritten) {
    actions_.run_and_report<ardfunc::command_outcome>(
        &window_, "set_pod_water_amount",
        [](ardfunc::ser_com& p) { return ardfunc::set_pod_water_amount(p, 1, 70000); });
    ASSERT_TRUE(settles());
    EXPECT_EQ(seen(), (std::vector<std::string>{"Error: wat_amo must be between 0 and 65535, got 70000"}));
    EXPECT_TRUE(unit_.unexpected().empty());
    EXPECT_TRUE(port_.is_open());
}

// One notice at a time is on its way to the GUI thread; once it has been
// taken, the next count must send another, or the progress would stay at its
// first count for the rest of the dump.
TEST(PortRunnerProgress, EachCountReportedAfterTheLastWasTakenArrives) {
    test_support::pty_peer unit;
    desktop::port_runner port(std::chrono::milliseconds(150));
    ASSERT_EQ(port.open(unit.path(), 9600), "");
    std::vector<std::pair<int, int>> arrived;  // GUI thread only
    std::atomic<int> taken{0};
    port.on_progress([&](int fetched, int total) {
        arrived.emplace_back(fetched, total);
        ++taken;
    });
    // The worker waits, a bounded while, for the GUI thread to take its notices.
    const auto wait_until_taken = [&](int count) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (taken < count && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    bool ended = false;
    port.run_with_progress<int>(
        [&](ardfunc::ser_com&, const ardfunc::dump_progress& progress) {
            progress(1, 2);
            wait_until_taken(1);
            progress(2, 2);
            wait_until_taken(2);
            return 0;
        },
        [&](const desktop::ended<int>&) { ended = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    EXPECT_EQ(arrived, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
}

struct thrown_case {
    const char* name;
    std::function<ardfunc::command_outcome(ardfunc::ser_com&)> work;
    std::string box;
};

void PrintTo(const thrown_case& c, std::ostream* os) { *os << c.name; }

class ThrownTest : public RunnerTest, public testing::WithParamInterface<thrown_case> {};

// What an exchange throws decides its one box: a value the library refused is
// the user's to correct; anything else is a fault of ours, never "refused"
// and never a lost connection. No outcome is handed over, and the port stays.
TEST_P(ThrownTest, ShowsOneErrorBoxAndKeepsThePort) {
    bool lost = false;
    actions_.on_connection_lost([&](const std::string&) { lost = true; });
    bool finished = false;
    actions_.run<ardfunc::command_outcome>(&window_, "thrown", GetParam().work,
                                           [&](const ardfunc::command_outcome&) { finished = true; });
    ASSERT_TRUE(settles());
    EXPECT_EQ(seen(), std::vector<std::string>{GetParam().box});
    ASSERT_EQ(boxes_.seen.size(), 1u);
    EXPECT_EQ(boxes_.seen.front().icon, QMessageBox::Critical);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(lost);
    EXPECT_TRUE(port_.is_open());
    EXPECT_TRUE(window_.isEnabled());
    EXPECT_TRUE(unit_.unexpected().empty());
}

INSTANTIATE_TEST_SUITE_P(
    ByWhatIsThrown, ThrownTest,
    testing::Values(
        thrown_case{"parameter_out_of_range",
                    [](ardfunc::ser_com&) -> ardfunc::command_outcome {
                        throw ardfunc::parameter_out_of_range("pod", 0, 5, 9);
                    },
                    "Error: pod must be between 0 and 5, got 9"},
        thrown_case{"logic_error",
                    [](ardfunc::ser_com&) -> ardfunc::command_outcome {
                        throw std::logic_error("no command x in the protocol table");
                    },
                    "Error: Internal error: no command x in the protocol table"},
        thrown_case{"bad_alloc",
                    [](ardfunc::ser_com&) -> ardfunc::command_outcome { throw std::bad_alloc(); },
                    "Error: Internal error: std::bad_alloc"},
        thrown_case{"not_an_exception",
                    [](ardfunc::ser_com&) -> ardfunc::command_outcome { throw 42; },
                    "Error: Internal error: an exception of unknown type"}),
    [](const auto& info) { return std::string(info.param.name); });
