#include <gtest/gtest.h>

#include "serial/device_name.hpp"

using serial::device_path;
using serial::port_entry_text;

TEST(DeviceName, ComNamesMapToDevices) {
    struct row { const char* com_name; const char* path; };
    const row rows[] = {
        {"COM3", "/dev/ttyS2"}, {"COM1", "/dev/ttyS0"}, {"COM12", "/dev/ttyS11"}, {"COM007", "/dev/ttyS6"},
        {"COM/dev/ttyUSB0", "/dev/ttyUSB0"}, {"COM/dev/pts/3", "/dev/pts/3"}, {"COM./unit", "./unit"},
        {"COMttyACM0", "/dev/ttyACM0"}, {"COM0", "/dev/0"}, {"COM", "/dev/"},
        {"COM99999999999999999999", "/dev/99999999999999999999"},
    };
    for (const row& r : rows) EXPECT_EQ(device_path(r.com_name), r.path) << r.com_name;
}

TEST(DeviceName, EntryTextsOfPresentPortsMapBack) {
    struct row { const char* path; const char* text; };
    const row rows[] = {
        {"/dev/ttyS0", "1"}, {"/dev/ttyS2", "3"}, {"/dev/ttyUSB0", "ttyUSB0"}, {"/dev/ttyACM1", "ttyACM1"},
        {"/dev/pts/4", "/dev/pts/4"}, {"/dev/42", "/dev/42"}, {"/tmp/unit", "/tmp/unit"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(port_entry_text(r.path), r.text) << r.path;
        EXPECT_EQ(device_path("COM" + port_entry_text(r.path)), r.path) << r.path;
    }
}
