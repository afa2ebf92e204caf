// SPDX-License-Identifier: GPL-3.0-or-later
// The panel's clock: what time it is for the clock fields and the watch's
// readings, given by the window so that tests can set it.
#pragma once

#include <QDateTime>
#include <functional>

namespace master_panel {

using local_clock = std::function<QDateTime()>;

}  // namespace master_panel
