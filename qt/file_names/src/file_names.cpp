// SPDX-License-Identifier: GPL-3.0-or-later
// The conversions of file names between Qt and the standard library.
#include "file_names/file_names.hpp"

#include <QFile>

namespace file_names {

std::filesystem::path to_path(const QString& name) {
#ifdef _WIN32
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

QString to_qstring(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

}  // namespace file_names
