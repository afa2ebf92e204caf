// SPDX-License-Identifier: GPL-3.0-or-later
// Table cells of plain text, painted as the style paints them.
#include "viewer/plain_text_delegate.hpp"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <optional>

namespace viewer {

// Paints a cell that holds only text by drawing the style's panel and then one line of text over
// it. Cells with a check box, an icon or the focus, and wrapped text that is too wide, go to
// QStyledItemDelegate instead. That choice is made before anything is painted, so no cell is drawn
// twice. Text that does not fit is shortened and laid out again.
void plain_text_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    constexpr auto other_features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    if ((cell.features & other_features) || (cell.state & QStyle::State_HasFocus)) {
        // The base gets the untouched option, as it fills in a copy of its own.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = cell.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = cell.rect.adjusted(margin, 0, -margin, 0);
    // Stays empty for a cell without text, whose panel is still drawn.
    std::optional<QTextLayout> layout;
    QTextLine line;
    if (!cell.text.isEmpty()) {
        QTextOption text_option;
        text_option.setWrapMode(QTextOption::ManualWrap);
        text_option.setTextDirection(cell.direction);
        text_option.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
        // Laid out once; again, elided, only when it does not fit.
        const auto lay_out = [&](QTextLayout& text) {
            text.setTextOption(text_option);
            text.beginLayout();
            QTextLine only = text.createLine();
            only.setLineWidth(room.width());
            text.endLayout();
            return only;
        };
        layout.emplace(cell.text, cell.font);
        line = lay_out(*layout);
        if (line.naturalTextWidth() > room.width()) {
            // Wrapped over lines, as the style does.
            if (cell.features & QStyleOptionViewItem::WrapText) {
                QStyledItemDelegate::paint(painter, option, index);
                return;
            }
            layout->setText(QFontMetrics(cell.font).elidedText(cell.text, cell.textElideMode, room.width()));
            // The earlier line belonged to the old text, so it has to be taken anew.
            line = lay_out(*layout);
        }
    }
    // The clip and the pen set below must not carry over to the next cell.
    painter->save();
    painter->setClipRect(cell.rect);
    // The panel brings the background and the selection, so it goes under the text.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
    if (layout) {
        // Disabled is tested first, so a disabled cell in an inactive window still takes the
        // disabled colours.
        const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : !(cell.state & QStyle::State_Active) ? QPalette::Inactive
                                                                                 : QPalette::Normal;
        painter->setPen(cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const double height = line.height();
        // Centres the line in whole pixels: a room 20 high and a line of 14.4 give (20 - 15) / 2 =
        // 2. Left, right or centred placing is already in the layout.
        layout->draw(painter, QPointF(room.left(), room.top() + (room.height() - qCeil(height)) / 2));
    }
    painter->restore();
}

}  // namespace viewer
