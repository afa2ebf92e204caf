// SPDX-License-Identifier: GPL-3.0-or-later
// Charts on screen: a scene painted into one view a chart, sharing one time
// axis that the wheel zooms, a drag pans and a double-click resets, in every
// chart at once; box and value zoom, keys, going back; hovering and clicking
// a point tell its key, hovering reads each line under the mouse.
#pragma once

#include <QAction>
#include <memory>
#include <vector>

#include "charts/chart_scene.hpp"
#include "charts/chart_view.hpp"

namespace charts {

class chart_interaction;

class chart_set final : public chart_scene {
public:
    // Paints chart k of the scene into views[k]; `titles` and `axes` as chart_scene's.
    chart_set(std::vector<chart_view*> views, std::vector<QString> titles, std::vector<axis_spec> axes);
    ~chart_set() override;

    chart_view* view(std::size_t chart) const { return views_[chart]; }

    // What a menu or a toolbar offers of the charts, each with its keys,
    // which work while a chart has the focus: zoom in (+, =) and out (-)
    // about the middle of the span, show all (Home), back to the view before
    // (Backspace, Alt+Left), fit the value axes to what is shown (Y, a
    // switch), box zoom (Z, a switch: a drag draws a box to zoom into).
    struct actions {
        QAction* zoom_in;
        QAction* zoom_out;
        QAction* show_all;
        QAction* back;
        QAction* fit_y;
        QAction* box_zoom;
    };
    const actions& chart_actions() const { return actions_; }

protected:
    void changed(std::size_t chart, change what) override;

private:
    std::vector<chart_view*> views_;
    std::unique_ptr<chart_interaction> interaction_;
    actions actions_{};
};

}  // namespace charts
