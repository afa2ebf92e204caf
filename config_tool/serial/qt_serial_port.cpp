#include "serial/qt_serial_port.hpp"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "serial/device_name.hpp"
#include "serial/open_failure.hpp"

namespace serial {

namespace {

// A slice short enough for a window to stay responsive while a read waits.
constexpr int paint_slice_ms = 15;

std::string text(const QString& s) { return s.toStdString(); }

// Errors after which the line carries nothing more; a time-out is not one.
bool line_is_gone(QSerialPort::SerialPortError error) {
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError || error == QSerialPort::WriteError;
}

// Marks a read or write under way, so that its own failure is thrown by it
// and not also told through the idle path.
class exchange_scope {
public:
    explicit exchange_scope(int& count) : count_(count) { ++count_; }
    ~exchange_scope() { --count_; }
    exchange_scope(const exchange_scope&) = delete;
    exchange_scope& operator=(const exchange_scope&) = delete;

private:
    int& count_;
};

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
                               std::function<void()> while_waiting)
    : port_(std::move(port)), timeout_(timeout), while_waiting_(std::move(while_waiting)) {
    // After a hang-up nobody reads, Qt keeps finding the port readable and
    // reading nothing, a whole core's worth, until the port is closed.
    error_connection_ = QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(),
                     [this](QSerialPort::SerialPortError error) { port_error(error); });
}

// The port's own close on destruction reports an error too; nobody listens by then.
qt_serial_port::~qt_serial_port() { QObject::disconnect(error_connection_); }

bool qt_serial_port::is_open() const { return port_->isOpen(); }

void qt_serial_port::close() {
    if (port_->isOpen()) port_->close();
}

void qt_serial_port::port_error(QSerialPort::SerialPortError error) {
    if (!line_is_gone(error) || exchanges_under_way_ > 0 || !port_->isOpen()) return;
    const std::string reason = "The line failed while idle: " + text(port_->errorString());
    close();
    if (on_lost_) on_lost_(reason);
}

void qt_serial_port::fail(const std::string& what) {
    // After a hang-up Qt keeps the port "open" and lets writes seem to succeed;
    // closing it makes the failure final, reported once by the caller.
    const std::string reason = what + ": " + text(port_->errorString());
    close();
    throw ardfunc::serial_error(reason);
}

void qt_serial_port::write(const ardfunc::frame& send_d) {
    if (!port_->isOpen()) throw ardfunc::serial_error("The port is closed");
    const exchange_scope under_way(exchanges_under_way_);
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

std::optional<ardfunc::byte> qt_serial_port::read_byte() {
    if (!port_->isOpen()) throw ardfunc::serial_error("The port is closed");
    const exchange_scope under_way(exchanges_under_way_);
    // A wait pulls every pending byte into Qt's buffer, and a later wait only
    // returns for new data: never wait while bytes are buffered.
    if (port_->bytesAvailable() == 0) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const auto left = timeout_.count() - clock.elapsed();
            if (left <= 0) return std::nullopt;
            const auto slice = while_waiting_ ? std::min<qint64>(left, paint_slice_ms) : left;
            if (port_->waitForReadyRead(static_cast<int>(slice))) break;
            if (port_->error() == QSerialPort::TimeoutError) {
                port_->clearError();
            } else if (port_->error() != QSerialPort::NoError) {
                fail("Read failed");
            }
            if (while_waiting_) while_waiting_();
        }
    }
    char c = 0;
    if (port_->read(&c, 1) != 1) fail("Read failed");
    return static_cast<ardfunc::byte>(c);
}

void qt_serial_port::discard_pending_input() {
    if (!port_->isOpen()) throw ardfunc::serial_error("The port is closed");
    const exchange_scope under_way(exchanges_under_way_);
    // Empties Qt's own buffer as well as the driver's.
    if (!port_->clear(QSerialPort::Input)) fail("Discarding input failed");
}

open_outcome open_serial_port(const std::string& com_name, long long speed, std::chrono::milliseconds timeout) {
    std::string path = device_path(com_name);
    if (path.find('/') != std::string::npos && path.front() != '/') {
        // Qt would read "unit/x" as a name under /dev; a typed relative path means here.
        path = std::filesystem::absolute(path).lexically_normal().string();
    }
    if (speed <= 0 || speed > std::numeric_limits<qint32>::max()) {
        return {nullptr, "The speed " + std::to_string(speed) + " is not a speed a serial port can be set to."};
    }
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromStdString(path));
    port->setBaudRate(static_cast<qint32>(speed));
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) return {nullptr, open_failure_reason(facts_of_failure(*port, path))};
    return {std::make_unique<qt_serial_port>(std::move(port), timeout), {}};
}

}  // namespace serial
