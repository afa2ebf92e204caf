// SPDX-License-Identifier: GPL-3.0-or-later
// Cells of plain text painted by plain_text_delegate look as the style paints them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include "viewer/plain_text_delegate.hpp"

namespace {

struct table_case {
    const char* what;
    bool selected;
    bool enabled;
    bool focused;
    bool wrapped;  // text that does not fit goes on over lines, else is elided
};

// Short and long text (elided at the end or in the middle, or wrapped),
// right-aligned numbers, an empty cell, alternate rows, a selected row.
QImage table_picture(QAbstractItemDelegate* delegate, const table_case& c) {
    QStandardItemModel model(4, 4);
    const char* const texts[4][4] = {
        {"histoy log 11-06-2026 21-40.txt", "36", "9-6-26 14:25  (2026-06-09T14:25)", "slave sensors"},
        {"a", "1234567", "", "light 200 lux, air 22.98 °C, humidity 46.53 %"},
        {"pod 4", "-5", "watering failed", "soil 16.02 °C, moisture 502 and a good deal more"},
        {"Ünïcödé ✓", "0", "x", "y"}};
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 4; ++col) {
            auto* item = new QStandardItem(QString::fromUtf8(texts[r][col]));
            if (col == 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model.setItem(r, col, item);
        }
    }
    QTableView view;
    view.setModel(&model);
    if (delegate != nullptr) view.setItemDelegate(delegate);
    view.setAlternatingRowColors(true);
    view.setWordWrap(c.wrapped);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setTextElideMode(c.what[0] == 'm' ? Qt::ElideMiddle : Qt::ElideRight);
    view.verticalHeader()->hide();
    for (int col = 0; col < 4; ++col) view.setColumnWidth(col, 90);
    view.resize(400, 160);
    view.setEnabled(c.enabled);
    if (c.selected) view.selectRow(2);
    view.show();
    if (c.focused) {
        view.setFocus();
        view.setCurrentIndex(model.index(1, 1));
    }
    QApplication::processEvents();
    return view.grab().toImage();
}

}  // namespace

TEST(plain_text_delegate, paints_cells_as_the_style_does) {
    const table_case cases[] = {
        {"plain", false, true, false, false},
        {"selected", true, true, false, false},
        {"disabled", true, false, false, false},
        {"middle elided", false, true, false, false},
        {"focused", true, true, true, false},
        {"wrapped", true, true, false, true},
    };
    for (const table_case& c : cases) {
        viewer::plain_text_delegate delegate;
        const QImage styled = table_picture(nullptr, c);
        const QImage plain = table_picture(&delegate, c);
        ASSERT_EQ(styled.size(), plain.size()) << c.what;
        EXPECT_TRUE(styled == plain) << c.what;
    }
}
