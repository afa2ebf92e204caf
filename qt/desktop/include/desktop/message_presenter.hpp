// Shows messages as modal boxes, one after another, in the order given.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "ardfunc/history_dump.hpp"
#include "ardfunc/report.hpp"

namespace desktop {

// A modal box with `parent` as its window; returns once the user closed it.
// The arrow cursor shows while it is open, whatever an action set.
void show_box(QWidget* parent, ardfunc::box_kind kind, const QString& title, const QString& text,
              const QString& informative = {});

// Each message as its box: information, warning or error.
void present(QWidget* parent, const std::vector<ardfunc::message>& messages);

// A dump's boxes. The success box keeps its title and text and adds the log's
// full path, and, when `show_log` is given, a "Show" button that calls it with
// that path: the log is what the user wants to look at next.
void present_dump(QWidget* parent, const ardfunc::dump_outcome& outcome,
                  const std::function<void(const QString& log_path)>& show_log = {});

}  // namespace desktop
