// SPDX-License-Identifier: GPL-3.0-or-later
// A file name as Qt holds it (a QString) and as the standard library and our
// library take it (a std::filesystem::path), converted without loss either way.
#pragma once

#include <QString>
#include <filesystem>

namespace file_names {

// On Windows the path is UTF-16, as Windows names files; elsewhere the bytes
// Qt itself would hand the system for that name. Never through
// QString::toStdString(): on Windows a path made from those UTF-8 bytes reads
// them in another code page ("Grün" becomes "GrÃ¼n").
std::filesystem::path to_path(const QString& name);

// The name as Qt's dialogs, boxes and file classes take it.
QString to_qstring(const std::filesystem::path& path);

}  // namespace file_names
