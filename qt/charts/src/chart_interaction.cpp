// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse and the keys on any chart of a scene, every chart at once: the
// wheel zooms time about the moment under the mouse (with Ctrl, the values
// about the height under it), a drag pans, a drag with Shift or Ctrl (or in
// box zoom) draws a box to zoom into, a double-click shows it all; the arrows
// pan (with Shift, Up and Down zoom the values). Hovering names the point under
// the mouse, marks its moment and height and reads each line there; a click
// picks the point.
#include "chart_interaction.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "chart_painting.hpp"

namespace charts {

namespace {

// A box narrower or lower than this zooms only the other way.
constexpr double least_box = 4;
// How far beyond a line's ends its value is still read, in pixels.
constexpr double readout_reach = 8;
// What a key moves, of the span on show or of the plot's height.
constexpr double key_step = 0.2;

using step = chart_scene::step;

}  // namespace

chart_interaction::chart_interaction(chart_scene& scene) : scene_(scene) {}

bool chart_interaction::eventFilter(QObject* watched, QEvent* event) {
    auto* view = dynamic_cast<chart_view*>(watched);
    // A chart with nothing of its own to draw still moves the other one's span.
    if (view == nullptr || scene_.all_series().empty() || view->frame().plot.width() <= 1) return false;
    switch (event->type()) {
        case QEvent::Wheel: return wheel(*view, *static_cast<QWheelEvent*>(event));
        case QEvent::MouseButtonPress: return press(*view, *static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove: return move(*view, *static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease: return release(*view, *static_cast<QMouseEvent*>(event));
        case QEvent::KeyPress: return key(*view, *static_cast<QKeyEvent*>(event));
        case QEvent::Leave: leave(); return false;
        case QEvent::MouseButtonDblClick:
            scene_.remember(step::other);
            scene_.show_all();
            return true;
        default: return false;
    }
}

bool chart_interaction::wheel(chart_view& view, const QWheelEvent& wheel) {
    const double notches = wheel.angleDelta().y() / 120.0;
    if (notches == 0) return false;
    if (wheel.modifiers() & Qt::ControlModifier) {
        scene_.remember(step::y_steps);
        scene_.zoom_y(view.frame(), std::pow(0.8, notches), wheel.position().y());
    } else {
        // Over the axes beside the plot, a moment outside the span, which
        // zoom() takes as the span's nearer edge.
        scene_.remember(step::wheel);
        scene_.zoom(std::pow(0.8, notches), view.frame().x_at(wheel.position().x()));
    }
    hover(view, wheel.position());
    return true;
}

bool chart_interaction::press(chart_view& view, const QMouseEvent& mouse) {
    view.setFocus(Qt::MouseFocusReason);
    scene_.end_steps();
    if (mouse.button() == Qt::LeftButton) {
        pressed_at_ = mouse.position();
        panning_ = false;
        boxing_ = box_zoom_ || (mouse.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    }
    return true;
}

bool chart_interaction::move(chart_view& view, const QMouseEvent& mouse) {
    if (!(mouse.buttons() & Qt::LeftButton) || !pressed_at_) {
        hover(view, mouse.position());
        return true;
    }
    const chart_frame& f = view.frame();
    if (boxing_) {
        const QRectF box = QRectF(*pressed_at_, mouse.position()).normalized().intersected(f.plot);
        scene_.set_pointer({view.chart(), std::nullopt, std::nullopt, box});
        return true;
    }
    const QPointF moved = mouse.position() - *pressed_at_;
    if (!panning_ && std::abs(moved.x()) < QApplication::startDragDistance()) return true;
    if (!panning_) {
        view.setCursor(Qt::ClosedHandCursor);
        scene_.remember(step::other);
        scene_.set_pointer({});
    }
    panning_ = true;
    scene_.pan(-moved.x() / f.plot.width() * (f.shown.high - f.shown.low));
    pressed_at_ = mouse.position();
    return true;
}

bool chart_interaction::release(chart_view& view, const QMouseEvent& mouse) {
    if (std::exchange(panning_, false)) {
        view.unsetCursor();
    } else if (std::exchange(boxing_, false)) {
        const std::optional<QRectF> box = scene_.pointer().box;
        scene_.set_pointer({});
        if (box && (box->width() >= least_box || box->height() >= least_box)) {
            const chart_frame f = view.frame();
            scene_.remember(step::other);
            // The values first: they are read from the frame as it stands.
            if (box->height() >= least_box) scene_.show_y(f, box->top(), box->bottom());
            if (box->width() >= least_box) scene_.show_span({f.x_at(box->left()), f.x_at(box->right())});
        }
        hover(view, mouse.position());
    } else if (pressed_at_ && mouse.button() == Qt::LeftButton && scene_.on_click) {
        const int key = key_at(view.frame(), scene_.all_series(), view.chart(), mouse.position());
        if (key >= 0) scene_.on_click(key);
    }
    pressed_at_.reset();
    return true;
}

bool chart_interaction::key(chart_view& view, const QKeyEvent& key) {
    const chart_frame& f = view.frame();
    const double span = f.shown.high - f.shown.low;
    const bool shift = key.modifiers() & Qt::ShiftModifier;
    switch (key.key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            scene_.remember(step::pan_keys);
            scene_.pan((key.key() == Qt::Key_Left ? -key_step : key_step) * span);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            scene_.remember(step::y_steps);
            const bool up = key.key() == Qt::Key_Up;
            if (shift) scene_.zoom_y(f, up ? 0.8 : 1.25, f.plot.center().y());
            else scene_.pan_y(f, (up ? key_step : -key_step) * f.plot.height());
            return true;
        }
        case Qt::Key_Escape:
            if (!boxing_) return false;
            cancel_box();
            return true;
        default: return false;
    }
}

void chart_interaction::hover(const chart_view& view, QPointF pos) {
    hover_key(key_at(view.frame(), scene_.all_series(), view.chart(), pos));
    const chart_frame& f = view.frame();
    const QRectF whole = f.plot.united(f.lanes);
    if (!whole.contains(pos)) {
        scene_.set_pointer({view.chart(), std::nullopt, std::nullopt, scene_.pointer().box});
        if (scene_.on_readout) scene_.on_readout({});
        return;
    }
    const double x = f.x_at(pos.x());
    scene_.set_pointer({view.chart(), x, pos.y(), scene_.pointer().box});
    if (scene_.on_readout) scene_.on_readout(scene_.readout(view.chart(), x, readout_reach / f.plot.width() * (f.shown.high - f.shown.low)));
}

void chart_interaction::hover_key(int key) {
    if (key == hovered_) return;
    hovered_ = key;
    if (scene_.on_hover) scene_.on_hover(key);
}

void chart_interaction::leave() {
    hover_key(-1);
    if (!boxing_) scene_.set_pointer({});
    if (scene_.on_readout) scene_.on_readout({});
}

void chart_interaction::cancel_box() {
    boxing_ = false;
    pressed_at_.reset();
    scene_.set_pointer({});
}

}  // namespace charts
