// SPDX-License-Identifier: GPL-3.0-or-later
// A legend whose ticks show and hide the series.
#include "charts/series_list.hpp"

#include <QScrollBar>

namespace charts {

series_list::series_list(QWidget* parent) : QListWidget(parent) {
    setToolTip("Tick the series to draw");
    QObject::connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (filling_ || scene_ == nullptr) return;
        const bool drawn = item->checkState() == Qt::Checked;
        scene_->set_visible(static_cast<std::size_t>(row(item)), drawn);
        hidden_.removeAll(item->text());
        if (!drawn) hidden_ << item->text();
    });
}

void series_list::fill(chart_scene& scene) {
    scene_ = &scene;
    filling_ = true;
    // A list filled again as readings come stays where the user scrolled it.
    const int scrolled = verticalScrollBar()->value();
    clear();
    for (std::size_t i = 0; i < scene.all_series().size(); ++i) {
        const series& drawn = scene.all_series()[i];
        auto* item = new QListWidgetItem(drawn.name, this);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        const bool hidden = hidden_.contains(drawn.name);
        item->setCheckState(hidden ? Qt::Unchecked : Qt::Checked);
        item->setIcon(drawn.swatch);
        scene.set_visible(i, !hidden);
    }
    verticalScrollBar()->setValue(scrolled);
    filling_ = false;
}

}  // namespace charts
