// SPDX-License-Identifier: GPL-3.0-or-later
// The About box every window program has: its version, where its logs go and
// where the README tells how to use it.
#pragma once

#include <QAction>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>

namespace window_basics {

struct about_facts {
    QString title;           // the window's title, "Master panel"
    QString logs;            // where logs go, in a sentence
    QString readme_section;  // the README's heading for this program, "Master panel"
};

// "Logs are written into FOLDER." for a window that dumps into `folder`.
QString logs_written_into(const std::filesystem::path& folder);

// The box's text (rich text): the title with the version, the logs' place and
// a link to the README's section (to the README installed beside the
// program's documentation, or else to the one in the source tree).
QString about_text(const about_facts& facts);

// An "&About" action parented to `window` that shows the box, with the facts
// as they are when it is shown (a log folder the user changed, say).
QAction* about_action(QWidget* window, std::function<about_facts()> facts);
inline QAction* about_action(QWidget* window, const about_facts& facts) {
    return about_action(window, [facts] { return facts; });
}

}  // namespace window_basics
