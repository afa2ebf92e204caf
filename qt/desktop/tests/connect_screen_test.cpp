// SPDX-License-Identifier: GPL-3.0-or-later
// The connect screen's suggestions: the ports present with their adapters'
// descriptions, and one plugged in while the screen shows offered first.
// No port is opened here, so these run on both systems.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCompleter>
#include <QTest>
#include <mutex>

#include "desktop/connect_screen.hpp"
#include "window_basics/settings.hpp"

using desktop::listed_port;

namespace {

// The system's list as a test sets it, read from the screen's listing thread.
class fake_ports {
public:
    void set(std::vector<listed_port> ports) {
        std::lock_guard hold(mutex_);
        ports_ = std::move(ports);
    }
    desktop::port_lister lister() {
        return [this] {
            std::lock_guard hold(mutex_);
            ++listings_;
            return ports_;
        };
    }
    int listings() {
        std::lock_guard hold(mutex_);
        return listings_;
    }

private:
    std::mutex mutex_;
    std::vector<listed_port> ports_;
    int listings_ = 0;
};

// Waits for the screen's suggestions to be `expected`; a listing runs every 1.5 s.
bool suggests(const desktop::connect_screen& screen, const QStringList& expected) {
    return QTest::qWaitFor([&] { return screen.suggested_ports() == expected; }, 20000);
}

}  // namespace

TEST(ConnectScreen, SuggestsThePortsPresentWithTheirDescriptionsAfterTheOneThatOpenedLast) {
    window_basics::remember_port({"7", "19200"});
    fake_ports system;
    system.set({{"3", {}}, {"5", "USB-SERIAL CH340"}, {"7", "Prolific USB-to-Serial"}});
    desktop::connect_screen screen("3", "9600", nullptr, desktop::enter_key::does_nothing, system.lister());
    EXPECT_EQ(screen.suggested_ports(), QStringList{"7"});  // before the system's list has come
    ASSERT_TRUE(suggests(screen, {"7", "3", "5"}));
    const QAbstractItemModel* model = screen.port_entry()->completer()->model();
    EXPECT_EQ(model->index(0, 0).data(Qt::DisplayRole).toString(), "7  Prolific USB-to-Serial");
    EXPECT_EQ(model->index(1, 0).data(Qt::DisplayRole).toString(), "3");
    EXPECT_EQ(model->index(2, 0).data(Qt::DisplayRole).toString(), "5  USB-SERIAL CH340");
    // Choosing a suggestion puts the port's text alone into the entry.
    EXPECT_EQ(screen.port_entry()->completer()->completionRole(), Qt::EditRole);
    EXPECT_EQ(model->index(2, 0).data(Qt::EditRole).toString(), "5");
}

TEST(ConnectScreen, APortPluggedInWhileTheScreenShowsIsOfferedFirstAndOneUnpluggedGoes) {
    fake_ports system;
    system.set({{"1", {}}, {"3", {}}});
    desktop::connect_screen screen("3", "9600", nullptr, desktop::enter_key::does_nothing, system.lister());
    ASSERT_TRUE(suggests(screen, {"1", "3"}));
    system.set({{"1", {}}, {"3", {}}, {"12", "USB-SERIAL CH340"}});
    ASSERT_TRUE(suggests(screen, {"12", "1", "3"}));
    system.set({{"1", {}}, {"4", {}}, {"12", "USB-SERIAL CH340"}});
    ASSERT_TRUE(suggests(screen, {"4", "12", "1"}));  // the newest first
    system.set({{"1", {}}});
    ASSERT_TRUE(suggests(screen, {"1"}));
    // Listed now and again, not without pause: a handful of listings in these seconds.
    EXPECT_LT(system.listings(), 40);
}
