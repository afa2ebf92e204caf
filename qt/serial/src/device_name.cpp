#include "serial/device_name.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace serial {

namespace {

bool all_digits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number of a digits-only text that fits, or 0.
unsigned long long small_number(const std::string& s) {
    if (!all_digits(s) || s.size() > 9) return 0;
    return std::strtoull(s.c_str(), nullptr, 10);
}

}  // namespace

std::string device_path(const std::string& com_name) {
#ifdef _WIN32
    return com_name;
#else
    const std::string rest = com_name.rfind("COM", 0) == 0 ? com_name.substr(3) : com_name;
    if (rest.find('/') != std::string::npos) return rest;
    if (const unsigned long long n = small_number(rest); n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
    return "/dev/" + rest;
#endif
}

std::string port_entry_text(const std::string& path) {
#ifdef _WIN32
    return path.rfind("COM", 0) == 0 ? path.substr(3) : path;
#else
    const std::string dev = "/dev/";
    if (path.rfind(dev, 0) != 0) return path;
    const std::string rest = path.substr(dev.size());
    if (rest.rfind("ttyS", 0) == 0 && all_digits(rest.substr(4)) && rest.size() <= 13) {
        return std::to_string(small_number(rest.substr(4)) + 1);
    }
    // A name of digits alone or one in a subfolder needs the whole path.
    if (rest.find('/') != std::string::npos || all_digits(rest)) return path;
    return rest;
#endif
}

}  // namespace serial
