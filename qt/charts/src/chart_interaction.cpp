// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse on either chart: the wheel zooms time about the moment under the
// mouse, a drag pans, a double-click shows it all, in both charts at once;
// hovering names the point under the mouse, a click picks it.
#include "chart_interaction.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "chart_painting.hpp"

namespace charts {

chart_interaction::chart_interaction(chart_scene& scene) : scene_(scene) {}

// The moment under the mouse; over the axes beside the plot, one outside the
// span, which zoom() takes as the span's nearer edge.
double chart_interaction::x_under(const chart_view& view, QPointF pos) const { return view.frame().x_at(pos.x()); }

bool chart_interaction::eventFilter(QObject* watched, QEvent* event) {
    auto* view = dynamic_cast<chart_view*>(watched);
    // A chart with nothing of its own to draw still moves the other one's span.
    if (view == nullptr || scene_.all_series().empty() || view->frame().plot.width() <= 1) return false;
    switch (event->type()) {
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            const double notches = wheel->angleDelta().y() / 120.0;
            if (notches == 0) return false;
            scene_.zoom(std::pow(0.8, notches), x_under(*view, wheel->position()));
            return true;
        }
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                pressed_at_ = mouse->position();
                panning_ = false;
            }
            return true;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->buttons() & Qt::LeftButton) || !pressed_at_) {
                hover(*view, mouse->position());
                return true;
            }
            const QPointF moved = mouse->position() - *pressed_at_;
            if (!panning_ && std::abs(moved.x()) < QApplication::startDragDistance()) return true;
            if (!panning_) view->setCursor(Qt::ClosedHandCursor);
            panning_ = true;
            const chart_frame& f = view->frame();
            scene_.pan(-moved.x() / f.plot.width() * (f.shown.high - f.shown.low));
            pressed_at_ = mouse->position();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (std::exchange(panning_, false)) {
                view->unsetCursor();
            } else if (pressed_at_ && mouse->button() == Qt::LeftButton && scene_.on_click) {
                const int key = key_at(view->frame(), scene_.all_series(), view->chart(), mouse->position());
                if (key >= 0) scene_.on_click(key);
            }
            pressed_at_.reset();
            return true;
        }
        case QEvent::Leave: hover_key(-1); return false;
        case QEvent::MouseButtonDblClick: scene_.show_whole_span(); return true;
        default: return false;
    }
}

void chart_interaction::hover(const chart_view& view, QPointF pos) {
    hover_key(key_at(view.frame(), scene_.all_series(), view.chart(), pos));
}

void chart_interaction::hover_key(int key) {
    if (key == hovered_) return;
    hovered_ = key;
    if (scene_.on_hover) scene_.on_hover(key);
}

}  // namespace charts
