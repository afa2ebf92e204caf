// SPDX-License-Identifier: MIT
// One table of values people may not give, and the words every program refuses
// them with: the shared rule's own test, podctl's and the windows' run it alike.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct refusal_case {
    const char* name;
    const char* command;             // the protocol table's name
    std::vector<std::string> typed;  // each value as people give it: pods and slaves from 1
    std::string refusal;             // the words of every program
    // The master panel's field that says it, for a pod's value with "{}" for
    // the pod; empty where the panel offers a menu that cannot hold the value.
    std::string panel_field = {};
    bool slave_config = false;  // slave-config's pod count says it, in its box
};

inline const std::vector<refusal_case>& refusal_cases() {
    static const std::vector<refusal_case> cases = {
        {"Minute61", "set_time", {"0", "61", "9", "1", "1", "26"}, "Minute: enter 0–59 min", "clock_minute"},
        {"Second60", "set_time", {"60", "0", "9", "1", "1", "26"}, "Second: enter 0–59 s", "clock_second"},
        {"Hour24", "set_time", {"0", "0", "24", "1", "1", "26"}, "Hour: enter 0–23 h", "clock_hour"},
        {"Day0", "set_time", {"0", "0", "9", "0", "1", "26"}, "Day: enter 1–31", "clock_day"},
        {"Month13", "set_time", {"0", "0", "9", "1", "13", "26"}, "Month: enter 1–12", "clock_month"},
        {"Year100", "set_time", {"0", "0", "9", "1", "1", "100"}, "Year: enter 0–99", "clock_year"},
        {"MinuteNotANumber", "set_time", {"0", "1.5", "9", "1", "1", "26"}, "Minute: enter 0–59 min", "clock_minute"},
        {"LeapDayOf2027", "set_time", {"0", "15", "9", "29", "2", "27"}, "Day: February 2027 has 28 days; enter 1–28",
         "clock_day"},
        {"April31", "set_time", {"0", "15", "9", "31", "4", "26"}, "Day: April 2026 has 30 days; enter 1–30",
         "clock_day"},
        {"PumpConstant256", "change_pump_const", {"256"}, "Pump constant: enter 0–255", "pump_constant"},
        {"Cooldown256", "set_pod_cd", {"3", "256"}, "Pod 3 cooldown: enter 0–255", "pod{}_cooldown"},
        {"WaterNegative", "set_pod_water_amount", {"2", "-1"}, "Pod 2 water per shot: enter 0–65535 mL",
         "pod{}_water_amount"},
        {"Water70000", "set_pod_water_amount", {"2", "70000"}, "Pod 2 water per shot: enter 0–65535 mL",
         "pod{}_water_amount"},
        {"Moisture65536", "set_pod_moist_level", {"6", "65536"}, "Pod 6 minimum soil moisture: enter 0–65535",
         "pod{}_moisture"},
        {"PodCount0", "config_slave", {"2", "0"}, "Incorrect data, value must be between 1-255.", "", true},
        {"PodCount256", "config_slave", {"1", "256"}, "Incorrect data, value must be between 1-255.", "", true},
        // Values the windows offer only from menus.
        {"Pod7", "set_pod_cd", {"7", "90"}, "Pod: enter 1–6"},
        {"Pod0", "force_water", {"0"}, "Pod: enter 1–6"},
        {"Slave7", "slave_sensors", {"7"}, "Slave: enter 1–6"},
        {"ErasedSlave0", "clean_slave_his", {"0"}, "Slave: enter 1–6"},
        {"ID7", "config_slave", {"7", "4"}, "ID: enter 1–6"},
        {"Pod3OnSlave7", "change_pods_param", {"1", "1", "7", "2", "2", "3"}, "Pod 3 slave: enter 1–6"},
        {"WaterMode256", "change_water_mode", {"256"}, "Water mode: enter 0–255"},
    };
    return cases;
}

}  // namespace test_support
