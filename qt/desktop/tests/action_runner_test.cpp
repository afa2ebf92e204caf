// The shared runner from a window of any program: a query, an acknowledged
// command and a refused parameter, each presented after its exchange.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "ardfunc/commands.hpp"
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
        [](ardfunc::ser_com& p, const ardfunc::dump_progress&) { return ardfunc::read_param(p); },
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
        [](ardfunc::ser_com& p, const ardfunc::dump_progress&) { return ardfunc::force_water(p, 3); });
    ASSERT_TRUE(settles());
    EXPECT_EQ(seen(), (std::vector<std::string>{"Warring: Corrupt massage from master 3.",
                                                "Failed: Watering operation failed."}));
}

TEST_F(RunnerTest, AValueOutsideItsFieldIsRefusedBeforeAnythingIsWritten) {
    actions_.run_and_report<ardfunc::command_outcome>(
        &window_, "set_pod_water_amount",
        [](ardfunc::ser_com& p, const ardfunc::dump_progress&) { return ardfunc::set_pod_water_amount(p, 1, 70000); });
    ASSERT_TRUE(settles());
    EXPECT_EQ(seen(), (std::vector<std::string>{"Error: wat_amo must be between 0 and 65535, got 70000"}));
    EXPECT_TRUE(unit_.unexpected().empty());
    EXPECT_TRUE(port_.is_open());
}
