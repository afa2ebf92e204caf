// SPDX-License-Identifier: GPL-3.0-or-later
// A typed whole number with its unit, refused in its tooltip and the status bar when it is not one or out of range.
#pragma once

#include <QLineEdit>
#include <QWidget>
#include <optional>
#include <vector>

namespace master_panel {

class number_field final : public QWidget {
public:
    // `meaning` opens the field's tooltip, before its range.
    number_field(long long low, long long high, const QString& unit, const QString& meaning = {},
                 QWidget* parent = nullptr);

    // The number typed, or nothing after marking the field with why not.
    std::optional<long long> value();
    // Marks the field, puts why in its tooltip and in the window's status bar.
    // The rows around it do not move.
    void refuse(const QString& why);
    // Why the field's text is refused; empty when it is not.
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
    QLineEdit* edit_;
    QString tooltip_;
    QString refusal_;
};

// Every field's number in order, or nothing: then each refused field says
// why and the first of them has the focus.
std::optional<std::vector<long long>> values_of(const std::vector<number_field*>& fields);

// "Enter a whole number from 0 to 255."
QString range_text(long long low, long long high);

}  // namespace master_panel
