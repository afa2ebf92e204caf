// SPDX-License-Identifier: MIT
// A short log as the writer renders it, shared by the reader's and the CSV's tests.
#pragma once

namespace ardfunc::test_logs {

inline const char* const example_log =
    "1 1-2-3 4:5  WATERED POD 2 WITH 150 mL OF WATER.\r\n"
    "2 1-2-3 4:6  SENSORS OF SLAVE 1: LIGHT: 200 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.25 %.\r\n"
    "3 1-2-3 4:7  UNKNOWN EVENT 9, DATA: 0 0 0 0 0 0 0 0 0 0.\r\n"
    "4 1-2-3 4:8  WATERING OF POD 0 HAS FAILED.\r\n";

}  // namespace ardfunc::test_logs
