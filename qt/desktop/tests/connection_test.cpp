// SPDX-License-Identifier: GPL-3.0-or-later
// How the windows open the line: DTR, RTS and the settle time remembered with
// limits, set from the Connection menu, and taken by the connect screen's
// opening, whose first exchange waits for the unit to start, saying so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "ardfunc/commands.hpp"
#include "desktop/action_runner.hpp"
#include "desktop/connect_screen.hpp"
#include "desktop/connection_menu.hpp"
#include "qt_test_support/box_closer.hpp"
#include "test_support/pty_peer.hpp"

using namespace std::chrono_literals;

namespace {

struct line_seen {
    bool dtr, rts;
    long long settle_ms;
    bool operator==(const line_seen&) const = default;
};

line_seen remembered() {
    const serial::line_options line = desktop::remembered_line_options();
    return {line.dtr, line.rts, line.settle.count()};
}

QAction* action(const QMenu* menu, const char* name) {
    auto* a = menu->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
}

}  // namespace

TEST(ConnectionSettings, AreRememberedAndReadWithLimits) {
    EXPECT_EQ(remembered(), (line_seen{true, true, 0}));  // as every port opened before
    desktop::remember_line_options({.dtr = false, .rts = true, .settle = 1500ms});
    EXPECT_EQ(remembered(), (line_seen{false, true, 1500}));

    // A damaged settings file: what the menu would not have written is the default.
    struct row { const char* dtr; const char* rts; const char* settle; line_seen read; };
    const row rows[] = {
        {"false", "false", "60000", {false, false, 60000}},
        {"no", "0", "60001", {true, true, 0}},
        {"true", "FALSE", "-1", {true, true, 0}},
        {"", "false", "1e3", {true, false, 0}},
        {"false", "true", "99999999999999999999", {false, true, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.dtr) + " " + r.rts + " " + r.settle);
        QSettings settings;
        settings.setValue("connection/dtr", r.dtr);
        settings.setValue("connection/rts", r.rts);
        settings.setValue("connection/settle_ms", r.settle);
        settings.sync();
        EXPECT_EQ(remembered(), r.read);
    }
}

TEST(ConnectionMenu, SetsWhatIsRememberedAndShowsIt) {
    QWidget window;
    QMenu* menu = desktop::connection_menu(&window);
    QAction* dtr = action(menu, "raise_dtr");
    QAction* rts = action(menu, "raise_rts");
    QAction* settle = action(menu, "settle");
    ASSERT_TRUE(dtr && rts && settle);
    EXPECT_TRUE(dtr->isChecked());
    EXPECT_TRUE(rts->isChecked());
    EXPECT_EQ(settle->text(), "&Wait after opening: 0 s…");

    dtr->trigger();
    EXPECT_EQ(remembered(), (line_seen{false, true, 0}));

    // The wait is asked in seconds, tenths allowed.
    QTimer::singleShot(10ms, [] {
        auto* asked = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(asked->windowTitle(), desktop::settle_dialog_title);
        asked->setDoubleValue(1.5);
        asked->accept();
    });
    settle->trigger();
    EXPECT_EQ(remembered(), (line_seen{false, true, 1500}));
    EXPECT_EQ(settle->text(), "&Wait after opening: 1.5 s…");

    // Changed meanwhile (by another window): shown as remembered when the menu opens.
    desktop::remember_line_options({.dtr = true, .rts = false, .settle = 250ms});
    emit menu->aboutToShow();
    EXPECT_TRUE(dtr->isChecked());
    EXPECT_FALSE(rts->isChecked());
    EXPECT_EQ(settle->text(), "&Wait after opening: 0.25 s…");
}

// Each item sets its own line and leaves the other as it was.
TEST(ConnectionMenu, EachLineItemSetsItsOwnLineOnly) {
    desktop::remember_line_options({});
    QWidget window;
    QMenu* menu = desktop::connection_menu(&window);
    struct row {
        const char* item;
        line_seen after;
    };
    const row rows[] = {
        {"raise_rts", {true, false, 0}},
        {"raise_dtr", {false, false, 0}},
        {"raise_rts", {false, true, 0}},
        {"raise_dtr", {true, true, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.item);
        QAction* item = action(menu, r.item);
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(remembered(), r.after);
        emit menu->aboutToShow();
        EXPECT_EQ(action(menu, "raise_dtr")->isChecked(), r.after.dtr);
        EXPECT_EQ(action(menu, "raise_rts")->isChecked(), r.after.rts);
    }
}

// The connect screen opens with what is remembered: a unit left a minute to
// start is waited for by the first exchange, which says so and can be cancelled
// before anything reaches the unit.
TEST(ConnectionSettle, TheFirstExchangeWaitsForTheUnitToStartSayingSoAndCanBeCancelled) {
    desktop::remember_line_options({.settle = 60s});
    test_support::pty_peer unit;
    desktop::port_runner port(150ms);
    QWidget window;
    window.show();
    desktop::action_runner actions(&window, port);
    qt_test_support::box_closer boxes;
    ASSERT_TRUE(desktop::open_typed_port(port, QString::fromStdString(unit.path()), "9600", &window));

    actions.run_and_report<ardfunc::command_outcome>(&window, "Send",
                                                     [](ardfunc::ser_com& p) { return ardfunc::config_slave(p, 1, 1); });
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QProgressDialog* dialog = actions.progress_dialog();
        return dialog != nullptr && dialog->isVisible() && dialog->labelText() == desktop::settling_text;
    }, 20000));
    actions.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !actions.busy(); }, 20000));
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_TRUE(unit.requests().empty());
    EXPECT_TRUE(unit.unexpected().empty());
    EXPECT_TRUE(port.is_open());
}

// A unit silent at the first exchange right after its port opened may be a
// board still starting: the box points to the wait after opening, once; a
// later silence is told without it.
TEST(ConnectionSettle, ASilentFirstExchangeRightAfterOpeningPointsToTheWait) {
    desktop::remember_line_options({});
    test_support::pty_peer unit;  // answers nothing
    desktop::port_runner port(150ms);
    QWidget window;
    window.show();
    desktop::action_runner actions(&window, port);
    qt_test_support::box_closer boxes;
    ASSERT_TRUE(desktop::open_typed_port(port, QString::fromStdString(unit.path()), "9600", &window));
    for (int i = 0; i < 2; ++i) {
        actions.run_and_report<ardfunc::command_outcome>(&window, "Send",
                                                         [](ardfunc::ser_com& p) { return ardfunc::config_slave(p, 1, 1); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !actions.busy(); }, 20000));
    }
    ASSERT_EQ(boxes.seen.size(), 4u);
    EXPECT_EQ(boxes.seen[0].text, "no response");
    EXPECT_EQ(boxes.seen[0].informative, desktop::wait_after_opening_hint);
    EXPECT_EQ(boxes.seen[1].text, "Slave configuration failed.");
    EXPECT_EQ(boxes.seen[2].text, "no response");
    EXPECT_EQ(boxes.seen[2].informative, "");
}
