// SPDX-License-Identifier: MIT
// Files on POSIX systems: staged as an unnamed file linked in once whole, or a hidden temporary moved, with or without replacing; read.
#include "platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace ardfunc::platform {

namespace {

[[noreturn]] void fail(int err) { throw std::system_error(err, std::generic_category()); }

// 0 once the whole text is written and on disk, or the errno that stopped it.
int write_durably(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += written;
        left -= static_cast<std::size_t>(written);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

std::string in_folder(const std::filesystem::path& folder, const std::string& name) {
    return folder.empty() ? name : (folder / name).string();
}

// What linkat says where the file system keeps no second name for a file
// (FAT, exFAT), or where /proc is missing.
bool cannot_link(int err) {
    return err == EPERM || err == EOPNOTSUPP || err == ENOTSUP || err == EXDEV || err == ENOENT;
}

}  // namespace

struct staged_file::state {
    std::filesystem::path folder;
    std::string first_name;
    std::string text;
    int unnamed_fd = -1;          // an O_TMPFILE file, gone by itself if the program dies
    std::string temporary;        // else a hidden file of our own, removed unless named
    bool rename_refuses = true;   // renameat2 can refuse to replace here

    void stage_temporary() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = in_folder(folder, temporary_name(first_name));
            if (create_exclusively(path)) {
                temporary = path;
                return;
            }
        }
        fail(EEXIST);
    }

    // rename takes only a named file: an unnamed one gets a hidden name first.
    void name_unnamed_file() {
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed_fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = in_folder(folder, temporary_name(first_name));
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                ::close(unnamed_fd);
                unnamed_fd = -1;
                temporary = path;
                return;
            }
            if (errno == EEXIST) continue;
            if (!cannot_link(errno)) fail(errno);
            ::close(unnamed_fd);
            unnamed_fd = -1;
            stage_temporary();
            return;
        }
        fail(EEXIST);
    }

    // Creates `target` only if no file has that name, and removes it again
    // unless the whole text reaches the disk under it. Also how a name is
    // taken without rename's help: a log made meanwhile is never replaced.
    bool create_exclusively(const std::string& target) {
        // 0666 so that the umask gives the log the usual permissions.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) return false;
            fail(errno);
        }
        int err = write_durably(fd, text);
        if (::close(fd) != 0 && err == 0) err = errno;
        if (err != 0) {
            ::unlink(target.c_str());
            fail(err);
        }
        return true;
    }
};

staged_file::staged_file(const std::filesystem::path& folder, const std::string& first_name, std::string text)
    : state_(new state{folder, first_name, std::move(text), -1, {}, true}) {
    const std::string where = folder.empty() ? "." : folder.string();
    const int fd = ::open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Not every file system has unnamed files; a real fault shows again below.
        state_->stage_temporary();
        return;
    }
    if (const int err = write_durably(fd, state_->text)) {
        ::close(fd);
        fail(err);
    }
    state_->unnamed_fd = fd;
}

staged_file::~staged_file() {
    if (state_->unnamed_fd >= 0) ::close(state_->unnamed_fd);
    if (!state_->temporary.empty()) ::unlink(state_->temporary.c_str());
}

bool staged_file::take_name(const std::string& name) {
    state& s = *state_;
    const std::string target = in_folder(s.folder, name);
    if (s.unnamed_fd >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(s.unnamed_fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            ::close(s.unnamed_fd);
            s.unnamed_fd = -1;
            return true;
        }
        if (errno == EEXIST) return false;
        if (!cannot_link(errno)) fail(errno);
        ::close(s.unnamed_fd);
        s.unnamed_fd = -1;
        s.stage_temporary();
    }
    if (s.rename_refuses) {
        if (::renameat2(AT_FDCWD, s.temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            s.temporary.clear();
            return true;
        }
        if (errno == EEXIST) return false;
        if (errno != EINVAL && errno != ENOSYS) fail(errno);
        s.rename_refuses = false;
    }
    return s.create_exclusively(target);
}

void staged_file::replace_name(const std::string& name) {
    state& s = *state_;
    if (s.unnamed_fd >= 0) s.name_unnamed_file();
    if (::rename(s.temporary.c_str(), in_folder(s.folder, name).c_str()) != 0) fail(errno);
    s.temporary.clear();
}

file_reader::file_reader(const std::filesystem::path& path) {
    // Without waiting: a FIFO swapped in after the file was looked at would
    // otherwise wait for a writer forever. No terminal becomes ours either.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error_ = errno;
    } else if (S_ISDIR(info.st_mode)) {
        refused_ = refusal::folder;
    } else if (!S_ISREG(info.st_mode)) {
        refused_ = refusal::not_regular;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error_ = errno;
    }
    if (error_ != 0 || refused_ != refusal::none) {
        ::close(fd);
        return;
    }
    handle_ = fd;
    size_at_open_ = static_cast<std::uint64_t>(info.st_size);
}

file_reader::~file_reader() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::size_t file_reader::read(char* into, std::size_t room) {
    if (handle_ < 0 || error_ != 0) return 0;
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle_), into, room);
        if (got > 0) {
            read_so_far_ += static_cast<std::uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
        if (got == 0) {
            if (room != 0 && read_so_far_ < size_at_open_) cut_short_ = true;
            return 0;
        }
        if (errno != EINTR) {
            error_ = errno;
            return 0;
        }
    }
}

void sync_folder(const std::filesystem::path& folder) {
    const std::string where = folder.empty() ? "." : folder.string();
    const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(errno);
    // Some file systems cannot sync a folder (EINVAL); their names are as safe as they get.
    const int err = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    if (err != 0) fail(err);
}

std::tm local_time(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    return local;
}

}  // namespace ardfunc::platform
