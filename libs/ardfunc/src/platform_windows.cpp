// SPDX-License-Identifier: MIT
// Files on Windows: staged as a temporary file in the target's folder, moved under its name, with or without replacing; read.
#include "platform.hpp"

#include <windows.h>

#include <cerrno>
#include <system_error>

namespace ardfunc::platform {

namespace {

// The errno of a Windows error, so that messages read the same on every system.
int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_NAME: return EINVAL;
    default: return EIO;
    }
}

[[noreturn]] void fail(DWORD error) { throw std::system_error(errno_of(error), std::generic_category()); }

bool taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// Names travel as UTF-8; Windows takes them as UTF-16.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length == 0) fail(::GetLastError());
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, out.data(), length);
    return out;
}

std::wstring in_folder(const std::filesystem::path& folder, const std::string& name) {
    return folder.empty() ? wide(name) : folder.wstring() + L"\\" + wide(name);
}

}  // namespace

struct staged_file::state {
    std::filesystem::path folder;
    std::wstring temporary;  // removed unless named
};

staged_file::staged_file(const std::filesystem::path& folder, const std::string& first_name, std::string text)
    : state_(new state{folder, {}}) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring path = in_folder(folder, temporary_name(first_name));
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                          nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (taken(error)) continue;
            fail(error);
        }
        const char* p = text.data();
        std::size_t left = text.size();
        DWORD error = 0;
        while (left > 0 && error == 0) {
            const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
            DWORD written = 0;
            if (!::WriteFile(file, p, chunk, &written, nullptr)) error = ::GetLastError();
            p += written;
            left -= written;
        }
        if (error == 0 && !::FlushFileBuffers(file)) error = ::GetLastError();
        if (!::CloseHandle(file) && error == 0) error = ::GetLastError();
        if (error != 0) {
            ::DeleteFileW(path.c_str());
            fail(error);
        }
        state_->temporary = path;
        return;
    }
    fail(ERROR_FILE_EXISTS);
}

staged_file::~staged_file() {
    if (!state_->temporary.empty()) ::DeleteFileW(state_->temporary.c_str());
}

bool staged_file::take_name(const std::string& name) {
    // No MOVEFILE_REPLACE_EXISTING: a taken name fails. Write-through returns
    // only once the move is on disk, which is the folder's sync here.
    const std::wstring target = in_folder(state_->folder, name);
    if (::MoveFileExW(state_->temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        state_->temporary.clear();
        return true;
    }
    const DWORD error = ::GetLastError();
    if (taken(error)) return false;
    fail(error);
}

void staged_file::replace_name(const std::string& name) {
    const std::wstring target = in_folder(state_->folder, name);
    if (!::MoveFileExW(state_->temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        fail(::GetLastError());
    }
    state_->temporary.clear();
}

file_reader::file_reader(const std::filesystem::path& path) {
    // Shared every way, as other programs open files: the unit's log may be
    // open in an editor, or be renamed meanwhile.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = errno_of(::GetLastError());
        return;
    }
    // A pipe or a device put in the file's place is not read: a read of
    // either can wait forever.
    LARGE_INTEGER size{};
    ::SetLastError(NO_ERROR);
    const DWORD type = ::GetFileType(file);
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
        error_ = errno_of(::GetLastError());
    } else if (type != FILE_TYPE_DISK) {
        refused_ = refusal::not_regular;
    } else if (!::GetFileSizeEx(file, &size)) {
        error_ = errno_of(::GetLastError());
    }
    if (error_ != 0 || refused_ != refusal::none) {
        ::CloseHandle(file);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    size_at_open_ = static_cast<std::uint64_t>(size.QuadPart);
}

file_reader::~file_reader() {
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::size_t file_reader::read(char* into, std::size_t room) {
    if (handle_ == -1 || error_ != 0) return 0;
    const DWORD chunk = room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room);
    DWORD got = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), into, chunk, &got, nullptr)) {
        error_ = errno_of(::GetLastError());
        return 0;
    }
    read_so_far_ += got;
    if (got == 0 && chunk != 0 && read_so_far_ < size_at_open_) cut_short_ = true;
    return got;
}

void sync_folder(const std::filesystem::path&) {}

std::tm local_time(std::time_t when) {
    std::tm local{};
    ::localtime_s(&local, &when);
    return local;
}

}  // namespace ardfunc::platform
