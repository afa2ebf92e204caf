// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's single window: the connect screen, then the configuration screen.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <string>

#include "desktop/action_runner.hpp"
#include "desktop/connect_screen.hpp"
#include "desktop/port_runner.hpp"
#include "serial/port.hpp"
#include "window_basics/log_folder.hpp"

namespace slave_config {

inline const QStringList id_names = {"ID 1", "ID 2", "ID 3", "ID 4", "ID 5", "ID 6"};
// Asked before "Clear history on this slave" sends anything; No is the default.
inline const QString clear_question_title = "Clear history on this slave";
inline const QString clear_question_text = "Erase this unit's history? Dump it first if you need it.";

class slave_config_window final : public QWidget {
public:
    // Dumped logs go into the folder the user chose last ("Log folder…" in the
    // context menu), else into `start_folder` (by default the one the program
    // started in) when it may be written and is not the program's own, else
    // into Documents' "Plant watering logs".
    explicit slave_config_window(std::chrono::milliseconds read_timeout = serial::read_timeout,
                                 const std::filesystem::path& start_folder = desktop::start_folder(),
                                 QWidget* parent = nullptr);
    ~slave_config_window() override;

    // The connect screen, with the entries' texts given (as last typed after a
    // lost connection).
    void show_connect_screen(const QString& port_text = desktop::initial_port_text,
                             const QString& speed_text = desktop::initial_speed_text);
    void show_configuration_screen();

    // The buttons' actions. Each exchange runs on the port's own thread; the
    // action returns at once and its boxes follow when the exchange has ended.
    void open_com(const QString& port, const QString& speed);
    void send();
    void dump_history_log();
    // Asks first; on No nothing is sent.
    void clear_history();
    // "Disconnect" on the window's context menu: the port closed and the
    // connect screen back with the entries as last typed, nothing told. Not
    // while an action runs.
    void end_connection();

    QWidget* screen() const { return screen_; }
    desktop::port_runner& port() { return port_; }
    desktop::action_runner& actions() { return actions_; }
    window_basics::log_folder& log_folder() { return log_folder_; }
    // An exchange runs, or its boxes are still open.
    bool busy() const { return actions_.busy(); }

protected:
    // Closing mid-action cancels the exchange: the window closes at once and
    // nothing more is shown.
    void closeEvent(QCloseEvent* event) override;

private:
    void replace_screen(QWidget* screen);
    void connection_lost(const std::string& reason);

    QVBoxLayout* layout_;
    QWidget* screen_ = nullptr;
    QComboBox* id_menu_ = nullptr;
    QLineEdit* num_entry_ = nullptr;
    QAction* disconnect_ = nullptr;  // on the context menu, while the configuration screen shows
    QString last_port_text_ = desktop::initial_port_text;
    QString last_speed_text_ = desktop::initial_speed_text;
    window_basics::log_folder log_folder_;
    desktop::port_runner port_;
    desktop::action_runner actions_;
};

}  // namespace slave_config
