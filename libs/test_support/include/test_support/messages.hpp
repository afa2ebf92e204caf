// SPDX-License-Identifier: MIT
// Expected messages written the way a user reads them: info("Success", ...).
#pragma once

#include <string>
#include <utility>

#include "ardfunc/report.hpp"

namespace test_support {

using box = ardfunc::message;

inline box info(std::string title, std::string text) {
    return {ardfunc::box_kind::information, std::move(title), std::move(text)};
}
inline box warning(std::string title, std::string text) {
    return {ardfunc::box_kind::warning, std::move(title), std::move(text)};
}
inline box error(std::string title, std::string text) {
    return {ardfunc::box_kind::error, std::move(title), std::move(text)};
}

}  // namespace test_support
