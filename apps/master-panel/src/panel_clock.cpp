// SPDX-License-Identifier: GPL-3.0-or-later
// The panel's Clock group: the master's time from this computer's clock or typed, and Set time.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

#include "ardfunc/commands.hpp"
#include "input/command_values.hpp"
#include "master_panel/panel_screen.hpp"
#include "panel_widgets.hpp"
#include "ticking_text.hpp"

namespace master_panel {

using namespace widgets;

QWidget* panel_screen::clock_group() {
    auto* group = new QGroupBox("&Clock", this);
    group->setObjectName("clock_group");
    auto* grid = new QGridLayout(group);
    clock_refusals_ = new refusal_caption(group);
    clock_refusals_->setObjectName("clock_refusal");
    refusal_caption* says = clock_refusals_;
    clock_.sec = field("set_time", 0, "clock_second", says, group, meaning_of("set_time", 0));
    clock_.mins = field("set_time", 1, "clock_minute", says, group, meaning_of("set_time", 1));
    clock_.hour = field("set_time", 2, "clock_hour", says, group, meaning_of("set_time", 2));
    clock_.day = field("set_time", 3, "clock_day", says, group, meaning_of("set_time", 3));
    clock_.month = field("set_time", 4, "clock_month", says, group, meaning_of("set_time", 4));
    clock_.year = field("set_time", 5, "clock_year", says, group, meaning_of("set_time", 5));
    grid->addWidget(label_for("Time:", clock_.hour->edit(), group), 0, 0);
    grid->addWidget(clock_.hour, 0, 1);
    grid->addWidget(clock_.mins, 0, 2);
    grid->addWidget(clock_.sec, 0, 3);
    grid->addWidget(label_for("Date (day, month, year):", clock_.day->edit(), group), 1, 0);
    grid->addWidget(clock_.day, 1, 1);
    grid->addWidget(clock_.month, 1, 2);
    grid->addWidget(clock_.year, 1, 3);
    follow_clock_ = new QCheckBox("&Use this computer's time", group);
    follow_clock_->setObjectName("use_computer_time");
    follow_clock_->setToolTip("While on, the fields follow this computer's clock and \"Set time\" sends the moment "
                              "of its click.\nEditing a field turns it off.");
    follow_clock_->setChecked(true);
    auto* send = button("Set &time", "set_time", group);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(follow_clock_);
    buttons->addStretch(1);
    buttons->addWidget(send);
    grid->addLayout(buttons, 2, 0, 1, 5);
    grid->addWidget(clock_refusals_, 3, 0, 1, 5);
    grid->setColumnStretch(4, 1);
    clock_tick_ = new QTimer(this);
    clock_tick_->setObjectName("clock_tick");
    clock_tick_->setSingleShot(true);
    // Never before the second it waits for: an early tick would show the same
    // second and wake again at once.
    clock_tick_->setTimerType(Qt::PreciseTimer);
    connect(clock_tick_, &QTimer::timeout, this, [this] { use_computer_time(); });
    connect(follow_clock_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) use_computer_time();
        else clock_tick_->stop();
    });
    std::size_t tick = 0;
    for (number_field* f : {clock_.sec, clock_.mins, clock_.hour, clock_.day, clock_.month, clock_.year}) {
        // The fields change each second on their own: a change repaints the text alone.
        clock_ticks_[tick++] = new ticking_text(f->edit());
        connect(f->edit(), &QLineEdit::textChanged, this, [this] {
            if (!filling_clock_) follow_clock_->setChecked(false);
        });
        enter_presses(f, send);
    }
    connect(send, &QPushButton::clicked, this, [this] { set_time(); });
    return group;
}

void panel_screen::show_clock(const QDateTime& t) {
    // In clock_ticks_'s order.
    const std::pair<number_field*, QString> texts[] = {
        {clock_.sec, QString::number(t.time().second())},
        {clock_.mins, QString::number(t.time().minute())},
        {clock_.hour, QString::number(t.time().hour())},
        {clock_.day, QString::number(t.date().day())},
        {clock_.month, QString::number(t.date().month())},
        {clock_.year, QString("%1").arg(t.date().year() % 100, 2, 10, QChar('0'))},
    };
    filling_clock_ = true;
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const auto& [f, text] = texts[i];
        // Most seconds change one field: the others are not redrawn.
        clock_ticks_[i]->show(text);
        if (!f->refusal().isEmpty()) f->value();  // the refusal spoke of the old text
    }
    filling_clock_ = false;
}

void panel_screen::use_computer_time() {
    const QDateTime t = now_();
    show_clock(t);
    // The next tick at the computer's next whole second.
    if (follow_clock_->isChecked() && seen()) clock_tick_->start(1000 - t.time().msec());
}

bool panel_screen::seen() const { return isVisible() && !window()->isMinimized(); }

void panel_screen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Minimizing is told to the window, not to the panel.
    window()->removeEventFilter(this);
    window()->installEventFilter(this);
    if (follow_clock_->isChecked()) use_computer_time();
}

void panel_screen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    clock_tick_->stop();
}

bool panel_screen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::WindowStateChange && follow_clock_->isChecked()) {
        if (seen()) use_computer_time();
        else clock_tick_->stop();
    }
    return QWidget::eventFilter(watched, event);
}

void panel_screen::set_time() {
    if (follow_clock_->isChecked()) use_computer_time();  // the moment of the click
    const auto v = values_of({clock_.sec, clock_.mins, clock_.hour, clock_.day, clock_.month, clock_.year});
    if (!v) return;
    // Each number is within its field; together they must be a moment that
    // exists (the day within its month), by the rule podctl checks too.
    if (const auto refused = input::refusal_of_values(*ardfunc::protocol::find_command("set_time"), *v)) {
        number_field* fields[] = {clock_.sec, clock_.mins, clock_.hour, clock_.day, clock_.month, clock_.year};
        fields[refused->index]->refuse(QString::fromStdString(refused->why));
        fields[refused->index]->take_focus();
        return;
    }
    command("Set time", [v = *v](ardfunc::ser_com& port) {
        return ardfunc::set_time(port, v[0], v[1], v[2], v[3], v[4], v[5]);
    });
}

}  // namespace master_panel
