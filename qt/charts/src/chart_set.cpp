// SPDX-License-Identifier: GPL-3.0-or-later
// A scene tied to its views and their mouse.
#include "charts/chart_set.hpp"

#include <stdexcept>

#include "chart_interaction.hpp"

namespace charts {

chart_set::chart_set(std::vector<chart_view*> views, std::vector<QString> titles, std::vector<axis_spec> axes)
    : chart_scene(std::move(titles), std::move(axes)), views_(std::move(views)),
      interaction_(std::make_unique<chart_interaction>(*this)) {
    if (views_.size() != chart_count()) throw std::invalid_argument("chart_set: a view for each chart");
    for (std::size_t id = 0; id < views_.size(); ++id) {
        views_[id]->show_chart(this, id);
        views_[id]->installEventFilter(interaction_.get());
    }
}

chart_set::~chart_set() {
    for (chart_view* view : views_) {
        view->removeEventFilter(interaction_.get());
        view->show_chart(nullptr, 0);
    }
}

void chart_set::changed(std::size_t chart, bool layout) {
    if (chart >= views_.size()) return;
    if (layout) views_[chart]->changed();
    else views_[chart]->update();
}

}  // namespace charts
