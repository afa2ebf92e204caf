// SPDX-License-Identifier: MIT
// A CSV as the library writes it (CR LF rows, no quoted cells in the rows a test reads), split for checking.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The rows of `text`, without their line ends; an unfinished last row is left out.
inline std::vector<std::string> csv_rows(const std::string& text) {
    std::vector<std::string> rows;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        rows.push_back(text.substr(at, end - at));
    }
    return rows;
}

// The cells of one row that holds no quoted cell.
inline std::vector<std::string> csv_fields(const std::string& row) {
    std::vector<std::string> fields(1);
    for (char ch : row) {
        if (ch == ',') fields.emplace_back();
        else fields.back() += ch;
    }
    return fields;
}

}  // namespace test_support
