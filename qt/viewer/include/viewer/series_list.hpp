// SPDX-License-Identifier: GPL-3.0-or-later
// The charts' legend: a ticked line per series drawn, with its swatch;
// unticking one hides its series.
#pragma once

#include <QListWidget>
#include <QStringList>

#include "viewer/history_charts.hpp"

namespace viewer {

class series_list final : public QListWidget {
public:
    explicit series_list(QWidget* parent = nullptr);

    // Lists the series `charts` drew last (call it after each draw). Those
    // the user unticked stay unticked, by name, and hidden.
    void fill(history_charts& charts);

private:
    history_charts* charts_ = nullptr;
    QStringList hidden_;
    bool filling_ = false;
};

}  // namespace viewer
