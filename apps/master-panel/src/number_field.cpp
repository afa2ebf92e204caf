// SPDX-License-Identifier: GPL-3.0-or-later
// A typed whole number: its range, its unit, its refusal beside it.
#include "master_panel/number_field.hpp"

#include <QApplication>
#include <QGridLayout>
#include <QStatusTipEvent>

#include "input/command_values.hpp"
#include "input/whole_number.hpp"

namespace master_panel {

// Qt passes a status tip event from the widget up through its parents until the main window puts
// the text in its status bar, so a field needs no pointer to that bar. Empty text clears the
// message.
void tell_status_bar(QWidget* from, const QString& text) {
    QStatusTipEvent tip(text);
    QApplication::sendEvent(from, &tip);
}

// The wording comes from the input library, so every refusal for being out of range reads alike.
QString range_text(long long low, long long high, const QString& unit) {
    return QString::fromStdString(input::range_words(low, high, unit.toStdString()));
}

refusal_caption::refusal_caption(QWidget* parent) : QLabel(parent) {
    setObjectName("refusal");
    QPalette red = palette();
    red.setColor(QPalette::WindowText, QColor(0xb0, 0x1e, 0x1e));
    setPalette(red);
    // One line, always there; clipped rather than widening the group.
    setMinimumHeight(fontMetrics().height());
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Left to itself, a label guesses whether its text is rich text and could take part of a
    // refusal for markup.
    setTextFormat(Qt::PlainText);
}

// Keeps one entry per object: the old one goes and the new one is added at the end. With hour and
// day refused, refusing hour again leaves day, then hour.
void refusal_caption::say(const QObject* about, const QString& why) {
    forget(about);
    said_.emplace_back(about, why);
    show_all();
}

// Harmless for an object that has no entry. The pointer is only compared, never followed.
void refusal_caption::forget(const QObject* about) {
    std::erase_if(said_, [about](const auto& s) { return s.first == about; });
    show_all();
}

// The caption's single line may be clipped, so the tooltip repeats every refusal on a line of its
// own.
void refusal_caption::show_all() {
    QStringList all;
    for (const auto& s : said_) all << s.second;
    setText(all.join("   ·   "));
    setToolTip(all.join("\n"));
}

number_field::number_field(long long low, long long high, const QString& unit, const QString& name,
                           const QString& meaning, QWidget* parent)
    : QWidget(parent), low_(low), high_(high), unit_(unit), name_(name), edit_(new QLineEdit(this)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    edit_->setPlaceholderText(QString("%1–%2").arg(low).arg(high));
    // Wide enough for the largest value, not more: the rows stay scannable.
    const int digits = static_cast<int>(QString::number(high).size());
    // For a highest value of 59, digits is 2: the field is at least six zeros wide and at most
    // twelve.
    const int width = edit_->fontMetrics().horizontalAdvance(QString(digits + 4, '0'));
    edit_->setMinimumWidth(width);
    edit_->setMaximumWidth(2 * width);
    // Kept as a member because refuse() puts the refusal in front of it and clear_refusal()
    // restores it alone.
    tooltip_ = QString("A whole number from %1 to %2").arg(low).arg(high) + (unit.isEmpty() ? "" : ", in " + unit);
    if (!meaning.isEmpty()) tooltip_ = meaning + ".\n" + tooltip_;
    edit_->setToolTip(tooltip_);
    grid->addWidget(edit_, 0, 0);
    if (!unit.isEmpty()) {
        auto* unit_label = new QLabel(unit, this);
        unit_label->setObjectName("unit");
        grid->addWidget(unit_label, 0, 1);
    }
    // As wide as its number and unit: the stretch belongs to the layout around it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // Typing again takes the refusal away: it spoke of the old text.
    connect(edit_, &QLineEdit::textEdited, this, [this] { clear_refusal(); });
}

// More than a getter: each call checks the text again and marks or clears the field to match. Both
// ends of the range are allowed.
std::optional<long long> number_field::value() {
    const input::whole_number n = input::parse_whole_number(edit_->text().toStdString());
    if (n.status == input::whole_number::kind::number && n.value >= low_ && n.value <= high_) {
        clear_refusal();
        return n.value;
    }
    refuse(range_text(low_, high_, unit_));
    return std::nullopt;
}

// Also called from outside, by set_time(), for a number that is within its range but does not fit
// the others. The field's name goes first because several fields share one caption.
void number_field::refuse(const QString& why) {
    refusal_ = name_ + ": " + why;
    QPalette marked = edit_->palette();
    marked.setColor(QPalette::Base, QColor(0xfd, 0xe4, 0xe6));
    edit_->setPalette(marked);
    edit_->setToolTip(refusal_ + "\n" + tooltip_);
    if (caption_ != nullptr) caption_->say(this, refusal_);
    tell_status_bar(this, refusal_);
}

void number_field::clear_refusal() {
    // A field without a refusal must stop here, or it would wipe a status bar message that belongs
    // to another field.
    if (refusal_.isEmpty()) return;
    refusal_.clear();
    // A default palette sets no colours of its own, so the field takes the inherited ones again.
    edit_->setPalette(QPalette());
    edit_->setToolTip(tooltip_);
    if (caption_ != nullptr) caption_->forget(this);
    tell_status_bar(this, {});
}

void number_field::take_focus() {
    edit_->setFocus();
    edit_->selectAll();
}

// Asks every field instead of stopping at the first bad one, so all the refusals show at once. A
// list comes back only when every field passed, so the value at an index belongs to the field at
// that index; set_time() relies on this.
std::optional<std::vector<long long>> values_of(const std::vector<number_field*>& fields) {
    std::vector<long long> values;
    // Each refusal overwrites the status bar, which would end up naming the last field, so the
    // first one is remembered.
    number_field* first_refused = nullptr;
    for (number_field* f : fields) {
        const std::optional<long long> v = f->value();
        if (v) values.push_back(*v);
        else if (first_refused == nullptr) first_refused = f;
    }
    if (first_refused == nullptr) return values;
    // The status bar speaks of the field that has the focus.
    tell_status_bar(first_refused, first_refused->refusal());
    first_refused->take_focus();
    return std::nullopt;
}

// The counterpart of number_field::refuse() for a menu. The caption may be null; then only the
// status bar and the focus tell of the refusal.
void refuse_choice(QComboBox* menu, refusal_caption* caption, const QString& why) {
    if (caption != nullptr) {
        caption->say(menu, why);
        // Said until something is chosen.
        QObject::connect(
            menu, &QComboBox::currentIndexChanged, caption, [menu, caption] { caption->forget(menu); },
            Qt::SingleShotConnection);
    }
    tell_status_bar(menu, why);
    menu->setFocus();
}

}  // namespace master_panel
