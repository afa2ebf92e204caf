// SPDX-License-Identifier: GPL-3.0-or-later
// Charts on screen: a scene painted into one view a chart, sharing one time
// axis that the wheel zooms, a drag pans and a double-click resets, in every
// chart at once; hovering and clicking a point tell its key.
#pragma once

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

protected:
    void changed(std::size_t chart, bool layout) override;

private:
    std::vector<chart_view*> views_;
    std::unique_ptr<chart_interaction> interaction_;
};

}  // namespace charts
