// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt serial adapter, for Linux: blocking reads that sleep until a byte,
// the deadline or a cancel, whichever comes first.
#include "serial/qt_serial_port.hpp"

#include <QElapsedTimer>
#include <algorithm>
#include <filesystem>

#include "serial/modem_lines.hpp"
#include "serial/open_failure.hpp"

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <tuple>
#include <vector>

namespace serial {

namespace {

std::string text(const QString& s) { return s.toStdString(); }

// Qt's lock file for a port: the name without "/dev/", "/" read as "_",
// in the first of these folders it could use.
std::optional<long long> lock_holder(const std::string& path) {
    std::string name = path.rfind("/dev/", 0) == 0 ? path.substr(5) : path;
    std::replace(name.begin(), name.end(), '/', '_');
    for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp",
                               "/var/lock/lockdev", "/run/lock"}) {
        std::ifstream lock(std::string(folder) + "/LCK.." + name);
        long long pid = 0;
        if (lock >> pid && pid > 0) return pid;
    }
    return std::nullopt;
}

bool user_listed_in(gid_t gid) {
    const passwd* user = ::getpwuid(::getuid());
    if (user == nullptr) return false;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) return false;
    }
    groups.resize(static_cast<std::size_t>(count));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

bool session_has(gid_t gid) {
    if (::getegid() == gid) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Qt gives one error for a port another program holds and for missing
// rights: with rights to the device, the refusal can only be the lock.
open_failure_facts facts_of_failure(const QSerialPort& port, const std::string& path) {
    open_failure_facts f;
    f.path = path;
    f.system_text = text(port.errorString());
    if (port.error() != QSerialPort::PermissionError) return f;
    if (::access(path.c_str(), R_OK | W_OK) == 0) {
        f.refusal = open_refusal::in_use;
        f.lock_holder = lock_holder(path);
        return f;
    }
    f.refusal = open_refusal::no_rights;
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        const group* g = ::getgrgid(st.st_gid);
        f.owning_group = g != nullptr ? g->gr_name : std::to_string(st.st_gid);
        f.group_may_read_write = (st.st_mode & S_IRGRP) && (st.st_mode & S_IWGRP);
        f.user_in_group = user_listed_in(st.st_gid);
        f.session_in_group = session_has(st.st_gid);
    }
    return f;
}

}  // namespace

qt_serial_port::qt_serial_port(std::unique_ptr<QSerialPort> port, std::chrono::milliseconds timeout,
                               std::chrono::milliseconds settle)
    : port_(std::move(port)), timeout_(timeout), cancel_signal_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    settle_for(settle);
}

qt_serial_port::~qt_serial_port() {
    if (cancel_signal_ >= 0) ::close(cancel_signal_);
}

bool qt_serial_port::is_open() const { return port_->isOpen(); }

void qt_serial_port::close() {
    if (port_->isOpen()) port_->close();
}

void qt_serial_port::cancel() {
    cancelled_ = true;
    const std::uint64_t one = 1;
    (void)!::write(cancel_signal_, &one, sizeof one);
}

void qt_serial_port::clear_cancel() {
    cancelled_ = false;
    std::uint64_t count = 0;
    (void)!::read(cancel_signal_, &count, sizeof count);
}

void qt_serial_port::on_idle_failure(QObject* context, std::function<void(const std::string& why)> handler) {
    QObject::connect(port_.get(), &QSerialPort::errorOccurred, context,
                     [this, handler = std::move(handler)](QSerialPort::SerialPortError error) {
                         if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
                         handler(text(port_->errorString()));
                     });
}

void qt_serial_port::throw_if_cancelled() const {
    if (cancelled_) throw ardfunc::operation_cancelled();
}

void qt_serial_port::check_usable() {
    throw_if_cancelled();
    if (!port_->isOpen()) throw ardfunc::serial_error("The port is closed");
    wait_until_settled();
}

qt_serial_port::woken qt_serial_port::sleep_until(std::chrono::steady_clock::time_point deadline, bool with_port) {
    using namespace std::chrono;
    for (;;) {
        if (cancelled_) return woken::cancel;
        const auto left = deadline - steady_clock::now();
        if (left <= nanoseconds::zero()) return woken::deadline;
        pollfd fds[2] = {{cancel_signal_, POLLIN, 0}, {static_cast<int>(port_->handle()), POLLIN, 0}};
        const auto s = duration_cast<seconds>(left);
        const timespec wait{static_cast<time_t>(s.count()), static_cast<long>(duration_cast<nanoseconds>(left - s).count())};
        const int ready = ::ppoll(fds, with_port ? 2 : 1, &wait, nullptr);
        if (ready < 0 && errno != EINTR) fail("Waiting for the port failed");
        if (ready <= 0) continue;
        if (fds[0].revents != 0) return woken::cancel;
        return woken::port;
    }
}

