// SPDX-License-Identifier: GPL-3.0-or-later
// The Traffic pane: the lines traced_port writes, followed while at the bottom, cleared or saved whole.
#include "master_panel/traffic_pane.hpp"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "ardfunc/traced_port.hpp"
#include "ardfunc/whole_file.hpp"
#include "desktop/message_presenter.hpp"
#include "file_names/file_names.hpp"
#include "window_basics/settings.hpp"

namespace master_panel {

traffic_pane::traffic_pane(QWidget* parent) : QDockWidget("Traffic", parent), lines_(new QPlainTextEdit) {
    setObjectName("traffic_dock");
    auto* inside = new QWidget(this);
    auto* column = new QVBoxLayout(inside);
    lines_->setObjectName("traffic_lines");
    lines_->setReadOnly(true);
    lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A long dump must not grow without bound.
    lines_->setMaximumBlockCount(100000);
    auto* clear_button = new QPushButton("C&lear", inside);
    clear_button->setObjectName("traffic_clear");
    auto* save_button = new QPushButton("Sa&ve…", inside);
    save_button->setObjectName("traffic_save");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(clear_button);
    buttons->addWidget(save_button);
    column->addWidget(lines_);
    column->addLayout(buttons);
    setWidget(inside);
    // Following is the user's choice, made by scrolling to the bottom or away
    // from it; a range that changes (new lines, a pane resized or brought
    // from behind another tab) keeps it, seen or not.
    QScrollBar* bar = lines_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { following_ = value >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (following_) bar->setValue(maximum);
    });
    connect(clear_button, &QPushButton::clicked, this, [this] { clear(); });
    connect(save_button, &QPushButton::clicked, this, [this] { save(); });
}

void traffic_pane::add_line(const std::string& line) {
    QMetaObject::invokeMethod(this, [this, text = QString::fromStdString(line)] {
        // Follows new lines while following; stays put where the user scrolled to.
        QScrollBar* bar = lines_->verticalScrollBar();
        const bool follow = following_;
        const int kept = bar->value();
        lines_->appendPlainText(text);
        bar->setValue(follow ? bar->maximum() : kept);
        following_ = follow;
    });
}

void traffic_pane::add_port_lost(const std::string& reason) {
    QMetaObject::invokeMethod(this, [this, reason] {
        if (lines_->document()->lastBlock().text().contains("  port lost: ")) return;
        add_line(ardfunc::traced_port::port_lost_line(reason));
    });
}

bool traffic_pane::save_to(const QString& path, QString& why) const {
    QString all = lines_->toPlainText();
    if (!all.isEmpty()) all += '\n';
    const auto why_not = ardfunc::write_whole_file(file_names::to_path(path), all.toStdString());
    if (why_not) why = QString::fromStdString(*why_not);
    return !why_not;
}

void traffic_pane::save() {
    const QString path = window_basics::ask_save_path(this, "Save traffic", "traffic.txt", "Text files (*.txt)");
    if (path.isEmpty()) return;
    QString why;
    if (!save_to(path, why)) desktop::show_box(this, ardfunc::box_kind::error, "Error", "Can't save the traffic.", why);
}

}  // namespace master_panel
