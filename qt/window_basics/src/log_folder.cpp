// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that places the window programs' logs, and the user's own choice.
#include "window_basics/log_folder.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <system_error>

#include "ardfunc/history_log_store.hpp"
#include "file_names/file_names.hpp"
#include "window_basics/settings.hpp"

namespace window_basics {

namespace {

// Decides which folder a window's logs go to and lets the user change it. A remembered choice
// comes before the rule, which takes the start folder or falls back to one inside Documents.
// Questions to the user go through one asker shared by the whole process, so replacing it changes
// the answer for every window. After construction path_ changes only in choose, which also stores
// the folder and tells the listeners. Call prepare right before writing, because the fallback
// folder is not made any earlier.
folder_asker& asker() {
    static folder_asker ask = [](QWidget* parent, const std::filesystem::path& from) {
        const QString chosen =
            QFileDialog::getExistingDirectory(parent, "Log folder", file_names::to_qstring(from));
        return chosen.isEmpty() ? std::filesystem::path{} : file_names::to_path(chosen);
    };
    return ask;
}

// Compares the folders on disk rather than their spelling, so a link or another notation of the
// same folder matches. A folder that does not exist gives an error and counts as different.
bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

void show_cannot_write(QWidget* parent, const std::filesystem::path& folder, const QString& reason) {
    // chopped(1) takes the ellipsis off the menu text: "Log folder…" gives the title "Log folder".
    QMessageBox box(QMessageBox::Warning, log_folder_action_text.chopped(1), cannot_write_text(folder, reason),
                    QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace

log_folder_rule this_program_rule(const std::filesystem::path& start) {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) documents = QDir::homePath();
    return {start, file_names::to_path(QCoreApplication::applicationDirPath()), file_names::to_path(documents)};
}

bool is_program_folder(const std::filesystem::path& folder, const std::filesystem::path& program) {
    // With no program folder known, no folder is ruled out.
    if (program.empty()) return false;
    if (same_folder(folder, program)) return true;
    // For a program in /opt/tools/bin this also rules out /opt/tools, but not /opt. For one in
    // /opt/tools it does not rule out /opt.
    return program.filename() == "bin" && same_folder(folder, program.parent_path());
}

QString why_not_writable(const std::filesystem::path& folder) {
    if (folder.empty()) return "no folder";
    // The library's check, the one podctl makes before a dump too.
    return QString::fromStdString(ardfunc::why_not_writable(folder));
}

std::filesystem::path default_log_folder(const log_folder_rule& rule) {
    // The writability check comes last because it makes a file: the program's own folder is
    // refused without being touched.
    if (!rule.start.empty() && !is_program_folder(rule.start, rule.program) && why_not_writable(rule.start).isEmpty()) {
        return rule.start;
    }
    // Neither made nor checked here; that is left to prepare.
    return rule.documents / file_names::to_path(documents_logs_name);
}

QString cannot_write_text(const std::filesystem::path& folder, const QString& reason) {
    return QString::fromStdString(ardfunc::cannot_write_in_text(
        QDir::toNativeSeparators(file_names::to_qstring(folder)).toStdString(), reason.toStdString()));
}

void ask_for_folders_with(folder_asker ask) { asker() = std::move(ask); }

std::filesystem::path ask_for_folder(QWidget* parent, const std::filesystem::path& from) { return asker()(parent, from); }

log_folder::log_folder(const log_folder_rule& rule)
    : documents_logs_(rule.documents / file_names::to_path(documents_logs_name)) {
    const std::filesystem::path chosen = remembered_log_folder();
    // The remembered folder is taken without a check, so a choice that is out of reach today is
    // kept and prepare gives the reason.
    path_ = chosen.empty() ? default_log_folder(rule) : chosen;
}

QString log_folder::shown() const { return QDir::toNativeSeparators(file_names::to_qstring(path_)); }

QString log_folder::prepare() const {
    // Before the first use the folder does not exist and same_folder is false, so the plain
    // comparison catches that case. Once it exists, same_folder also catches a choice that spells
    // it differently.
    if (same_folder(path_, documents_logs_) || path_ == documents_logs_) {
        std::error_code error;
        std::filesystem::create_directories(path_, error);
        if (error) return QString::fromStdString(error.message());
    }
    return why_not_writable(path_);
}

void log_folder::choose(const std::filesystem::path& folder) {
    // The path is set before the listeners run, so they read the new folder. A listener must not
    // call on_change, since growing the list would break the loop over it.
    path_ = folder;
    remember_log_folder(folder);
    for (const auto& listener : listeners_) listener();
}

bool log_folder::ask_for_another(QWidget* parent) {
    for (;;) {
        const std::filesystem::path chosen = ask_for_folder(parent, path_);
        if (chosen.empty()) return false;
        const QString why = why_not_writable(chosen);
        if (why.isEmpty()) {
            choose(chosen);
            return true;
        }
        show_cannot_write(parent, chosen, why);
    }
}

QAction* log_folder::choose_action(QWidget* window) {
    auto* action = new QAction(log_folder_action_text, window);
    action->setObjectName("log_folder");
    action->setToolTip("Choose the folder that dumped history logs are written into");
    // The action holds a plain pointer to this log_folder, which must therefore live as long as
    // the action can be triggered.
    QObject::connect(action, &QAction::triggered, window, [this, window] {
        const std::filesystem::path chosen = ask_for_folder(window, path_);
        if (chosen.empty()) return;
        const QString why = why_not_writable(chosen);
        if (why.isEmpty()) choose(chosen);
        else show_cannot_write(window, chosen, why);
    });
    return action;
}

}  // namespace window_basics
