// SPDX-License-Identifier: GPL-3.0-or-later
// The widgets the panel's groups are built of: buttons that fit their text,
// fields named from the protocol table, unit menus counted from 1.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "input/command_values.hpp"
#include "master_panel/number_field.hpp"

namespace master_panel::widgets {

// A button named `name`, as narrow as its text allows.
QPushButton* button(const QString& text, const QString& name, QWidget* parent);
// A number field named `name` (its edit `name`_edit), refused in `caption`
// as `shown_name`.
number_field* field(long long low, long long high, const QString& unit, const QString& name, const QString& shown_name,
                    refusal_caption* caption, QWidget* parent, const QString& meaning = {});
// The same for value `index` of `command` (a pod's own value named after
// `pod`, from 1): its range, unit and name from the rule podctl checks too.
number_field* field(const char* command, std::size_t index, const QString& name, refusal_caption* caption,
                    QWidget* parent, const QString& meaning = {}, long long pod = 0);
// What the protocol table says field `index` of `command` means, as a sentence's start.
QString meaning_of(const char* command, std::size_t index);
// Enter in the field presses its Set.
void enter_presses(number_field* f, QPushButton* set);
QLabel* label_for(const QString& text, QWidget* buddy, QWidget* parent);
// "Slave 1" … "Slave 6": units shown counted from 1, each item's data its
// number on the wire, which counts them from 0.
QComboBox* unit_menu(const QString& word, const QString& name, QWidget* parent);

}  // namespace master_panel::widgets
