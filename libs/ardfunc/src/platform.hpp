// SPDX-License-Identifier: MIT
// The library's few operating-system calls: a file staged, then named without replacing (a log) or replacing (a whole file); a file read; local time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace ardfunc::platform {

// The whole text of a new file, written and flushed to disk but carrying no
// name another program would take for a log. Failures throw std::system_error
// with a generic (errno) code, on every system.
class staged_file {
public:
    // `first_name` only names the temporary file where one is needed.
    staged_file(const std::filesystem::path& folder, const std::string& first_name, std::string text);
    ~staged_file();  // removes whatever was not given a name
    staged_file(const staged_file&) = delete;
    staged_file& operator=(const staged_file&) = delete;

    // Gives the text the file name `name` (UTF-8) in the folder; false when a
    // file of that name exists, which is never replaced. Once true, the file is
    // no longer staged.
    bool take_name(const std::string& name);
    // Gives the text the file name `name` in the folder, replacing a file of
    // that name. The file is then no longer staged.
    void replace_name(const std::string& name);

private:
    struct state;
    std::unique_ptr<state> state_;
};

// A hidden name for the temporary file of the log `first_name`, different at
// each call: ".NAME.partial-" and eight random letters and digits.
inline std::string temporary_name(const std::string& first_name) {
    static thread_local std::mt19937 random{std::random_device{}()};
    const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = "." + first_name + ".partial-";
    for (int i = 0; i < 8; ++i) name += digits[random() % 36];
    return name;
}

// A file read from its start in pieces. Failures are errno values, on every
// system, and never thrown: a log on a stick pulled mid-read is a value.
// Only a regular file is read: it is opened without waiting (a FIFO put in
// the file's place would wait for a writer) and what was opened is looked at
// before anything is read; anything else is closed at once.
class file_reader {
public:
    explicit file_reader(const std::filesystem::path& path);  // error() and refused() say whether it opened
    ~file_reader();
    file_reader(const file_reader&) = delete;
    file_reader& operator=(const file_reader&) = delete;

    // What the name led to, when it was no regular file.
    enum class refusal { none, folder, not_regular };
    refusal refused() const { return refused_; }

    // Up to `room` bytes into `into`: how many; 0 at the end, and after a
    // failure, which error() then names.
    std::size_t read(char* into, std::size_t room);
    int error() const { return error_; }
    // Whether the file ended short of the size it had when it was opened:
    // cut short while it was read.
    bool cut_short() const { return cut_short_; }

private:
    std::intptr_t handle_ = -1;
    int error_ = 0;
    refusal refused_ = refusal::none;
    std::uint64_t size_at_open_ = 0;
    std::uint64_t read_so_far_ = 0;
    bool cut_short_ = false;
};

// Makes the folder's entries (a name just given) survive a power cut.
void sync_folder(const std::filesystem::path& folder);

std::tm local_time(std::time_t when);

}  // namespace ardfunc::platform
