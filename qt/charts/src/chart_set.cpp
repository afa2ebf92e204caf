// SPDX-License-Identifier: GPL-3.0-or-later
// A scene tied to its views, their mouse and keys, and the actions a window offers.
#include "charts/chart_set.hpp"

#include <stdexcept>

#include "chart_interaction.hpp"

namespace charts {

namespace {

// An action of the views, its keys working while one of them has the focus.
QAction* view_action(const std::vector<chart_view*>& views, const QString& text, const QList<QKeySequence>& keys) {
    // The first view is the parent and deletes the action with itself, so `views` must not be
    // empty; the constructor checks that beforehand.
    auto* action = new QAction(text, views.front());
    action->setShortcuts(keys);
    // A key works only in a widget that has the focus and holds the action, hence the loop that
    // adds it to each view.
    action->setShortcutContext(Qt::WidgetShortcut);
    for (chart_view* view : views) view->addAction(action);
    return action;
}

}  // namespace

chart_set::chart_set(std::vector<chart_view*> views, std::vector<QString> titles, std::vector<axis_spec> axes)
    : chart_scene(std::move(titles), std::move(axes)), views_(std::move(views)),
      interaction_(std::make_unique<chart_interaction>(*this)) {
    // Thrown before any view is touched, so a failed construction leaves none of them tied to this
    // set.
    if (views_.empty() || views_.size() != chart_count()) throw std::invalid_argument("chart_set: a view for each chart");
    for (std::size_t id = 0; id < views_.size(); ++id) {
        views_[id]->show_chart(this, id);
        views_[id]->installEventFilter(interaction_.get());
    }
    // The middle of the span stays where it stands.
    const auto middle = [this] { return (shown_span().low + shown_span().high) / 2; };
    actions_.zoom_in = view_action(views_, "Zoom &In", {QKeySequence("+"), QKeySequence("="), QKeySequence::ZoomIn});
    QObject::connect(actions_.zoom_in, &QAction::triggered, [this, middle] {
        // Before the zoom, so that the view from before it is stored and the layout change that
        // follows finds something to go back to. Both zoom actions share one kind, and presses in
        // a row make one step.
        remember(step::zoom_keys);
        zoom(0.8, middle());
    });
    actions_.zoom_out = view_action(views_, "Zoom &Out", {QKeySequence("-"), QKeySequence::ZoomOut});
    QObject::connect(actions_.zoom_out, &QAction::triggered, [this, middle] {
        remember(step::zoom_keys);
        // The inverse of 0.8: a width of 100 goes to 80 and back to 100, as long as no limit is
        // met.
        zoom(1.25, middle());
    });
    actions_.show_all = view_action(views_, "Show &All", {QKeySequence(Qt::Key_Home)});
    QObject::connect(actions_.show_all, &QAction::triggered, [this] {
        remember(step::other);
        show_all();
    });
    actions_.back = view_action(views_, "&Back", {QKeySequence(Qt::Key_Backspace), QKeySequence::Back});
    // There is no history yet; changed() switches the action on once there is.
    actions_.back->setEnabled(false);
    QObject::connect(actions_.back, &QAction::triggered, [this] { back(); });
    actions_.fit_y = view_action(views_, "&Fit Values to What Is Shown", {QKeySequence(Qt::Key_Y)});
    actions_.fit_y->setCheckable(true);
    QObject::connect(actions_.fit_y, &QAction::toggled, [this](bool fit) {
        // changed() also sets the check mark, which emits this signal when the scene has changed
        // by itself. Without the test, going back to a view with another fit would store a new
        // view at once.
        if (fit == fit_y()) return;
        remember(step::other);
        set_fit_y(fit);
    });
    actions_.box_zoom = view_action(views_, "Bo&x Zoom", {QKeySequence(Qt::Key_Z)});
    actions_.box_zoom->setCheckable(true);
    actions_.box_zoom->setToolTip("Drag a box to zoom into (a drag with Shift or Ctrl does so too)");
    QObject::connect(actions_.box_zoom, &QAction::toggled, [this](bool on) {
        interaction_->set_box_zoom(on);
        for (chart_view* view : views_) {
            if (on) view->setCursor(Qt::CrossCursor);
            else view->unsetCursor();
        }
    });
}

// The views are not owned and may live on, so they are untied from the scene and the event filter
// while both still exist. The views must therefore still be alive here.
chart_set::~chart_set() {
    for (chart_view* view : views_) {
        view->removeEventFilter(interaction_.get());
        view->show_chart(nullptr, 0);
    }
}

void chart_set::changed(std::size_t chart, change what) {
    if (chart >= views_.size()) return;
    // A layout change concerns the axes and the actions, a content change only what is drawn
    // within them, and a pointer change just asks for a repaint, as it can come with each move of
    // the mouse.
    switch (what) {
        case change::layout:
            views_[chart]->changed();
            // What can be gone back to, and whether the values are fitted, may have changed with it.
            if (actions_.back != nullptr) {
                actions_.back->setEnabled(can_go_back());
                actions_.fit_y->setChecked(fit_y());
            }
            break;
        case change::content: views_[chart]->content_changed(); break;
        case change::pointer: views_[chart]->update(); break;
    }
}

}  // namespace charts
