// SPDX-License-Identifier: GPL-3.0-or-later
// The Traffic pane: every request and reply on the line, time-stamped, to read, clear or save.
#pragma once

#include <QDockWidget>
#include <QPlainTextEdit>
#include <string>

namespace master_panel {

class traffic_pane final : public QDockWidget {
public:
    explicit traffic_pane(QWidget* parent = nullptr);

    // From any thread: lines are added on the GUI thread, in the order given.
    void add_line(const std::string& line);
    // A port lost while no exchange traced it: its line, as traced_port words
    // one lost mid-exchange, unless that line is the last already.
    void add_port_lost(const std::string& reason);
    QString text() const { return lines_->toPlainText(); }
    void clear() { lines_->clear(); }
    // Writes the lines as text, whole or not at all; on failure false, with
    // "PATH: REASON" in `why`.
    bool save_to(const QString& path, QString& why) const;
    // Asks for a file name, then saves.
    void save();

private:
    QPlainTextEdit* lines_;
    bool following_ = true;  // scrolled to the newest line by the user, or never away from it
};

}  // namespace master_panel
