// SPDX-License-Identifier: GPL-3.0-or-later
// What the master holds beside the fields that show it, and the fields changed since.
#include "held_values.hpp"

#include "input/whole_number.hpp"

namespace master_panel {

// Remembers, for each watched field, the value the master last reported or acknowledged, and
// compares it with what the field shows now. Fields are registered with watch first; a read or an
// acknowledged Set of an unregistered one is ignored. Reads store values one by one and read_at
// then stamps them, while sent takes over the field's present content. Edits, read_at and sent all
// end in show_marks, which works out every mark afresh.
held_values::held_values(QGroupBox* group, QString read_word)
    : QObject(group), group_(group), title_(group->title()), read_word_(std::move(read_word)) {}

// The value starts empty, so typing marks nothing until a read or a Set has supplied one.
void held_values::watch(QLineEdit* field, const QString& name) {
    fields_.push_back({field, name, std::nullopt, {}});
    connect(field, &QLineEdit::textChanged, this, [this] { show_marks(); });
}

void held_values::watch(QComboBox* menu, const QString& name) {
    fields_.push_back({menu, name, std::nullopt, {}});
    connect(menu, &QComboBox::currentIndexChanged, this, [this] { show_marks(); });
}

held_values::held* held_values::find(const QWidget* field) {
    for (held& h : fields_) {
        if (h.field == field) return &h;
    }
    return nullptr;
}

const held_values::held* held_values::find(const QWidget* field) const {
    return const_cast<held_values*>(this)->find(field);
}

// A menu without a choice and text that is no number both give nothing, which differs from every
// known value.
std::optional<long long> held_values::showing(const held& h) const {
    if (const auto* menu = qobject_cast<const QComboBox*>(h.field)) {
        if (menu->currentIndex() < 0) return std::nullopt;
        return menu->currentIndex();
    }
    // "012" and " 12" show the number 12 as well as "12" does.
    const input::whole_number n = input::parse_whole_number(static_cast<const QLineEdit*>(h.field)->text().toStdString());
    if (n.status != input::whole_number::kind::number) return std::nullopt;
    return n.value;
}

void held_values::read(QLineEdit* field, long long value) {
    held* h = find(field);
    if (h == nullptr) return;
    // Stored before setText, whose change signal runs show_marks at once: with the old value still
    // held, the field would be marked as edited.
    h->value = value;
    h->shown = QString::number(value);
    field->setText(h->shown);
}

void held_values::read(QComboBox* menu, int index) {
    held* h = find(menu);
    if (h == nullptr) return;
    h->value = index;
    menu->setCurrentIndex(index);
    // Taken after the index is set, since it is the text of the item now chosen.
    h->shown = menu->currentText();
}

void held_values::read_at(const QTime& at) {
    read_at_ = at;
    show_marks();
}

void held_values::sent(QWidget* field) {
    held* h = find(field);
    if (h == nullptr) return;
    h->value = showing(*h);
    if (const auto* menu = qobject_cast<const QComboBox*>(field)) h->shown = menu->currentText();
    else h->shown = static_cast<const QLineEdit*>(field)->text().trimmed();
    show_marks();
}

bool held_values::changed(const QWidget* field) const {
    const held* h = find(field);
    // With 12 held, "012" is unchanged, while "13" or an emptied field counts as changed.
    return h != nullptr && h->value && showing(*h) != h->value;
}

void held_values::show_marks() {
    QStringList changed_names;
    for (const held& h : fields_) {
        const bool marked = changed(h.field);
        // Italic keeps the field's size, so that nothing moves as it is marked.
        if (h.field->font().italic() != marked) {
            QFont font = h.field->font();
            font.setItalic(marked);
            h.field->setFont(font);
        }
        if (marked) changed_names << QString("%1 (the master holds %2)").arg(h.name, h.shown);
    }
    // Until the first read_at there is no time to tell, so the title and tooltip stay as they
    // were; the italics above apply regardless.
    if (!read_at_) return;
    // Built from the title saved at construction, not the current one, so that repeated calls do
    // not pile up read marks.
    QString title = QString("%1   %2 %3").arg(title_, read_word_, read_at_->toString("HH:mm:ss"));
    if (!changed_names.isEmpty()) title += QString(" · %1 changed since").arg(changed_names.size());
    group_->setTitle(title);
    QString tip = QString("Read from the master at %1.").arg(read_at_->toString("HH:mm:ss"));
    if (!changed_names.isEmpty()) tip += "\nChanged here since, in italics: " + changed_names.join(", ") + ".";
    group_->setToolTip(tip);
}

}  // namespace master_panel
