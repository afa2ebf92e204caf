// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window programs write their logs: a folder the user may write in,
// never the program's own, chosen by one rule and changed by the user with
// "Log folder…", and remembered.
#pragma once

#include <QAction>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

namespace window_basics {

// The folder made inside Documents when no other will do.
inline const QString documents_logs_name = "Plant watering logs";
inline const QString log_folder_action_text = "Log folder…";

// The folders the rule looks at.
struct log_folder_rule {
    std::filesystem::path start;      // the working folder the program started in
    std::filesystem::path program;    // the folder of the program's own file
    std::filesystem::path documents;  // the user's Documents folder
};

// This process's: `start`, the executable's folder, and Qt's documents location
// (on Windows the Documents known folder, wherever it was moved to).
log_folder_rule this_program_rule(const std::filesystem::path& start);

// The program's own folder: its executable's, and the install folder above a
// `bin` folder, which the installer also owns.
bool is_program_folder(const std::filesystem::path& folder, const std::filesystem::path& program);

// Empty when a file can be made in `folder` (one is made and removed);
// otherwise the system's reason.
QString why_not_writable(const std::filesystem::path& folder);

// The rule without a choice of the user's: the start folder when a file can be
// made there and it is not the program's own, else Documents/Plant watering logs.
std::filesystem::path default_log_folder(const log_folder_rule& rule);

// "Can't write in FOLDER: REASON"
QString cannot_write_text(const std::filesystem::path& folder, const QString& reason);

// Asks the user for a folder, starting at `from`; empty when cancelled. The
// programs use Qt's folder dialog; tests answer for the user.
using folder_asker = std::function<std::filesystem::path(QWidget* parent, const std::filesystem::path& from)>;
void ask_for_folders_with(folder_asker asker);
std::filesystem::path ask_for_folder(QWidget* parent, const std::filesystem::path& from);

// One window's log folder: the one the user chose last (remembered), else the
// rule's. Those who show it are told when it changes.
class log_folder {
public:
    explicit log_folder(const log_folder_rule& rule);

    const std::filesystem::path& path() const { return path_; }
    // The folder in the system's own notation, for boxes and labels.
    QString shown() const;

    // Right before writing: the Documents folder is made on first use; then
    // empty when a file can be made, else the system's reason.
    QString prepare() const;

    // The user's choice, remembered for the next run.
    void choose(const std::filesystem::path& folder);
    void on_change(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

    // Asks for another folder until one that can be written is chosen (made
    // the log folder) or the user cancels (false); each folder refused is
    // told in a box.
    bool ask_for_another(QWidget* parent);

    // "Log folder…": asks for a folder; one that cannot be written is refused
    // with a box, and the folder stays.
    QAction* choose_action(QWidget* window);

private:
    std::filesystem::path documents_logs_;
    std::filesystem::path path_;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace window_basics
