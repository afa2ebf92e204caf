// SPDX-License-Identifier: MIT
// A full disk for the test process: while it lasts, a write past the limit fails with EFBIG ("File too large"). POSIX only.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace test_support {

class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~file_size_limit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

private:
    void (*old_handler_)(int);  // SIGXFSZ would end the process
    rlimit old_{};
};

}  // namespace test_support
