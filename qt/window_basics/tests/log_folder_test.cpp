// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window programs write their logs: the rule, the user's choice and
// the check before writing, with real folders on both systems.
#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <filesystem>

#include "file_names/file_names.hpp"
#include "qt_test_support/box_closer.hpp"
#include "test_support/temp_folder.hpp"
#include "window_basics/log_folder.hpp"
#include "window_basics/settings.hpp"

namespace fs = std::filesystem;
using window_basics::log_folder;
using window_basics::log_folder_rule;

namespace {

// A folder no one may create a file in, root included: the kernel's own
// (reached as Z:\proc under Wine).
fs::path unwritable_folder() {
#ifdef _WIN32
    return fs::path(L"Z:\\proc");
#else
    return "/proc";
#endif
}

// Gives the folder back once it exists, so that it can be used right inside an initializer.
// Missing parents are made too, and a folder already there is no error.
fs::path made(const fs::path& folder) {
    fs::create_directories(folder);
    return folder;
}

// Gives each test a root with a Documents folder in it and no logs folder yet. The order of the
// members matters: each path is built from the one declared before it.
class LogFolder : public testing::Test {
protected:
    // Lets go of the asker a test has set, whose lambda may refer to that test's locals. The empty
    // function left behind throws std::bad_function_call when called, so a test that asks must set
    // its own first.
    void TearDown() override { window_basics::ask_for_folders_with({}); }

    test_support::temp_folder root_;
    const fs::path documents_ = made(root_.path() / "Documents");
    const fs::path documents_logs_ = documents_ / "Plant watering logs";
    qt_test_support::box_closer boxes_;
};

}  // namespace

TEST_F(LogFolder, TheRuleTakesTheStartFolderOnlyWhenTheUserMayWriteThereAndItIsNotTheProgramsOwn) {
    const fs::path program = made(root_.path() / "program");
    const fs::path installed = made(root_.path() / "Plant watering tools");
    made(installed / "bin");
    // A program kept in a folder of its own inside one the user writes in.
    const fs::path projects = made(root_.path() / "projects");
    const fs::path tools = made(projects / "tools");
    // A name with a space and a letter outside ASCII, to show that the probe file can be made
    // there as well.
    const fs::path green = made(root_.path() / file_names::to_path("Gr\u00fcn Ordner"));
    struct row { const char* what; fs::path start; fs::path program; fs::path expected; };
    // Three rows mark the edge of the program's own folder. `installed` is the parent of a folder
    // named bin and is refused; `projects` is the parent of `tools`, which is no bin, and is
    // taken; root_ lies two levels above the bin and is taken too.
    const row rows[] = {
        {"a folder the user may write in", green, program, green},
        {"the program's own folder", program, program, documents_logs_},
        {"the install folder above the program's bin", installed, installed / "bin", documents_logs_},
        {"the folder above a program's folder that is no bin", projects, tools, projects},
        {"the folder two above the program's bin", root_.path(), installed / "bin", root_.path()},
        {"a folder no one may write in", unwritable_folder(), program, documents_logs_},
        {"a folder that is gone", root_.path() / "gone", program, documents_logs_},
        {"no start folder at all", {}, program, documents_logs_},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(window_basics::default_log_folder({r.start, r.program, documents_}), r.expected);
        // The constructor prefers a remembered choice, so this agrees with the rule only while no
        // log folder is remembered.
        EXPECT_EQ(log_folder({r.start, r.program, documents_}).path(), r.expected);
    }
    EXPECT_FALSE(fs::exists(documents_logs_));  // made when first written into, not before
    EXPECT_TRUE(fs::is_empty(green));           // the test file made and removed again
}

TEST_F(LogFolder, AFolderThatCannotBeWrittenIsToldWithTheSystemsReason) {
    EXPECT_EQ(window_basics::why_not_writable(root_.path()), "");
    // Two kinds of failure: a folder that is there but takes no file, and one that does not exist.
    for (const fs::path& folder : {unwritable_folder(), root_.path() / "gone"}) {
        SCOPED_TRACE(folder.string());
        const QString why = window_basics::why_not_writable(folder);
        EXPECT_FALSE(why.isEmpty());
        // The reason differs between systems, so the expected text is built from the one just
        // returned.
        EXPECT_EQ(window_basics::cannot_write_text(folder, why),
                  "Can't write in " + QDir::toNativeSeparators(file_names::to_qstring(folder)) + ": " + why);
    }
}

