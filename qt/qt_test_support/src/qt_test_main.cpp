// SPDX-License-Identifier: GPL-3.0-or-later
// GoogleTest's main with the QApplication that widgets and serial ports need,
// and settings of their own, empty at the start of every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "window_basics/settings.hpp"

namespace {

// What one test made the windows remember must not change the next.
class fresh_settings final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { QSettings().clear(); }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Never the user's own settings.
    const QTemporaryDir settings;
    window_basics::keep_settings_in(settings.path());
    window_basics::name_program(QCoreApplication::applicationName());
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new fresh_settings);
    return RUN_ALL_TESTS();
}
