// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows remember, read back with limits: a damaged or hand-edited
// settings file gives up what is out of bounds instead of stalling a start.
#include <gtest/gtest.h>

#include <QDir>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <optional>

#include "file_names/file_names.hpp"
#include "test_support/temp_folder.hpp"
#include "test_support/working_folder.hpp"
#include "window_basics/settings.hpp"

namespace {

// Puts good and bad values straight into QSettings and checks what the readers make of them, and
// what is left in the store afterwards. The keys are spelled out again here, so renaming one in
// the code makes these tests fail. The tests leave values behind under those keys, and only the
// port table clears the store before each row. The test of the last folder begins by expecting
// none, so it needs a store in which no folder is remembered yet.
const QString port_key = "connect/port";
const QString speed_key = "connect/speed";

}  // namespace

TEST(Settings, ARememberedPortIsOfferedOnlyWithASpeedAndBothWithinBounds) {
    // 1024 + 1 = 1025 characters, the shortest text that is refused; a row below has the 1024 that
    // still pass.
    const QString long_port(window_basics::longest_remembered_text + 1, 'A');
    struct row {
        const char* what;
        // nullopt means the key is not written at all, which is not the same as an empty text.
        std::optional<QString> port, speed;
        bool offered;
    };
    // The less obvious rows: " " is empty once trimmed, "12_345" is accepted by the number parser
    // with its underscore, and "96OO" ends in two letters O.
    const row rows[] = {
        {"both", "5", "9600", true},
        {"a path and an odd speed", "/dev/ttyUSB0", "12_345", true},
        {"a port without its speed", "5", std::nullopt, false},
        {"a speed without its port", std::nullopt, "9600", false},
        {"an empty port", " ", "9600", false},
        {"a port of the longest remembered text", QString(window_basics::longest_remembered_text, 'A'), "9600", true},
        {"a port longer than any device's name", long_port, "9600", false},
        {"a speed of 0", "5", "0", false},
        {"a speed of 1", "5", "1", true},
        {"a speed of 2^31-1", "5", "2147483647", true},
        {"a speed past 2^31-1", "5", "2147483648", false},
        {"a speed that is no number", "5", "96OO", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        QSettings settings;
        // Without this a row would see the one before: "a port without its speed" would find the
        // 12_345 of the row above it and be offered.
        settings.clear();
        if (r.port) settings.setValue(port_key, *r.port);
        if (r.speed) settings.setValue(speed_key, *r.speed);
        const std::optional<window_basics::typed_port> last = window_basics::last_port();
        // An assertion, because `last` is dereferenced below.
        ASSERT_EQ(last.has_value(), r.offered);
        if (r.offered) {
            EXPECT_EQ(last->port_text, *r.port);
            // The speed comes back as it was typed, "12_345" and not 12345.
            EXPECT_EQ(last->speed_text, *r.speed);
        }
    }
}

TEST(Settings, AValueOutOfBoundsIsDroppedFromTheFile) {
    QSettings().setValue(port_key, QString(100'000, 'A'));  // as a damaged file had it (50 MB there)
    QSettings().setValue(speed_key, "9600");
    EXPECT_FALSE(window_basics::last_port());
    EXPECT_FALSE(QSettings().contains(port_key));
    // Only the entry that is out of bounds goes; its valid neighbour stays although no port was
    // offered.
    EXPECT_TRUE(QSettings().contains(speed_key));
}

TEST(Settings, AWindowOpensAtTheSizeRememberedWithinItsScreen) {
    QWidget probe;
    // With no screen there is no room to limit a size to, and the expected values below could not
    // be worked out.
    ASSERT_NE(probe.screen(), nullptr);
    const QSize room = probe.screen()->availableSize();
    struct row {
        const char* what;
        QVariant stored;
        QSize expected;  // invalid: the window's own size
    };
    // Sides are limited one at a time, so the "wider only" row keeps its height of 200. A negative
    // side and a text both count as no size.
    const row rows[] = {
        {"a size that fits", QSize(320, 210), QSize(320, 210)},
        {"a size from a larger screen", QSize(30000, 20000), room},
        {"wider only", QSize(room.width() + 500, 200), QSize(room.width(), 200)},
        {"no size at all", QSize(-1, 300), QSize()},
        {"not a size", QString("huge"), QSize()},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        QSettings().setValue("test/size", r.stored);
        QWidget window;
        // No row expects 111x99 as a remembered size, so finding it afterwards means that the
        // window was left alone.
        window.resize(111, 99);
        window_basics::remember_size(&window, "test/size");
        EXPECT_EQ(window.size(), r.expected.isValid() ? r.expected : QSize(111, 99));
    }
    // What it is closed at is stored for the next one.
    QWidget window;
    // The last row's "huge" was removed when it was read, so this window starts with nothing
    // remembered.
    window_basics::remember_size(&window, "test/size");
    window.show();
    window.resize(300, 200);
    // close delivers its event before it returns, so the size can be read back on the next line.
    window.close();
    EXPECT_EQ(QSettings().value("test/size").toSize(), QSize(300, 200));
}

TEST(Settings, TheFileDialogsLastFolderIsAbsolute) {
    test_support::temp_folder root;
    const QString root_text = file_names::to_qstring(root.path());
    EXPECT_EQ(window_basics::last_folder(), "");
    // With no folder remembered the name comes back unchanged, and the dialog picks the folder.
    EXPECT_EQ(window_basics::in_last_folder("history.csv"), "history.csv");

    // A file chosen by a name relative to the working folder: its folder is kept whole.
    std::filesystem::create_directory(root.path() / file_names::to_path("Gr\u00fcn"));
    {
        const test_support::working_folder in_root(root.path());
        // Given while the root is the working folder, so the relative name has to be stored as the
        // root's path followed by Grün.
        window_basics::remember_folder_of("Gr\u00fcn/history.csv");
    }
    const QString expected = QDir(root_text).filePath("Gr\u00fcn");
    // Both sides are cleaned, so that a doubled separator or a dot in one of them does not count
    // as a difference.
    EXPECT_EQ(QDir::cleanPath(window_basics::last_folder()), QDir::cleanPath(expected));
    EXPECT_EQ(QDir::cleanPath(window_basics::in_last_folder("chart.png")), QDir::cleanPath(expected + "/chart.png"));

    // A relative folder in the file (edited by hand) is not taken.
    QSettings().setValue("files/last_folder", "somewhere/else");
    EXPECT_EQ(window_basics::last_folder(), "");
    EXPECT_EQ(window_basics::in_last_folder("history.csv"), "history.csv");
    // The log folder has its own reader, so the same rule is checked there: a relative path gives
    // an empty one and the entry is removed.
    QSettings().setValue("logs/folder", "logs");
    EXPECT_EQ(window_basics::remembered_log_folder(), std::filesystem::path());
    EXPECT_FALSE(QSettings().contains("logs/folder"));
}

TEST(Settings, APathComesBackAsTheSystemGaveItWhateverItsName) {
    test_support::temp_folder root;
    struct row {
        const char* what;
        std::filesystem::path path;
        // The type the setting must have: text where the path survives the conversion, bytes where
        // it does not.
        QMetaType::Type kept_as;
    };
    std::vector<row> rows = {
        {"plain", root.path() / "logs", QMetaType::QString},
        {"UTF-8", root.path() / file_names::to_path("Gr\u00fcn \u6e29\u5ba4"), QMetaType::QString},
#ifndef _WIN32
        // A name from another system's code page: Latin-1 "Grün", and a byte no text has.
        {"no UTF-8", root.path() / "Gr\xfcn \xff logs", QMetaType::QByteArray},
#endif
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const QVariant kept = window_basics::path_setting(r.path);
        EXPECT_EQ(kept.typeId(), r.kept_as);
        // Through the settings file and back.
        QSettings().setValue("test/path", kept);
        // Writes the value out, so that what is read next has been through the settings' own
        // storage.
        QSettings().sync();
        EXPECT_EQ(window_basics::path_of_setting(QSettings().value("test/path")), r.path);
        // The same path once more through the log folder's functions, which also require it to be
        // absolute; every path here lies under the root and is.
        window_basics::remember_log_folder(r.path);
        EXPECT_EQ(window_basics::remembered_log_folder(), r.path);
    }
    // As older versions kept it, and out of bounds.
    const QString older = file_names::to_qstring(root.path() / "older");
    // A plain text, converted to a QVariant by the call, is read as a path.
    EXPECT_EQ(window_basics::path_of_setting(older), root.path() / "older");
    EXPECT_FALSE(window_basics::path_of_setting(QString(window_basics::longest_remembered_text + 1, 'a')));
    // 4 * 1024 + 1 = 4097 bytes, one past the limit for names kept as bytes. On Windows bytes are
    // refused at any length.
    EXPECT_FALSE(window_basics::path_of_setting(QByteArray(4 * window_basics::longest_remembered_text + 1, 'a')));
    // Neither a text nor bytes, so it is refused rather than converted to the text "42".
    EXPECT_FALSE(window_basics::path_of_setting(QVariant(42)));
}
