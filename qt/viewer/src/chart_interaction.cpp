// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse on either chart: the wheel zooms time about the moment under the
// mouse, a drag pans, a double-click shows it all, in both charts at once;
// hovering names a point's record, a click selects it.
#include "chart_interaction.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "chart_painting.hpp"
#include "viewer/chart_view.hpp"

namespace viewer {

chart_interaction::chart_interaction(history_charts& charts) : charts_(charts) {}

// The moment under the mouse; over the axes beside the plot, one outside the
// span, which zoom() takes as the span's nearer edge.
double chart_interaction::x_under(const chart_view& view, QPointF pos) const { return view.frame().x_at(pos.x()); }

bool chart_interaction::eventFilter(QObject* watched, QEvent* event) {
    auto* view = dynamic_cast<chart_view*>(watched);
    // A chart with nothing of its own to draw still moves the other one's span.
    if (view == nullptr || charts_.series().empty() || view->frame().plot.width() <= 1) return false;
    switch (event->type()) {
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            const double notches = wheel->angleDelta().y() / 120.0;
            if (notches == 0) return false;
            charts_.zoom(std::pow(0.8, notches), x_under(*view, wheel->position()));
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
            charts_.pan(-moved.x() / f.plot.width() * (f.shown.high - f.shown.low));
            pressed_at_ = mouse->position();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (std::exchange(panning_, false)) {
                view->unsetCursor();
            } else if (pressed_at_ && mouse->button() == Qt::LeftButton && charts_.on_click) {
                const int record = record_at(view->frame(), charts_.series(), view->id(), mouse->position());
                if (record >= 0) charts_.on_click(record);
            }
            pressed_at_.reset();
            return true;
        }
        case QEvent::Leave: hover_record(-1); return false;
        case QEvent::MouseButtonDblClick: charts_.show_whole_span(); return true;
        default: return false;
    }
}

void chart_interaction::hover(const chart_view& view, QPointF pos) {
    hover_record(record_at(view.frame(), charts_.series(), view.id(), pos));
}

void chart_interaction::hover_record(int record) {
    if (record == hovered_) return;
    hovered_ = record;
    if (charts_.on_hover) charts_.on_hover(record);
}

}  // namespace viewer
