// SPDX-License-Identifier: GPL-3.0-or-later
// The widgets the panel's groups are built of.
#include "panel_widgets.hpp"

#include <QStyle>

#include "ardfunc/protocol.hpp"
#include "master_panel/panel_screen.hpp"

namespace master_panel::widgets {

// Small factories for the panel's controls, each giving its widget a parent that owns it. The
// field and meaning_of overloads that take a command look it up in the protocol table, so the name
// must be one the table holds.
QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Styles give a button a floor of some 80 px; a narrow window may take a
    // short button down to its text, so that the panel fits without scrolling sideways.
    const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
    // The '&' only marks the shortcut letter and is not drawn, so it is left out of the measure. A
    // text 30 px wide with a margin of 6 gives 30 + 12 + 8 = 50.
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QString(text).remove('&')) + 2 * margin + 8);
    return b;
}

number_field* field(long long low, long long high, const QString& unit, const QString& name, const QString& shown_name,
                    refusal_caption* caption, QWidget* parent, const QString& meaning) {
    auto* f = new number_field(low, high, unit, shown_name, meaning, parent);
    f->setObjectName(name);
    f->edit()->setObjectName(name + "_edit");
    f->refuse_in(caption);
    return f;
}

number_field* field(const char* command, std::size_t index, const QString& name, refusal_caption* caption,
                    QWidget* parent, const QString& meaning, long long pod) {
    const input::value_rule rule = input::rule_of(*ardfunc::protocol::find_command(command), index, pod);
    return field(rule.low, rule.high, QString::fromStdString(rule.unit), name, QString::fromStdString(rule.name),
                 caption, parent, meaning);
}

QString meaning_of(const char* command, std::size_t index) {
    QString text = QString::fromUtf8(ardfunc::protocol::find_command(command)->fields.at(index).meaning);
    // An empty meaning has no first character to change, hence the check.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

void enter_presses(number_field* f, QPushButton* set) {
    // Enter goes through click(), so it runs the same handler as the mouse and does nothing while
    // the button is disabled.
    QObject::connect(f->edit(), &QLineEdit::returnPressed, set, &QPushButton::click);
}

QLabel* label_for(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

QComboBox* unit_menu(const QString& word, const QString& name, QWidget* parent) {
    auto* menu = new QComboBox(parent);
    menu->setObjectName(name);
    // The menu offers as many units as there are pods. The first one is selected on return, so a
    // caller that wants no choice made must clear the index itself.
    for (int wire = 0; wire < pod_count; ++wire) {
        menu->addItem(QString("%1 %2").arg(word).arg(ardfunc::protocol::shown_number(wire)), wire);
    }
    return menu;
}

}  // namespace master_panel::widgets
