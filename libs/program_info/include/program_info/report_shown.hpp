// SPDX-License-Identifier: MIT
// Tells scripts when a window program's first screen is up: the start-up benchmark and
// the package check wait for the line "shown" on stdout.
#pragma once

#include <QTimer>
#include <QtGlobal>
#include <cstdio>

namespace program_info {

// Call after show(), before exec(). SLAVE_CONFIG_REPORT_SHOWN is the older name, still honoured.
inline void report_shown_when_asked() {
    if (!qEnvironmentVariableIsSet("PLANT_TOOLS_REPORT_SHOWN") && !qEnvironmentVariableIsSet("SLAVE_CONFIG_REPORT_SHOWN"))
        return;
    QTimer::singleShot(0, [] {
        std::puts("shown");
        std::fflush(stdout);
    });
}

}  // namespace program_info
