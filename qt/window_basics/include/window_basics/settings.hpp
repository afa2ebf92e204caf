// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs remember between runs: the last port and speed,
// window sizes and the last folder, in the QSettings of the program's name.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace window_basics {

// Names the program for its settings (and its About box): call once in
// main, right after the QApplication is made. `program` is the executable's name.
void name_program(const QString& program);

// Settings kept under `folder` instead of the user's own: for tests and the
// screenshots, which must neither read nor change what the user's programs remember.
void keep_settings_in(const QString& folder);

struct typed_port {
    QString port_text;
    QString speed_text;
};

// The port and speed of the last port that opened, if any.
std::optional<typed_port> last_port();
void remember_port(const typed_port& port);

// Restores the window's size under `key` (within the screen, when the window
// has one) and saves it whenever the window closes.
void remember_size(QWidget* window, const QString& key);

// The folder of the last file chosen in a file dialog; empty when there was none.
QString last_folder();
void remember_folder_of(const QString& file_path);

// `name` inside the last folder, for a save dialog's suggestion.
QString in_last_folder(const QString& name);

}  // namespace window_basics
