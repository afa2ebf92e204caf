// SPDX-License-Identifier: GPL-3.0-or-later
// The native Windows port: an overlapped handle, one ReadFile per byte whose
// wait we time ourselves, and a Cancel from another thread as an event that
// wait also watches.
// Qt's adapter waits with WaitCommEvent, which Wine ends at once on a COM name
// mapped to a pseudo-terminal; this way works there and on real COM ports alike.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "serial/device_name.hpp"
#include "serial/modem_lines.hpp"
#include "serial/open_failure.hpp"
#include "serial/port.hpp"

namespace serial {

namespace {

// The system's own words for an error code, without the closing full stop,
// as the other adapter's texts are.
std::string system_text(DWORD code) {
    wchar_t* words = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<LPWSTR>(&words), 0, nullptr);
    QString text = length > 0 ? QString::fromWCharArray(words, static_cast<qsizetype>(length)).trimmed()
                              : QString("Windows error %1").arg(code);
    if (words != nullptr) ::LocalFree(words);
    if (text.endsWith('.')) text.chop(1);
    return text.toStdString();
}

open_failure_facts facts_of_failure(const std::string& device, DWORD code) {
    open_failure_facts f;
    f.path = port_display_name(device);
    f.system_text = system_text(code);
    f.refusal = windows_open_refusal(code);
    return f;
}

DWORD milliseconds_of(std::chrono::milliseconds d) {
    return static_cast<DWORD>(std::clamp<long long>(d.count(), 0, MAXDWORD - 1));
}

class windows_serial_port final : public port {
public:
    windows_serial_port(HANDLE handle, std::chrono::milliseconds timeout)
        : handle_(handle),
          timeout_(timeout),
          read_done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          write_done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          cancel_signal_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~windows_serial_port() override {
        close();
        for (HANDLE event : {read_done_, write_done_, cancel_signal_}) {
            if (event != nullptr) ::CloseHandle(event);
        }
    }
    windows_serial_port(const windows_serial_port&) = delete;
    windows_serial_port& operator=(const windows_serial_port&) = delete;

    bool events_made() const { return read_done_ != nullptr && write_done_ != nullptr && cancel_signal_ != nullptr; }
    // The line is set as asked: the settle time runs from now.
    void line_set(std::chrono::milliseconds settle) { settle_for(settle); }

    void write(const ardfunc::frame& send_d) override {
        check_usable();
        OVERLAPPED done{};
        done.hEvent = write_done_;
        const auto size = static_cast<DWORD>(send_d.size());
        const BOOL started = ::WriteFile(handle_, send_d.data(), size, nullptr, &done);
        const std::optional<DWORD> written = finish(started, done, milliseconds_of(timeout_), "Write failed");
        if (!written) fail("Write timed out");
        if (*written != size) {
            fail("Write failed: " + std::to_string(*written) + " of " + std::to_string(size) + " bytes written");
        }
    }

    // One overlapped ReadFile per byte. The driver may end one with nothing
    // before our time-out (its own, set alike); then another is started. A
    // cancel is not looked for before: the wait sees it (see finish).
    std::optional<ardfunc::byte> read_byte() override {
        using namespace std::chrono;
        check_open_and_settled();
        const auto deadline = steady_clock::now() + timeout_;
        for (;;) {
            const auto left = ceil<milliseconds>(deadline - steady_clock::now());
            if (left <= milliseconds::zero()) return std::nullopt;
            ardfunc::byte b = 0;
            OVERLAPPED done{};
            done.hEvent = read_done_;
            const BOOL started = ::ReadFile(handle_, &b, 1, nullptr, &done);
            const std::optional<DWORD> read = finish(started, done, milliseconds_of(left), "Read failed");
            if (!read) return std::nullopt;
            if (*read == 1) return b;
        }
    }

    void discard_pending_input() override {
        check_usable();
        purge_input();
    }

    // What the driver holds is read first, so that it can be told.
    std::optional<ardfunc::frame> discard_and_report_pending_input() override {
        check_usable();
        DWORD errors = 0;
        COMSTAT state{};
        if (!::ClearCommError(handle_, &errors, &state)) {
            purge_input();
            return std::nullopt;
        }
        ardfunc::frame pending(state.cbInQue);
        if (!pending.empty()) {
            OVERLAPPED done{};
            done.hEvent = read_done_;
            const BOOL started =
                ::ReadFile(handle_, pending.data(), static_cast<DWORD>(pending.size()), nullptr, &done);
            pending.resize(finish(started, done, milliseconds_of(timeout_), "Read failed").value_or(0));
        }
        purge_input();
        return pending;
    }

    bool is_open() const override { return handle_ != INVALID_HANDLE_VALUE; }

