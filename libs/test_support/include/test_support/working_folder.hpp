// SPDX-License-Identifier: MIT
// The process's working folder moved for one scope, for tests of what is
// resolved against it (a relative device name, a log written by podctl).
#pragma once

#include <filesystem>

namespace test_support {

class working_folder {
public:
    explicit working_folder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~working_folder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    working_folder(const working_folder&) = delete;
    working_folder& operator=(const working_folder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace test_support
