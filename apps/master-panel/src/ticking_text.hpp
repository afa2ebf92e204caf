// SPDX-License-Identifier: GPL-3.0-or-later
// A line edit whose text changes on its own, once a second, while nobody
// types in it (the clock fields following this computer's clock): each change
// paints the text anew and nothing else, not the edit's frame, not the group
// around it, so that a window at rest costs next to nothing.
#pragma once

#include <QHash>
#include <QLineEdit>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <optional>

namespace master_panel {

class ticking_text final : public QObject {
public:
    explicit ticking_text(QLineEdit* edit);
    ~ticking_text() override;

    // `text` into the edit, which is repainted where its text stands only
    // when nothing else there needs painting (no cursor, selection or
    // placeholder, a text that fits, a style that paints the text area as
    // this does: checked against the style's own painting the first time).
    void show(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A text laid out once, as the edit lays it out: the few texts a clock
    // field shows are not shaped anew each second.
    struct laid_out {
        QTextLayout layout;
        int height = 0;  // of its line in the edit
        qreal width = 0;
    };
    const laid_out& layout_of(const QString& text);
    // Where the edit draws its text, inside its frame and margins, for the
    // edit's size, font and style as they are; nothing when a style sheet
    // paints it.
    const std::optional<QRect>& text_area();
    // The line of it `text` stands on, all that a change of text paints.
    QRect text_line(const QString& text);
    // Nothing but the text and the background to paint in the text area.
    bool plain(const QString& text);
    // The text's line as the edit paints it: its background, then its text.
    void paint_text(QPainter& painter);
    // Whether paint_text gives the very pixels the edit's own painting does.
    bool paints_as_the_style_does();

    QLineEdit* edit_;
    enum class check { not_yet, same, different } check_ = check::not_yet;
    bool text_only_ = false;  // the update asked for is the text's alone
    bool area_known_ = false;
    std::optional<QRect> area_;
    QHash<QString, std::shared_ptr<laid_out>> layouts_;
};

}  // namespace master_panel