TEST_F(LogFolder, DocumentsLogsAreMadeOnFirstWrite) {
    // The start folder cannot be written, which forces the fallback. The empty program folder
    // rules nothing out.
    const log_folder logs({unwritable_folder(), {}, documents_});
    // Stops the test here if the rule chose otherwise, before prepare can touch some other folder.
    ASSERT_EQ(logs.path(), documents_logs_);
    EXPECT_EQ(logs.prepare(), "");
    EXPECT_TRUE(fs::is_directory(documents_logs_));
    // The probe file that prepare makes is gone again.
    EXPECT_TRUE(fs::is_empty(documents_logs_));

    // A folder the user chose is not made again once it is gone (a stick pulled out).
    log_folder chosen({unwritable_folder(), {}, documents_});
    // choose takes the folder without a check, so one that does not exist can be set.
    chosen.choose(root_.path() / "stick");
    // prepare makes only the logs folder inside Documents. Any other that is missing stays missing
    // and gives a reason.
    EXPECT_FALSE(chosen.prepare().isEmpty());
    EXPECT_FALSE(fs::exists(root_.path() / "stick"));
}

TEST_F(LogFolder, TheFolderChosenIsRememberedAndComesFirstNextTime) {
    // A writable start folder is what the rule would take, so the chosen folder has to win over
    // it.
    const fs::path start = made(root_.path() / "start");
    std::vector<fs::path> folders = {made(root_.path() / file_names::to_path("\u6e29\u5ba4 logs"))};
#ifndef _WIN32
    // A name as another system's code page wrote it (Latin-1 "Grün"): no UTF-8.
    folders.push_back(made(root_.path() / "Gr\xfcn logs"));
#endif
    for (const fs::path& chosen : folders) {
        SCOPED_TRACE(chosen.string());
        // From the second round on this begins with the choice of the round before, so each round
        // also replaces a remembered folder.
        log_folder logs({start, {}, documents_});
        int told = 0;
        logs.on_change([&] { ++told; });
        logs.choose(chosen);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(logs.path(), chosen);
        // A new object has only the settings to go by, as at the next start of the program.
        const log_folder next_run({start, {}, documents_});
        EXPECT_EQ(next_run.path(), chosen);
        EXPECT_EQ(next_run.prepare(), "") << "the folder is there and can be written";
        EXPECT_TRUE(fs::is_empty(chosen));
    }
}

TEST_F(LogFolder, TheLogFolderEntryKeepsOnlyAFolderThatCanBeWritten) {
    const fs::path start = made(root_.path() / "start");
    const fs::path good = made(root_.path() / "good");
    QWidget window;
    log_folder logs({start, {}, documents_});
    QAction* action = logs.choose_action(&window);
    EXPECT_EQ(action->text(), "Log folder…");
    std::vector<fs::path> asked_from;
    fs::path answer = unwritable_folder();
    // The lambda refers to `answer`, so changing that variable between triggers changes what the
    // user seems to reply.
    window_basics::ask_for_folders_with([&](QWidget*, const fs::path& from) {
        asked_from.push_back(from);
        return answer;
    });

    action->trigger();
    // An assertion, because the next line reads the first box and must not run without one.
    ASSERT_EQ(boxes_.seen.size(), 1u);
    EXPECT_TRUE(boxes_.seen[0].text.startsWith(
        "Can't write in " + QDir::toNativeSeparators(file_names::to_qstring(unwritable_folder())) + ": "))
        << boxes_.seen[0].text.toStdString();
    // The refused folder was not taken over.
    EXPECT_EQ(logs.path(), start);

    answer = good;
    action->trigger();
    EXPECT_EQ(logs.path(), good);
    // The accepted folder was stored as well, since a new log_folder finds it.
    EXPECT_EQ(log_folder({start, {}, documents_}).path(), good);

    answer.clear();  // Cancel
    action->trigger();
    EXPECT_EQ(logs.path(), good);
    // Where each question started: at `start`, at `start` again because the refused folder changed
    // nothing, then at `good` once it had been chosen.
    EXPECT_EQ(asked_from, (std::vector<fs::path>{start, start, good}));
    // Still the one box from the refusal: neither the accepted folder nor the cancelled question
    // adds another.
    EXPECT_EQ(boxes_.seen.size(), 1u);
}
