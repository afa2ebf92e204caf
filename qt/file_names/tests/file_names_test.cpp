// SPDX-License-Identifier: GPL-3.0-or-later
// File names with letters beyond ASCII reach the same file through Qt and the
// standard library, on both systems.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <fstream>

#include "file_names/file_names.hpp"
#include "test_support/temp_folder.hpp"

namespace {

// Each name is tried in both directions: a file created through Qt is looked up by its converted
// path, and one created through the standard library by its converted name.
const QString names[] = {"Gr\u00fcn Ordner", "\u6e29\u5ba4", "plain.txt", "caf\u00e9 \u2013 r\u00e9colte.csv"};

TEST(FileNames, AFileMadeThroughQtIsFoundByItsPathAndBack) {
    test_support::temp_folder root;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The endings " qt" and " std" keep the two files apart, so neither check can pass on the
        // other's file.
        const QString made_by_qt = QDir(file_names::to_qstring(root.path())).filePath(name + " qt");
        QFile file(made_by_qt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("q");
        file.close();
        const std::filesystem::path seen = file_names::to_path(made_by_qt);
        EXPECT_TRUE(std::filesystem::is_regular_file(seen));
        // The folder's path has been to Qt and back here, so it must survive the conversions too.
        EXPECT_EQ(seen.parent_path(), root.path());

        const std::filesystem::path made_by_std = root.path() / file_names::to_path(name + " std");
        std::ofstream(made_by_std) << "s";
        EXPECT_TRUE(QFile::exists(file_names::to_qstring(made_by_std)));
        EXPECT_EQ(file_names::to_qstring(made_by_std.filename()), name + " std");
        EXPECT_EQ(file_names::to_qstring(file_names::to_path(name)), name);
    }
}

}  // namespace
