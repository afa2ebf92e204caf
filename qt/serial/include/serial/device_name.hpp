// SPDX-License-Identifier: GPL-3.0-or-later
// From the name "COM{port entry}" to the device the serial layer opens, and back.
#pragma once

#include <string>

namespace serial {

// Whose rules name a device. Every function here takes it, so that both
// systems' rules are tested wherever the tests run.
enum class name_system { posix, windows };
#ifdef _WIN32
inline constexpr name_system this_system = name_system::windows;
#else
inline constexpr name_system this_system = name_system::posix;
#endif

// Both: blanks around the text after COM are dropped, and so is a colon after
// a port's number ("COM" + " 5" and "COM" + "COM5:" name the same port as "COM5").
// POSIX: a text holding "/" after COM is a path; COMn with n >= 1 is
// /dev/ttyS(n-1), as the first COM port is ttyS0; any other text names a
// device under /dev (COMttyACM0).
// Windows (COM in any case): COMn with n >= 1 is \\.\COMn, the form that also
// reaches COM10 and above; a text starting with \\ is the device path itself;
// any other text names a device in \\.\ (COMCNCA0 is \\.\CNCA0).
std::string device_path(const std::string& com_name, name_system system = this_system);

// The port entry's text that maps to the given device (the inverse above).
std::string port_entry_text(const std::string& device_path, name_system system = this_system);

// The device as users know it: COM5 for \\.\COM5 on Windows; elsewhere the path.
std::string port_display_name(const std::string& device_path, name_system system = this_system);

}  // namespace serial
