// SPDX-License-Identifier: GPL-3.0-or-later
// The COM port unit-sim waits on, as its number: named by scripts/test --windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace windows_tests {

inline std::string com_port_number() {
    const char* number = std::getenv("PLANT_TEST_COM_PORT");
    return number != nullptr ? number : "";
}

// In a test's SetUp: fails, never skips, when nobody named the port.
#define ASSERT_COM_PORT_NAMED()                                                                     \
    ASSERT_FALSE(windows_tests::com_port_number().empty())                                          \
        << "PLANT_TEST_COM_PORT must name the COM port unit-sim is mapped to (scripts/test --windows)"

}  // namespace windows_tests
