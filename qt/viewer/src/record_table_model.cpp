// SPDX-License-Identifier: GPL-3.0-or-later
// The table of records.
#include "viewer/record_table_model.hpp"

#include <algorithm>

namespace viewer {

// Shows chosen records of a history as table rows, turning each into text only when the view asks
// for a cell. The rows are indices into the history's records, which the model points to and does
// not own. The history must therefore outlive its showing, or be let go by a call with null and no
// rows.
void record_table_model::show(const history_on_show* shown, std::vector<int> rows) {
    beginResetModel();
    shown_ = shown;
    rows_ = std::move(rows);
    endResetModel();
}

int record_table_model::row_of(int record) const {
    // A binary search, so rows_ must be in ascending order; a record that is not in the table
    // gives -1.
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), record);
    return it != rows_.end() && *it == record ? static_cast<int>(it - rows_.begin()) : -1;
}

int record_table_model::rowCount(const QModelIndex& parent) const {
    // A flat table: no cell has rows beneath it.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int record_table_model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : column_count; }

QVariant record_table_model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || shown_ == nullptr) return {};
    const viewer_record& r = shown_->records[static_cast<std::size_t>(record_at(index.row()))];
    const ardfunc::history_entry e = r.entry();
    // The tooltip tells the whole record, whichever column the mouse is over.
    if (role == Qt::ToolTipRole) return record_text(*shown_, r);
    if (role == Qt::TextAlignmentRole && index.column() == number_column) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case file_column: return log_name(shown_->logs[static_cast<std::size_t>(r.log())]);
        case number_column: return QString::number(e.number);
        case stamp_column: return stamp_text(e);
        case event_column: return event_text(e.event);
        case unit_column: {
            const auto unit = unit_of(e);
            return unit ? unit_text(*unit) : QString();
        }
        case values_column: return values_text(e);
        default: return {};
    }
}

QVariant record_table_model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    // In the order of the column constants, with one title for each up to column_count.
    static const char* const titles[] = {"File", "No.", "Time stamp", "Event", "Slave or pod", "Values"};
    return section >= 0 && section < column_count ? QString(titles[section]) : QVariant();
}

}  // namespace viewer
