// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse on the views of a scene. Private to the chart library.
#pragma once

#include <QObject>
#include <QPointF>
#include <optional>

#include "charts/chart_scene.hpp"
#include "charts/chart_view.hpp"

namespace charts {

class chart_interaction final : public QObject {
public:
    explicit chart_interaction(chart_scene& scene);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double x_under(const chart_view& view, QPointF pos) const;
    void hover(const chart_view& view, QPointF pos);
    void hover_key(int key);

    chart_scene& scene_;
    std::optional<QPointF> pressed_at_;
    bool panning_ = false;
    int hovered_ = -1;  // the key of the point under the mouse
};

}  // namespace charts
