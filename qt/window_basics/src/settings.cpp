// SPDX-License-Identifier: GPL-3.0-or-later
// The remembered settings of the window programs.
#include "window_basics/settings.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <utility>

#include "program_info/version.hpp"

namespace window_basics {

namespace {

const QString port_key = "connect/port";
const QString speed_key = "connect/speed";
const QString folder_key = "files/last_folder";

// Saves the size of the window it watches when that window closes.
class size_keeper final : public QObject {
public:
    size_keeper(QWidget* window, QString key) : QObject(window), key_(std::move(key)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) QSettings().setValue(key_, static_cast<QWidget*>(watched)->size());
        return false;
    }

private:
    QString key_;
};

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
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings::setPath(QSettings::NativeFormat, scope, folder);
        QSettings::setPath(QSettings::IniFormat, scope, folder);
    }
}

std::optional<typed_port> last_port() {
    const QSettings settings;
    if (!settings.contains(port_key) || !settings.contains(speed_key)) return std::nullopt;
    return typed_port{settings.value(port_key).toString(), settings.value(speed_key).toString()};
}

void remember_port(const typed_port& port) {
    QSettings settings;
    settings.setValue(port_key, port.port_text);
    settings.setValue(speed_key, port.speed_text);
}

void remember_size(QWidget* window, const QString& key) {
    QSize size = QSettings().value(key).toSize();
    if (size.isValid()) {
        if (const QScreen* screen = window->screen()) size = size.boundedTo(screen->availableSize());
        window->resize(size);
    }
    window->installEventFilter(new size_keeper(window, key));
}

QString last_folder() { return QSettings().value(folder_key).toString(); }

void remember_folder_of(const QString& file_path) {
    QSettings().setValue(folder_key, QFileInfo(file_path).absolutePath());
}

QString in_last_folder(const QString& name) {
    const QString folder = last_folder();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

}  // namespace window_basics
