// SPDX-License-Identifier: GPL-3.0-or-later
// File names between Qt and the system.
#include "viewer/file_names.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace viewer {

// Converts file names between Qt's strings and the system's paths, and collects the paths given as
// arguments. Windows goes through wide strings; elsewhere QFile's encoding is used in both
// directions. The argument list leaves out the program's own name, and is empty when nothing else
// was given.
std::filesystem::path path_of(const QString& name) {
#ifdef _WIN32
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

QString text_of(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

QString text_of_system_text(const std::string& text) { return QString::fromLocal8Bit(text); }

std::vector<std::filesystem::path> paths_of_arguments(int argc, char** argv) {
    std::vector<std::filesystem::path> paths;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    // Qt's list is used in place of argv, so the QCoreApplication must have been constructed
    // before this call.
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) paths.push_back(path_of(arguments[i]));
#else
    // QCoreApplication::arguments() would decode them as UTF-8, losing any other byte.
    for (int i = 1; i < argc; ++i) paths.emplace_back(argv[i]);
#endif
    return paths;
}

}  // namespace viewer
