// SPDX-License-Identifier: GPL-3.0-or-later
// The charts' legend, whose ticks show and hide the series.
#include "viewer/series_list.hpp"

#include <QScrollBar>

namespace viewer {

series_list::series_list(QWidget* parent) : QListWidget(parent) {
    setToolTip("Tick the series to draw");
    QObject::connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (filling_ || charts_ == nullptr) return;
        const bool drawn = item->checkState() == Qt::Checked;
        charts_->set_visible(static_cast<std::size_t>(row(item)), drawn);
        hidden_.removeAll(item->text());
        if (!drawn) hidden_ << item->text();
    });
}

void series_list::fill(history_charts& charts) {
    charts_ = &charts;
    filling_ = true;
    // A list filled again as readings come stays where the user scrolled it.
    const int scrolled = verticalScrollBar()->value();
    clear();
    for (std::size_t i = 0; i < charts.series().size(); ++i) {
        const drawn_series& drawn = charts.series()[i];
        auto* item = new QListWidgetItem(drawn.name, this);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        const bool hidden = hidden_.contains(drawn.name);
        item->setCheckState(hidden ? Qt::Unchecked : Qt::Checked);
        item->setIcon(drawn.swatch);
        charts.set_visible(i, !hidden);
    }
    verticalScrollBar()->setValue(scrolled);
    filling_ = false;
}

}  // namespace viewer
