// SPDX-License-Identifier: GPL-3.0-or-later
// A typed whole number with its unit, refused beside it (a caption line under
// its group), in its tooltip and in the status bar when it is not one or out of range.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

namespace master_panel {

// The line under a group of fields that says why a value there was refused,
// each refusal naming its field. Its room is kept while it is empty, and it
// never widens the group, so that nothing moves when it speaks.
class refusal_caption final : public QLabel {
public:
    explicit refusal_caption(QWidget* parent = nullptr);

    // Shows `why` for `about` (a field, a menu) after the refusals shown already.
    void say(const QObject* about, const QString& why);
    void forget(const QObject* about);

private:
    void show_all();

    std::vector<std::pair<const QObject*, QString>> said_;
};

class number_field final : public QWidget {
public:
    // `name` is how a refusal names the field ("Pod 3 cooldown"); `meaning`
    // opens the field's tooltip, before its range.
    number_field(long long low, long long high, const QString& unit, const QString& name, const QString& meaning = {},
                 QWidget* parent = nullptr);

    // Where its refusals show beside it.
    void refuse_in(refusal_caption* caption) { caption_ = caption; }
    // The number typed, or nothing after marking the field with why not.
    std::optional<long long> value();
    // Marks the field and says "NAME: WHY" in its caption, its tooltip and the
    // window's status bar. The rows around it do not move.
    void refuse(const QString& why);
    // Why the field's text is refused, naming the field; empty when it is not.
    QString refusal() const { return refusal_; }
    // The focus, with the text selected for typing over.
    void take_focus();

    QLineEdit* edit() const { return edit_; }
    long long low() const { return low_; }
    long long high() const { return high_; }

private:
    void clear_refusal();

    long long low_;
    long long high_;
    QString unit_;
    QString name_;
    QLineEdit* edit_;
    QString tooltip_;
    QString refusal_;
    refusal_caption* caption_ = nullptr;
};

// Every field's number in order, or nothing: then each refused field says
// why and the first of them has the focus.
std::optional<std::vector<long long>> values_of(const std::vector<number_field*>& fields);

// "enter 0–255", "enter 0–65535 mL": what a field takes, for its refusal, in
// the shared rule's words (input::range_words); a unit in brackets is a note.
QString range_text(long long low, long long high, const QString& unit = {});

// A menu with nothing chosen: "NAME: choose one" in its caption and the
// status bar, and the focus; said until something is chosen.
void refuse_choice(QComboBox* menu, refusal_caption* caption, const QString& why);

// The window's status bar, reached through the parents from any widget of
// it: `text` as its passing message (empty clears it).
void tell_status_bar(QWidget* from, const QString& text);

}  // namespace master_panel
