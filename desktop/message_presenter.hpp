// Shows messages as modal boxes, one after another, in the order given.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "ardfunc/report.hpp"

namespace desktop {

// A modal box with `parent` as its window; returns once the user closed it.
// The arrow cursor shows while it is open, whatever an action set.
void show_box(QWidget* parent, ardfunc::box_kind kind, const QString& title, const QString& text,
              const QString& informative = {});

// Each message as its box: information, warning or error.
void present(QWidget* parent, const std::vector<ardfunc::message>& messages);

}  // namespace desktop
