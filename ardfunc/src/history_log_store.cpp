/*
 * Saves a history so that its final name appears only once the whole text is on disk. The text is
 * built in memory, written to a temporary file in the target folder, synced, and then linked under
 * the first free name. A failing system call removes the temporary file and surfaces as a
 * log_write_error with file name and reason.
 */
#include "ardfunc/history_log_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <system_error>

namespace ardfunc {

namespace {

std::string reason(int err) { return std::generic_category().message(err); }

[[noreturn]] void fail(const std::string& name, int err) { throw log_write_error(name + ": " + reason(err)); }

// 0 once the whole text is written, or the errno that stopped it.
int write_all(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // A write may accept only part of the text, so pointer and count move by what was taken
        // and the rest is tried again.
        const ssize_t written = ::write(fd, p, left);
        if (written < 0) {
            // A signal came before any byte was written; the same range is simply retried.
            if (errno == EINTR) continue;
            return errno;
        }
        p += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Links `temp` under the first free name; never replaces an existing file.
std::filesystem::path link_free_name(const std::filesystem::path& folder, const std::string& stem,
                                     const std::filesystem::path& temp) {
    for (int copy = 1;; ++copy) {
        const std::string name = stem + (copy == 1 ? "" : " (" + std::to_string(copy) + ")") + ".txt";
        const std::filesystem::path target = folder / name;
        // link refuses a taken name in the same step that would claim it, so two saves in one
        // minute get separate files. The temporary name stays until the caller unlinks it.
        if (::link(temp.c_str(), target.c_str()) == 0) return target;
        if (errno == EEXIST) continue;
        // A file system without hard links: fall back to a rename, checked.
        if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP) {
            std::error_code ec;
            if (std::filesystem::exists(target, ec)) continue;
            if (::rename(temp.c_str(), target.c_str()) == 0) return target;
        }
        // Here errno comes from link or, after the fallback, from rename.
        fail(name, errno);
    }
}

}  // namespace

std::filesystem::path save_history_log(const std::filesystem::path& folder, const std::tm& local_time,
                                       const std::vector<history_record>& data) {
    std::ostringstream text(std::ios::binary);
    wirte_history_file(text, data);

    const std::string stem = history_log_stem(local_time);
    const std::string first_name = stem + ".txt";
    // It lies in the target folder because link and rename cannot cross file systems. mkstemp
    // overwrites the six X in place, hence the mutable string.
    std::string temp_name = (folder / ("." + stem + ".txt.partial-XXXXXX")).string();
    const int fd = ::mkstemp(temp_name.data());
    if (fd < 0) fail(first_name, errno);
    const std::filesystem::path temp = temp_name;
    // mkstemp creates the file private; a log gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    int err = write_all(fd, text.str());
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    // The close runs even after an error, to free the descriptor, but the first error is the one
    // kept.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        // err was saved earlier because unlink may change errno.
        fail(first_name, err);
    }
    try {
        const std::filesystem::path target = link_free_name(folder, stem, temp);
        ::unlink(temp.c_str());
        return target;
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

}  // namespace ardfunc
