// SPDX-License-Identifier: GPL-3.0-or-later
// A typed whole number: its range, its unit, its refusal.
#include "master_panel/number_field.hpp"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QStatusTipEvent>

#include "input/whole_number.hpp"

namespace master_panel {

namespace {

// Reaches the main window's status bar through the parents, whichever window holds the field.
void show_in_status_bar(QWidget* from, const QString& text) {
    QStatusTipEvent tip(text);
    QApplication::sendEvent(from, &tip);
}

}  // namespace

QString range_text(long long low, long long high) {
    return QString("Enter a whole number from %1 to %2.").arg(low).arg(high);
}

number_field::number_field(long long low, long long high, const QString& unit, const QString& meaning,
                           QWidget* parent)
    : QWidget(parent), low_(low), high_(high), edit_(new QLineEdit(this)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    edit_->setPlaceholderText(QString("%1–%2").arg(low).arg(high));
    // Wide enough for the largest value, not more: the rows stay scannable.
    const int digits = static_cast<int>(QString::number(high).size());
    const int width = edit_->fontMetrics().horizontalAdvance(QString(digits + 4, '0'));
    edit_->setMinimumWidth(width);
    edit_->setMaximumWidth(2 * width);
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

std::optional<long long> number_field::value() {
    const input::whole_number n = input::parse_whole_number(edit_->text().toStdString());
    if (n.status == input::whole_number::kind::number && n.value >= low_ && n.value <= high_) {
        clear_refusal();
        return n.value;
    }
    refuse(range_text(low_, high_));
    return std::nullopt;
}

void number_field::refuse(const QString& why) {
    refusal_ = why;
    QPalette marked = edit_->palette();
    marked.setColor(QPalette::Base, QColor(0xfd, 0xe4, 0xe6));
    edit_->setPalette(marked);
    edit_->setToolTip(why + "\n" + tooltip_);
    show_in_status_bar(this, why);
}

void number_field::clear_refusal() {
    if (refusal_.isEmpty()) return;
    refusal_.clear();
    edit_->setPalette(QPalette());
    edit_->setToolTip(tooltip_);
    show_in_status_bar(this, {});
}

void number_field::take_focus() {
    edit_->setFocus();
    edit_->selectAll();
}

std::optional<std::vector<long long>> values_of(const std::vector<number_field*>& fields) {
    std::vector<long long> values;
    number_field* first_refused = nullptr;
    for (number_field* f : fields) {
        const std::optional<long long> v = f->value();
        if (v) values.push_back(*v);
        else if (first_refused == nullptr) first_refused = f;
    }
    if (first_refused == nullptr) return values;
    // The status bar speaks of the field that has the focus.
    first_refused->refuse(first_refused->refusal());
    first_refused->take_focus();
    return std::nullopt;
}

}  // namespace master_panel
