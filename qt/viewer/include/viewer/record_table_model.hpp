// SPDX-License-Identifier: GPL-3.0-or-later
// The table of records: those that the filter lets through, one row each.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "viewer/history_records.hpp"

namespace viewer {

class record_table_model final : public QAbstractTableModel {
public:
    enum column { file_column, number_column, stamp_column, event_column, unit_column, values_column, column_count };

    // `shown` must outlive the model or the next call.
    void show(const history_on_show* shown, std::vector<int> rows);

    int record_at(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int row_of(int record) const;  // -1 when filtered out

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const history_on_show* shown_ = nullptr;
    std::vector<int> rows_;  // record indices, ascending
};

}  // namespace viewer
