// From the name "COM{port entry}" to the device the serial layer opens.
#pragma once

#include <string>

namespace serial {

// On Windows the name as it stands. Elsewhere: a text holding "/" after COM is
// a path; COMn with n >= 1 is /dev/ttyS(n-1), as the first COM port is
// ttyS0; any other text names a device under /dev (COMttyACM0).
std::string device_path(const std::string& com_name);

// The port entry's text that maps to the given device (the inverse above).
std::string port_entry_text(const std::string& device_path);

}  // namespace serial
