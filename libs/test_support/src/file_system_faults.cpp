// SPDX-License-Identifier: MIT
// The stand-ins for the C library's naming, sync and read calls that file_system_faults.hpp controls.
#include "test_support/file_system_faults.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>

namespace test_support {

file_system_faults& faults() {
    static file_system_faults instance;
    return instance;
}

}  // namespace test_support

namespace {

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Whether the file open on `fd` has a name that starts with `prefix`.
bool named_with(int fd, const std::string& prefix) {
    std::error_code ec;
    // Only the last part of the path is compared: "log" matches /tmp/a/log1.txt but not
    // /tmp/log/a.txt. A link that cannot be read counts as no match.
    const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    return !ec && path.filename().string().starts_with(prefix);
}

void signal_if_asked() {
    if (const int signal = test_support::faults().signal_when_naming) std::raise(signal);
}

int refuse(int err) {
    errno = err;
    return -1;
}

}  // namespace

extern "C" int link(const char* from, const char* to) noexcept {
    if (test_support::faults().no_hard_links) return refuse(EPERM);
    static const auto c_link = real<int (*)(const char*, const char*)>("link");
    return c_link(from, to);
}

extern "C" int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) noexcept {
    // Raised before the name is made, and even when the link is then refused.
    signal_if_asked();
    if (test_support::faults().no_hard_links) return refuse(EPERM);
    static const auto c_linkat = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int result = c_linkat(from_dir, from, to_dir, to, flags);
    if (result == 0) test_support::faults().note("link");
    return result;
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) noexcept {
    signal_if_asked();
    // A renameat2 without RENAME_NOREPLACE still goes through.
    if ((flags & RENAME_NOREPLACE) && test_support::faults().no_refusing_rename) return refuse(EINVAL);
    static const auto c_renameat2 = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const int result = c_renameat2(from_dir, from, to_dir, to, flags);
    if (result == 0) test_support::faults().note("rename");
    return result;
}

extern "C" int rename(const char* from, const char* to) noexcept {
    if (const int err = test_support::faults().failing_rename) return refuse(err);
    static const auto c_rename = real<int (*)(const char*, const char*)>("rename");
    const int result = c_rename(from, to);
    if (result == 0) test_support::faults().note("rename");
    return result;
}

extern "C" int fsync(int fd) {
    struct stat info {};
    // Noted before the sync is tried, so the event tells of the attempt and its place in the
    // order, not of its success.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) test_support::faults().note("sync folder");
    const std::string& prefix = test_support::faults().failing_sync_prefix;
    if (!prefix.empty() && named_with(fd, prefix)) return refuse(EIO);
    static const auto c_fsync = real<int (*)(int)>("fsync");
    return c_fsync(fd);
}

extern "C" ssize_t read(int fd, void* into, std::size_t size) {
    test_support::file_system_faults& f = test_support::faults();
    // lseek by 0 reads the offset without moving it. Only the starting offset counts: with
    // failing_read_from at 4096, a read of 8192 bytes from 0 goes through whole and the next one
    // fails.
    if (!f.failing_read_prefix.empty() && named_with(fd, f.failing_read_prefix) &&
        ::lseek(fd, 0, SEEK_CUR) >= f.failing_read_from) {
        return refuse(EIO);
    }
    // The cut comes before the real read, which then starts at or past the new end and returns 0,
    // end of file, instead of an error.
    if (!f.cut_short_prefix.empty() && named_with(fd, f.cut_short_prefix) &&
        ::lseek(fd, 0, SEEK_CUR) >= f.failing_read_from) {
        ::truncate(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).c_str(), f.failing_read_from);
    }
    static const auto c_read = real<ssize_t (*)(int, void*, std::size_t)>("read");
    return c_read(fd, into, size);
}

extern "C" int stat(const char* path, struct stat* info) noexcept {
    static const auto c_stat = real<int (*)(const char*, struct stat*)>("stat");
    const int result = c_stat(path, info);
    std::string& prefix = test_support::faults().fifo_after_look_prefix;
    if (result == 0 && !prefix.empty() && S_ISREG(info->st_mode) &&
        std::filesystem::path(path).filename().string().starts_with(prefix)) {
        // Cleared first so that the swap happens once. The caller's info was filled before it and
        // still describes a regular file.
        prefix.clear();
        ::unlink(path);
        ::mkfifo(path, 0600);
    }
    return result;
}
