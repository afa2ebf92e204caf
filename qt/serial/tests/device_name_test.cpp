// SPDX-License-Identifier: GPL-3.0-or-later
// The COM-name rules of both systems, wherever the tests run.
#include <gtest/gtest.h>

#include "serial/device_name.hpp"

using serial::device_path;
using serial::name_system;
using serial::port_display_name;
using serial::port_entry_text;

TEST(DeviceName, ComNamesMapToDevices) {
    struct row { const char* com_name; const char* path; };
    // A number from 1 up counts from ttyS0, so COM3 gives ttyS2, and leading zeros drop out:
    // COM007 gives ttyS6. COM0 has no port one below it and, like a number too long to be a
    // port's, keeps its digits as a name under /dev/. A rest such as /dev/pts/3 or ./unit is
    // already a path and stays as it is.
    const row rows[] = {
        {"COM3", "/dev/ttyS2"}, {"COM1", "/dev/ttyS0"}, {"COM12", "/dev/ttyS11"}, {"COM007", "/dev/ttyS6"},
        {"COM/dev/ttyUSB0", "/dev/ttyUSB0"}, {"COM/dev/pts/3", "/dev/pts/3"}, {"COM./unit", "./unit"},
        {"COMttyACM0", "/dev/ttyACM0"}, {"COM0", "/dev/0"}, {"COM", "/dev/"},
        {"COM99999999999999999999", "/dev/99999999999999999999"},
        // As typed, with blanks or DOS's colon around the number.
        {"COM 5", "/dev/ttyS4"}, {"COM5 ", "/dev/ttyS4"}, {"COM\t5:", "/dev/ttyS4"}, {"COM /dev/pts/3 ", "/dev/pts/3"},
        {"COM:", "/dev/:"},
    };
    for (const row& r : rows) EXPECT_EQ(device_path(r.com_name, name_system::posix), r.path) << r.com_name;
}

TEST(DeviceName, EntryTextsOfPresentPortsMapBack) {
    struct row { const char* path; const char* text; };
    // The text must be unambiguous behind "COM": /dev/42 stays whole because a bare 42 would lead
    // to /dev/ttyS41.
    const row rows[] = {
        {"/dev/ttyS0", "1"}, {"/dev/ttyS2", "3"}, {"/dev/ttyUSB0", "ttyUSB0"}, {"/dev/ttyACM1", "ttyACM1"},
        {"/dev/pts/4", "/dev/pts/4"}, {"/dev/42", "/dev/42"}, {"/tmp/unit", "/tmp/unit"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(port_entry_text(r.path, name_system::posix), r.text) << r.path;
        // The round trip ties the two functions together: a change to the text of one needs the
        // matching change in the other.
        EXPECT_EQ(device_path("COM" + port_entry_text(r.path, name_system::posix), name_system::posix), r.path)
            << r.path;
    }
}

TEST(DeviceName, WindowsComNamesMapToDevices) {
    struct row { const char* com_name; const char* path; };
    // Case and leading zeros are evened out for numbered ports only. A closing colon goes from
    // COM5: but stays in CNCA0:, which is not a numbered port.
    const row rows[] = {
        {"COM5", R"(\\.\COM5)"}, {"COM1", R"(\\.\COM1)"}, {"COM10", R"(\\.\COM10)"}, {"COM256", R"(\\.\COM256)"},
        {"com5", R"(\\.\COM5)"}, {"Com12", R"(\\.\COM12)"}, {"COM007", R"(\\.\COM7)"},
        {R"(COM\\.\COM5)", R"(\\.\COM5)"}, {R"(COM\\?\USB#VID_1A86)", R"(\\?\USB#VID_1A86)"},
        {"COMCNCA0", R"(\\.\CNCA0)"}, {"COM0", R"(\\.\0)"}, {"COM", R"(\\.\)"},
        {"COM99999999999999999999", R"(\\.\99999999999999999999)"},
        // The entry's text as typed: " 5" and "COM5:" are COM5.
        {"COM 5", R"(\\.\COM5)"}, {"COMCOM5:", R"(\\.\COM5)"}, {"COM5:", R"(\\.\COM5)"},
        {"COM com12 ", R"(\\.\COM12)"}, {"COM:", R"(\\.\:)"}, {"COMCNCA0:", R"(\\.\CNCA0:)"},
    };
    for (const row& r : rows) EXPECT_EQ(device_path(r.com_name, name_system::windows), r.path) << r.com_name;
}

TEST(DeviceName, WindowsEntryTextsOfPresentPortsMapBack) {
    struct row { const char* path; const char* text; const char* shown; };
    // COM05 and COM0 keep their full names: a bare 05 would lead to COM5, and a bare 0 to \\.\0
    // without its COM.
    const row rows[] = {
        {R"(\\.\COM1)", "1", "COM1"}, {R"(\\.\COM5)", "5", "COM5"}, {R"(\\.\COM10)", "10", "COM10"},
        {R"(\\.\COM05)", "COM05", "COM05"}, {R"(\\.\COM0)", "COM0", "COM0"}, {R"(\\.\CNCA0)", "CNCA0", "CNCA0"},
        {R"(\\?\USB#VID_1A86)", R"(\\?\USB#VID_1A86)", R"(\\?\USB#VID_1A86)"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(port_entry_text(r.path, name_system::windows), r.text) << r.path;
        EXPECT_EQ(device_path("COM" + port_entry_text(r.path, name_system::windows), name_system::windows), r.path)
            << r.path;
        // The name shown differs from the entry's text only for plain numbers, which get their COM
        // back.
        EXPECT_EQ(port_display_name(r.path, name_system::windows), r.shown) << r.path;
    }
}

TEST(DeviceName, PosixShowsThePathItself) {
    EXPECT_EQ(port_display_name("/dev/ttyS2", name_system::posix), "/dev/ttyS2");
    // The system passed in decides, not the look of the path: under posix even a Windows device
    // prefix is left on.
    EXPECT_EQ(port_display_name(R"(\\.\COM5)", name_system::posix), R"(\\.\COM5)");
}
