// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse and the keys on the views of a scene. Private to the chart library.
#pragma once

#include <QObject>
#include <QPointF>
#include <optional>

#include "charts/chart_scene.hpp"
#include "charts/chart_view.hpp"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace charts {

class chart_interaction final : public QObject {
public:
    explicit chart_interaction(chart_scene& scene);

    // While on, a drag draws a box to zoom into, as a drag with Shift or Ctrl does.
    void set_box_zoom(bool on) { box_zoom_ = on; }
    bool box_zoom() const { return box_zoom_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wheel(chart_view& view, const QWheelEvent& wheel);
    bool press(chart_view& view, const QMouseEvent& mouse);
    bool move(chart_view& view, const QMouseEvent& mouse);
    bool release(chart_view& view, const QMouseEvent& mouse);
    bool key(chart_view& view, const QKeyEvent& key);
    void hover(const chart_view& view, QPointF pos);
    void hover_key(int key);
    void leave();
    void cancel_box();

    chart_scene& scene_;
    std::optional<QPointF> pressed_at_;
    bool panning_ = false;
    bool boxing_ = false;  // the drag draws a box
    bool box_zoom_ = false;
    int hovered_ = -1;  // the key of the point under the mouse
};

}  // namespace charts
