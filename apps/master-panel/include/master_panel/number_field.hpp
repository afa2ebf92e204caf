// A typed whole number with its unit, refused next to the field when it is not one or out of range.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <optional>
#include <vector>

namespace master_panel {

class number_field final : public QWidget {
public:
    number_field(long long low, long long high, const QString& unit, QWidget* parent = nullptr);

    // The number typed, or nothing after showing why not beside the field.
    std::optional<long long> value();
    // Shows beside the field why its number is refused.
    void refuse(const QString& why);
    // The focus, with the text selected for typing over.
    void take_focus();

    QLineEdit* edit() const { return edit_; }
    QLabel* error() const { return error_; }
    long long low() const { return low_; }
    long long high() const { return high_; }

private:
    long long low_;
    long long high_;
    QLineEdit* edit_;
    QLabel* error_;
};

// Every field's number in order, or nothing: then each refused field says
// why and the first of them has the focus.
std::optional<std::vector<long long>> values_of(const std::vector<number_field*>& fields);

// "Enter a whole number from 0 to 255."
QString range_text(long long low, long long high);

}  // namespace master_panel
