// SPDX-License-Identifier: GPL-3.0-or-later
// The remembered settings of the window programs.
#include "window_basics/settings.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <utility>

#include "file_names/file_names.hpp"
#include "input/whole_number.hpp"
#include "program_info/version.hpp"

namespace window_basics {

namespace {

// Keeps the programs' remembered values in QSettings and checks them when they are read back. Each
// function makes its own short-lived QSettings, which finds its place from the organization and
// program names, so name_program has to run first. Text values pass through bounded_text, which
// checks type and length; the log folder has a reader of its own because it may be stored as
// bytes. Window sizes live under the caller's key and are written by an event filter when the
// window closes.
const QString port_key = "connect/port";
const QString speed_key = "connect/speed";
const QString folder_key = "files/last_folder";
const QString log_folder_key = "logs/folder";

// Saves the size of the window it watches when that window closes.
class size_keeper final : public QObject {
public:
    // The window is the parent and so deletes its keeper; nobody else has to hold it.
    size_keeper(QWidget* window, QString key) : QObject(window), key_(std::move(key)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) QSettings().setValue(key_, static_cast<QWidget*>(watched)->size());
        // False lets the event go on to the window, which still handles its own closing.
        return false;
    }

private:
    QString key_;
};

std::optional<QString> absolute_folder(const QString& key) {
    const std::optional<QString> folder = bounded_text(key);
    if (!folder || folder->isEmpty()) return std::nullopt;
    // A relative path would mean another folder with each working folder, so the entry is dropped.
    if (!QDir::isAbsolutePath(*folder)) {
        QSettings().remove(key);
        return std::nullopt;
    }
    return folder;
}

}  // namespace

void name_program(const QString& program) {
    QCoreApplication::setOrganizationName("plant-watering-tools");
    QCoreApplication::setApplicationName(program);
    QCoreApplication::setApplicationVersion(program_info::version);
}

void keep_settings_in(const QString& folder) {
#ifdef _WIN32
    // Windows' own format is the registry, which no path moves: files there too.
    QSettings::setDefaultFormat(QSettings::IniFormat);
#endif
    // setPath has no effect on QSettings objects that already exist, so call this before any is
    // made. The system scope moves too, because QSettings falls back to it for keys the user scope
    // lacks.
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings::setPath(QSettings::NativeFormat, scope, folder);
        QSettings::setPath(QSettings::IniFormat, scope, folder);
    }
}

std::optional<QString> bounded_text(const QString& key, qsizetype longest) {
    QSettings settings;
    if (!settings.contains(key)) return std::nullopt;
    const QVariant value = settings.value(key);
    // The type is checked as well as the length: an unquoted comma in an INI file, for one, makes
    // the value a list, which is removed like a text that is too long.
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        if (text.size() <= longest) return text;
    }
    settings.remove(key);
    return std::nullopt;
}

std::optional<typed_port> last_port() {
    const std::optional<QString> port = bounded_text(port_key);
    // Both entries are read before either is judged, so one that is out of bounds is removed even
    // when the other is missing.
    const std::optional<QString> speed = bounded_text(speed_key, 32);
    if (!port || !speed || port->trimmed().isEmpty()) return std::nullopt;
    const input::whole_number rate = input::parse_whole_number(speed->toStdString());
    // This only refuses the pair; a short text that is no valid speed stays in the settings until
    // the next remember_port.
    if (rate.status != input::whole_number::kind::number || rate.value < 1 || rate.value > 2147483647) {
        return std::nullopt;
    }
    return typed_port{*port, *speed};
}

void remember_port(const typed_port& port) {
    QSettings settings;
    settings.setValue(port_key, port.port_text);
    settings.setValue(speed_key, port.speed_text);
}

std::optional<QSize> size_on_screen(QSize size, QSize room) {
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    // Each side is limited by itself: 2420x200 in a room of 1920x1080 becomes 1920x200. With no
    // room known the size stays as it is.
    return room.isValid() && !room.isEmpty() ? size.boundedTo(room) : size;
}

void remember_size(QWidget* window, const QString& key) {
    const QVariant stored = QSettings().value(key);
    const QSize room = window->screen() != nullptr ? window->screen()->availableSize() : QSize{};
    // Only a real QSize is accepted; anything else leaves the window at the size it has and clears
    // the entry.
    const std::optional<QSize> size =
        stored.typeId() == QMetaType::QSize ? size_on_screen(stored.toSize(), room) : std::nullopt;
    if (size) window->resize(*size);
    else QSettings().remove(key);
    window->installEventFilter(new size_keeper(window, key));
}

QString last_folder() { return absolute_folder(folder_key).value_or(QString{}); }

void remember_folder_of(const QString& file_path) {
    // A relative name is resolved against the working folder now, while that is still the one the
    // name was chosen in.
    QSettings().setValue(folder_key, QFileInfo(file_path).absolutePath());
}

QString in_last_folder(const QString& name) {
    const QString folder = last_folder();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QString ask_save_path(QWidget* parent, const QString& title, const QString& name, const QString& filter) {
    const QString path = QFileDialog::getSaveFileName(parent, title, in_last_folder(name), filter);
    if (!path.isEmpty()) remember_folder_of(path);
    return path;
}

QVariant path_setting(const std::filesystem::path& path) {
    const QString text = file_names::to_qstring(path);
#ifndef _WIN32
    // Bytes that are no UTF-8 do not survive the trip to text and back, so the path differs and
    // its raw bytes are kept instead.
    if (file_names::to_path(text) != path) return QByteArray::fromStdString(path.native());
#endif
    return text;
}

std::optional<std::filesystem::path> path_of_setting(const QVariant& value, qsizetype longest) {
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.size() <= longest) return file_names::to_path(text);
    }
#ifndef _WIN32
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        // With the default limit this is 4 * 1024 = 4096 bytes, inclusive.
        if (bytes.size() <= 4 * longest) return std::filesystem::path(bytes.toStdString());
    }
#endif
    return std::nullopt;
}

std::filesystem::path remembered_log_folder() {
    QSettings settings;
    // A missing entry ends here, so that the removal below only ever concerns a value that was
    // there and failed.
    if (!settings.contains(log_folder_key)) return {};
    const std::optional<std::filesystem::path> folder = path_of_setting(settings.value(log_folder_key));
    if (!folder || !folder->is_absolute()) {
        settings.remove(log_folder_key);
        return {};
    }
    return *folder;
}

void remember_log_folder(const std::filesystem::path& folder) { QSettings().setValue(log_folder_key, path_setting(folder)); }

}  // namespace window_basics