    void close() override {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

    // Touches no handle but the signal's: the waiting thread ends its own
    // call (see finish), so a cancel never meets a closing port.
    void cancel() override {
        cancelled_ = true;
        ::SetEvent(cancel_signal_);
    }
    void clear_cancel() override {
        cancelled_ = false;
        ::ResetEvent(cancel_signal_);
    }

protected:
    bool cancelled_before(std::chrono::steady_clock::time_point deadline) override {
        using namespace std::chrono;
        for (;;) {
            const auto left = ceil<milliseconds>(deadline - steady_clock::now());
            if (left <= milliseconds::zero()) return false;
            if (::WaitForSingleObject(cancel_signal_, milliseconds_of(left)) == WAIT_OBJECT_0) return true;
        }
    }

private:
    [[noreturn]] void fail(const std::string& what, DWORD code) { fail(what + ": " + system_text(code)); }
    // The failure is final: the port is closed, and the caller tells it once.
    [[noreturn]] void fail(const std::string& reason) {
        close();
        throw ardfunc::serial_error(reason);
    }

    void purge_input() {
        if (!::PurgeComm(handle_, PURGE_RXCLEAR)) fail("Discarding input failed", ::GetLastError());
    }

    // A closed port refuses every call; a unit still settling after the
    // opening is waited for.
    void check_open_and_settled() {
        if (handle_ == INVALID_HANDLE_VALUE) throw ardfunc::serial_error("The port is closed");
        wait_until_settled();
    }
    // The same, and a cancelled port refuses the call before anything reaches the line.
    void check_usable() {
        if (cancelled_) throw ardfunc::operation_cancelled();
        check_open_and_settled();
    }

    // Ends an overlapped call that `started` began: the bytes it moved, or
    // nothing once `wait_ms` passed (the call is cancelled then). A cancelled
    // port makes it throw operation_cancelled; a failed call, serial_error.
    std::optional<DWORD> finish(BOOL started, OVERLAPPED& done, DWORD wait_ms, const std::string& what) {
        DWORD moved = 0;
        if (!started) {
            if (const DWORD code = ::GetLastError(); code != ERROR_IO_PENDING) fail(what, code);
            // The cancel signal stays set until clear_cancel: it ends this
            // wait whether the Cancel came before the call began or during it.
            const HANDLE events[] = {done.hEvent, cancel_signal_};
            const DWORD woken = ::WaitForMultipleObjects(2, events, FALSE, wait_ms);
            if (woken != WAIT_OBJECT_0) {
                ::CancelIoEx(handle_, &done);
                const DWORD code = ::GetOverlappedResult(handle_, &done, &moved, TRUE) ? ERROR_SUCCESS : ::GetLastError();
                if (woken == WAIT_OBJECT_0 + 1) throw ardfunc::operation_cancelled();
                // It may have ended as the time ran out: what it moved still counts.
                if (moved > 0) return moved;
                if (code != ERROR_SUCCESS && code != ERROR_OPERATION_ABORTED) fail(what, code);
                return std::nullopt;
            }
        }
        if (!::GetOverlappedResult(handle_, &done, &moved, FALSE)) fail(what, ::GetLastError());
        // Done at once, with the port cancelled: refused, as every call is until clear_cancel.
        if (cancelled_) throw ardfunc::operation_cancelled();
        return moved;
    }

    HANDLE handle_;
    std::chrono::milliseconds timeout_;
    HANDLE read_done_;
    HANDLE write_done_;
    HANDLE cancel_signal_;  // set by cancel(), until clear_cancel()
    std::atomic<bool> cancelled_{false};
};

}  // namespace

open_outcome open_serial_port(const std::string& device, long long speed, std::chrono::milliseconds timeout,
                               const line_options& options) {
    if (const std::string refused = speed_refusal(speed); !refused.empty()) return {nullptr, refused};
    const std::wstring name = QString::fromStdString(device).toStdWString();
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {nullptr, open_failure_reason(facts_of_failure(device, ::GetLastError()))};
    auto opened = std::make_unique<windows_serial_port>(handle, timeout);
    const auto refuse = [&](DWORD code) {
        return open_outcome{nullptr, port_display_name(device) + ": " + system_text(code)};
    };
    if (!opened->events_made()) return refuse(::GetLastError());

    // The whole line in one call: speed, 8N1, no flow control; DTR and RTS as
    // asked (on, as a POSIX system leaves them on opening, unless told).
    DCB line{};
    line.DCBlength = sizeof line;
    if (!::GetCommState(handle, &line)) return refuse(::GetLastError());
    line.BaudRate = static_cast<DWORD>(speed);
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fDsrSensitivity = FALSE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    line.fErrorChar = FALSE;
    line.fNull = FALSE;
    line.fAbortOnError = FALSE;
    // The modem lines as the other adapter sets them, here into the line's settings.
    struct dcb_lines final : modem_lines {
        DCB& dcb;
        explicit dcb_lines(DCB& d) : dcb(d) {}
        std::string set(modem_line which, bool raised) override {
            if (which == modem_line::dtr) dcb.fDtrControl = raised ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
            else dcb.fRtsControl = raised ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
            return {};
        }
    } lines(line);
    set_modem_lines(lines, options);
    if (!::SetCommState(handle, &line)) return refuse(::GetLastError());

    // A read ends as soon as a byte is there, or with nothing after the
    // time-out. Wine ignores the time-out on a pseudo-terminal, so every wait
    // is timed by us as well.
    COMMTIMEOUTS waits{};
    waits.ReadIntervalTimeout = MAXDWORD;
    waits.ReadTotalTimeoutMultiplier = MAXDWORD;
    waits.ReadTotalTimeoutConstant = milliseconds_of(timeout);
    if (!::SetCommTimeouts(handle, &waits)) return refuse(::GetLastError());
    opened->line_set(options.settle);
    return {std::move(opened), {}};
}

}  // namespace serial
