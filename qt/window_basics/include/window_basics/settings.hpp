// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs remember between runs: the last port and speed,
// window sizes, the last folder of the file dialogs and the log folder, in the
// QSettings of the program's name. Everything is read with limits: a damaged
// or hand-edited settings file gives up what is out of bounds, never a stall.
#pragma once

#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <filesystem>
#include <optional>

namespace window_basics {

// Names the program for its settings (and its About box): call once in
// main, right after the QApplication is made. `program` is the executable's name.
void name_program(const QString& program);

// Settings kept under `folder` instead of the user's own: for tests and the
// screenshots, which must neither read nor change what the user's programs remember.
void keep_settings_in(const QString& folder);

// The longest text a remembered port or folder may have: longer than any
// device or folder a system names, far shorter than what would stall a start.
inline constexpr qsizetype longest_remembered_text = 1024;

// A text setting, when it is a text of at most `longest` characters; a value
// out of bounds is removed.
std::optional<QString> bounded_text(const QString& key, qsizetype longest = longest_remembered_text);

struct typed_port {
    QString port_text;
    QString speed_text;
};

// The port and speed of the last port that opened: both remembered, the port
// a non-empty text of sane length, the speed a whole number from 1 to 2^31-1.
std::optional<typed_port> last_port();
void remember_port(const typed_port& port);

// `size` within the screen's room, or nothing when it is no size at all.
std::optional<QSize> size_on_screen(QSize size, QSize room);

// Restores the window's size under `key` (within the screen, when the window
// has one) and saves it whenever the window closes.
void remember_size(QWidget* window, const QString& key);

// The folder of the last file chosen in a file dialog; empty when there was
// none, or when what is remembered is not an absolute path.
QString last_folder();
void remember_folder_of(const QString& file_path);

// `name` inside the last folder, for a save dialog's suggestion.
QString in_last_folder(const QString& name);

// A save dialog that suggests `name` in the last folder and remembers the
// folder of the file chosen; empty when the user cancels.
QString ask_save_path(QWidget* parent, const QString& title, const QString& name, const QString& filter);

// A path as the settings keep it, so that it comes back as the system gave
// it: its text where that names the same file (always on Windows, whose names
// are UTF-16 text), otherwise its bytes (a name that is no UTF-8).
QVariant path_setting(const std::filesystem::path& path);
// The path a setting holds, as path_setting keeps it or as a text (older
// versions kept every path so), when it has at most `longest` characters (a
// name kept as bytes: at most 4 bytes a character); nothing otherwise.
std::optional<std::filesystem::path> path_of_setting(const QVariant& value, qsizetype longest = longest_remembered_text);

// The log folder the user chose last: an absolute path, or empty.
std::filesystem::path remembered_log_folder();
void remember_log_folder(const std::filesystem::path& folder);

}  // namespace window_basics
