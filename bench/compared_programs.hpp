// SPDX-License-Identifier: GPL-3.0-or-later
// The programs a benchmark starts: their command line as exec wants it, and
// the PATH or LABEL=PATH arguments that compare builds side by side.
#pragma once

#include <string>
#include <vector>

namespace bench {

// `command` (a program, then its arguments) as the null-ended argv of exec;
// it points into `command`, which must outlive it.
inline std::vector<char*> exec_argv(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// A program under test and the label its figures are printed with: "" for a
// plain PATH, "before-" for before=PATH.
struct labelled_program {
    std::string label;
    std::string path;
};

// argv[first] onwards, each a PATH or a LABEL=PATH.
inline std::vector<labelled_program> labelled_programs(int argc, char** argv, int first) {
    std::vector<labelled_program> programs;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t equals = arg.find('=');
        if (equals == std::string::npos) programs.push_back({"", arg});
        else programs.push_back({arg.substr(0, equals) + "-", arg.substr(equals + 1)});
    }
    return programs;
}

}  // namespace bench
