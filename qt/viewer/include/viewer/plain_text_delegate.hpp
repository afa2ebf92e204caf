// SPDX-License-Identifier: GPL-3.0-or-later
// Table cells of plain text, painted as the style paints them at a fraction of the cost.
#pragma once

#include <QStyledItemDelegate>

namespace viewer {

// The style lays a cell's text out several times over to place it (for its
// check box, its icon, its text, its eliding); a cell of plain text needs it
// once. Cells with a check box, an icon, text wrapped over lines or the focus
// frame are left to the style.
class plain_text_delegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace viewer