bool qt_serial_port::cancelled_before(std::chrono::steady_clock::time_point deadline) {
    return sleep_until(deadline, false) == woken::cancel;
}

void qt_serial_port::fail(const std::string& what) {
    // After a hang-up Qt keeps the port "open" and lets writes seem to succeed;
    // closing it makes the failure final, reported once by the caller.
    const std::string reason = what + ": " + text(port_->errorString());
    close();
    throw ardfunc::serial_error(reason);
}

void qt_serial_port::write(const ardfunc::frame& send_d) {
    check_usable();
    const auto size = static_cast<qint64>(send_d.size());
    if (port_->write(reinterpret_cast<const char*>(send_d.data()), size) != size) fail("Write failed");
    // A frame fits the line's buffer: hand it over at once, and wait only if it did not.
    port_->flush();
    QElapsedTimer clock;
    clock.start();
    while (port_->bytesToWrite() > 0) {
        const auto left = timeout_.count() - clock.elapsed();
        if (left <= 0) fail("Write timed out");
        if (!port_->waitForBytesWritten(static_cast<int>(left))) {
            if (port_->error() == QSerialPort::TimeoutError) {
                port_->clearError();
                continue;
            }
            if (port_->error() != QSerialPort::NoError) fail("Write failed");
        }
    }
}

bool qt_serial_port::wait_for_bytes(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const woken by = sleep_until(deadline, true);
        if (by == woken::cancel) throw ardfunc::operation_cancelled();
        if (by == woken::deadline) return false;
        // Readable, or hung up: let Qt pull in what is there, or find the error.
        if (port_->waitForReadyRead(0)) return true;
        if (port_->error() == QSerialPort::TimeoutError) {
            port_->clearError();
        } else if (port_->error() != QSerialPort::NoError) {
            fail("Read failed");
        }
    }
}

std::optional<ardfunc::byte> qt_serial_port::read_byte() {
    check_usable();
    // A wait pulls every pending byte into Qt's buffer, and a later wait only
    // returns for new data: never wait while bytes are buffered.
    if (port_->bytesAvailable() == 0 && !wait_for_bytes(std::chrono::steady_clock::now() + timeout_)) {
        return std::nullopt;
    }
    char c = 0;
    if (port_->read(&c, 1) != 1) fail("Read failed");
    return static_cast<ardfunc::byte>(c);
}

void qt_serial_port::discard_pending_input() {
    check_usable();
    // Empties Qt's own buffer as well as the driver's.
    if (!port_->clear(QSerialPort::Input)) fail("Discarding input failed");
}

std::optional<ardfunc::frame> qt_serial_port::discard_and_report_pending_input() {
    check_usable();
    // What Qt has taken in already can be told; what only the driver holds
    // yet is dropped unseen by the clear below.
    const QByteArray buffered = port_->readAll();
    if (!port_->clear(QSerialPort::Input)) fail("Discarding input failed");
    return ardfunc::frame(buffered.begin(), buffered.end());
}

namespace {

// A pseudo-terminal, or any device without modem lines, has no DTR or RTS to set.
bool has_no_modem_lines(const QSerialPort& port) {
    int lines = 0;
    return ::ioctl(static_cast<int>(port.handle()), TIOCMGET, &lines) != 0 && (errno == ENOTTY || errno == EINVAL);
}

// The lines of an open QSerialPort.
class qt_modem_lines final : public modem_lines {
public:
    explicit qt_modem_lines(QSerialPort& port) : port_(port) {}
    std::string set(modem_line line, bool raised) override {
        const bool done = line == modem_line::dtr ? port_.setDataTerminalReady(raised) : port_.setRequestToSend(raised);
        if (done) return {};
        if (has_no_modem_lines(port_)) {
            port_.clearError();
            return {};
        }
        return text(port_.errorString());
    }

private:
    QSerialPort& port_;
};

}  // namespace

open_outcome open_serial_port(const std::string& device, long long speed, std::chrono::milliseconds timeout,
                              const line_options& line) {
    std::string path = device;
    if (path.find('/') != std::string::npos && path.front() != '/') {
        // Qt would read "unit/x" as a name under /dev; a typed relative path means here.
        path = std::filesystem::absolute(path).lexically_normal().string();
    }
    if (const std::string refused = speed_refusal(speed); !refused.empty()) return {nullptr, refused};
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromStdString(path));
    port->setBaudRate(static_cast<qint32>(speed));
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) return {nullptr, open_failure_reason(facts_of_failure(*port, path))};
    // The system raised both lines as it opened the port; each is set as
    // asked all the same, whatever the driver did.
    qt_modem_lines lines(*port);
    if (const std::string why = set_modem_lines(lines, line); !why.empty()) return {nullptr, path + ": " + why};
    return {std::make_unique<qt_serial_port>(std::move(port), timeout, line.settle), {}};
}

}  // namespace serial
