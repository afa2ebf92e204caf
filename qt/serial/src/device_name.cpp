// SPDX-License-Identifier: GPL-3.0-or-later
// The COM-name rules of each system.
#include "serial/device_name.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace serial {

namespace {

const std::string windows_devices = R"(\\.\)";  // the folder of Windows' device names

bool all_digits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number of a digits-only text that fits, or 0.
unsigned long long small_number(const std::string& s) {
    if (!all_digits(s) || s.size() > 9) return 0;
    return std::strtoull(s.c_str(), nullptr, 10);
}

// Windows reads "com5" as COM5.
bool starts_with_com(const std::string& s, name_system system) {
    if (s.size() < 3) return false;
    if (system == name_system::posix) return s.rfind("COM", 0) == 0;
    return std::equal(s.begin(), s.begin() + 3, "COM", [](char a, char b) { return (a & ~0x20) == b; });
}

// What follows "COM" as a person means it: blanks around it dropped, and the
// colon of DOS's device form ("COM5:", "5:") after a port's number.
std::string tidy(std::string rest, name_system system) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!rest.empty() && blank(rest.back())) rest.pop_back();
    std::size_t first = 0;
    while (first < rest.size() && blank(rest[first])) ++first;
    rest.erase(0, first);
    if (rest.size() > 1 && rest.back() == ':') {
        const std::string before = rest.substr(0, rest.size() - 1);
        const std::string number = starts_with_com(before, system) ? before.substr(3) : before;
        if (all_digits(number)) rest = before;
    }
    return rest;
}

std::string windows_device_path(const std::string& com_name) {
    std::string rest = starts_with_com(com_name, name_system::windows) ? com_name.substr(3) : com_name;
    rest = tidy(std::move(rest), name_system::windows);
    // "com5" typed into the entry, after the window's own "COM" (COM05 stays a name of its own).
    if (starts_with_com(rest, name_system::windows) && small_number(rest.substr(3)) >= 1 && rest[3] != '0') {
        rest.erase(0, 3);
    }
    if (rest.rfind("\\\\", 0) == 0) return rest;
    if (const unsigned long long n = small_number(rest); n >= 1) return windows_devices + "COM" + std::to_string(n);
    return windows_devices + rest;
}

std::string windows_port_entry_text(const std::string& path) {
    if (path.rfind(windows_devices, 0) != 0) return path;
    const std::string name = path.substr(windows_devices.size());
    // Only the number's own form maps back to it: COM05 is a name of its own.
    if (name.rfind("COM", 0) == 0 && small_number(name.substr(3)) >= 1 && name[3] != '0') return name.substr(3);
    return name;
}

std::string posix_device_path(const std::string& com_name) {
    std::string rest = starts_with_com(com_name, name_system::posix) ? com_name.substr(3) : com_name;
    rest = tidy(std::move(rest), name_system::posix);
    if (rest.find('/') != std::string::npos) return rest;
    if (const unsigned long long n = small_number(rest); n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
    return "/dev/" + rest;
}

std::string posix_port_entry_text(const std::string& path) {
    const std::string dev = "/dev/";
    if (path.rfind(dev, 0) != 0) return path;
    const std::string rest = path.substr(dev.size());
    if (rest.rfind("ttyS", 0) == 0 && all_digits(rest.substr(4)) && rest.size() <= 13) {
        return std::to_string(small_number(rest.substr(4)) + 1);
    }
    // A name of digits alone or one in a subfolder needs the whole path.
    if (rest.find('/') != std::string::npos || all_digits(rest)) return path;
    return rest;
}

}  // namespace

std::string device_path(const std::string& com_name, name_system system) {
    return system == name_system::windows ? windows_device_path(com_name) : posix_device_path(com_name);
}

std::string port_entry_text(const std::string& path, name_system system) {
    return system == name_system::windows ? windows_port_entry_text(path) : posix_port_entry_text(path);
}

std::string port_display_name(const std::string& path, name_system system) {
    if (system == name_system::windows && path.rfind(windows_devices, 0) == 0) return path.substr(windows_devices.size());
    return path;
}

}  // namespace serial
