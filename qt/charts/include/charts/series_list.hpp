// SPDX-License-Identifier: GPL-3.0-or-later
// A legend of a scene: a ticked line per series drawn, with its swatch;
// unticking one hides its series.
#pragma once

#include <QListWidget>
#include <QStringList>

#include "charts/chart_scene.hpp"

namespace charts {

class series_list final : public QListWidget {
public:
    explicit series_list(QWidget* parent = nullptr);

    // Lists the series of `scene` (call it whenever they changed). Those
    // the user unticked stay unticked, by name, and hidden.
    void fill(chart_scene& scene);

private:
    chart_scene* scene_ = nullptr;
    QStringList hidden_;
    bool filling_ = false;
};

}  // namespace charts
