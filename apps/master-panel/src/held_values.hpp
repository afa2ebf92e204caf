// SPDX-License-Identifier: GPL-3.0-or-later
// What the master holds, kept beside the fields of a group that show it: the
// group's title says when it was read, and a field the user changed since is
// marked until it shows that value again or its Set is acknowledged.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace master_panel {

class held_values final : public QObject {
public:
    // The group keeps its title ("&Watering") with the read mark after it,
    // `read_word` and the time ("read 14:02:11", "slaves read 14:02:11").
    held_values(QGroupBox* group, QString read_word);

    // A field whose number, or a menu whose item, the master holds; `name`
    // is how the group's tooltip names it ("Pump constant", "Pod 3 slave").
    void watch(QLineEdit* field, const QString& name);
    void watch(QComboBox* menu, const QString& name);

    // The fields filled from a read of the master at `at`: each shows the
    // value given and is unmarked; the title says when.
    void read(QLineEdit* field, long long value);
    void read(QComboBox* menu, int index);
    void read_at(const QTime& at);
    // A Set the master acknowledged: it holds what the field shows.
    void sent(QWidget* field);

    // Whether the field shows something else than the master held when last read or set.
    bool changed(const QWidget* field) const;

private:
    struct held {
        QWidget* field;
        QString name;
        std::optional<long long> value;  // a field's number, a menu's index; nothing until known
        QString shown;                   // the value as the field showed it, for the tooltip
    };
    held* find(const QWidget* field);
    const held* find(const QWidget* field) const;
    std::optional<long long> showing(const held& h) const;
    // Marks the changed fields and says in the title and its tooltip what was
    // read when and what changed since.
    void show_marks();

    QGroupBox* group_;
    QString title_;
    QString read_word_;
    std::vector<held> fields_;
    std::optional<QTime> read_at_;
};

}  // namespace master_panel
