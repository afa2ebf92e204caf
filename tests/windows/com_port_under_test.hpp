// SPDX-License-Identifier: GPL-3.0-or-later
// The COM ports of the tests, as their numbers: named by scripts/test --windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace windows_tests {

// unit-sim, answering.
inline std::string com_port_number() {
    const char* number = std::getenv("PLANT_TEST_COM_PORT");
    return number != nullptr ? number : "";
}

// A unit-sim held still: nothing reads what is written, so the line's buffer fills.
inline std::string stalled_com_port_number() {
    const char* number = std::getenv("PLANT_TEST_STALLED_COM_PORT");
    return number != nullptr ? number : "";
}

// In a test's SetUp: fails, never skips, when nobody named the port.
#define ASSERT_COM_PORT_NAMED()                                                                     \
    ASSERT_FALSE(windows_tests::com_port_number().empty())                                          \
        << "PLANT_TEST_COM_PORT must name the COM port unit-sim is mapped to (scripts/test --windows)"

}  // namespace windows_tests
