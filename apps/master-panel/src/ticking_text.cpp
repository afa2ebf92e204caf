// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a line edit repainted alone: the edit's text area laid out as
// QLineEdit lays it out (Qt 6), and its own painting the proof that it is.
#include "ticking_text.hpp"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace master_panel {

namespace {

// QLineEdit's own margin left and right of its line of text (QLineEditPrivate).
constexpr int horizontal_margin = 2;
// Texts laid out and kept: a clock field shows at most 60 (its seconds).
constexpr qsizetype layouts_kept = 128;

}  // namespace

ticking_text::ticking_text(QLineEdit* edit) : QObject(edit), edit_(edit) { edit_->installEventFilter(this); }

ticking_text::~ticking_text() = default;

const ticking_text::laid_out& ticking_text::layout_of(const QString& text) {
    if (const auto found = layouts_.constFind(text); found != layouts_.constEnd()) return **found;
    if (layouts_.size() >= layouts_kept) layouts_.clear();
    auto made = std::make_shared<laid_out>();
    // As QWidgetLineControl lays out its text.
    made->layout.setText(text);
    made->layout.setFont(edit_->font());
    QTextOption option = made->layout.textOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    made->layout.setTextOption(option);
    made->layout.setCacheEnabled(true);
    made->layout.beginLayout();
    QTextLine line = made->layout.createLine();
    made->layout.endLayout();
    made->width = line.naturalTextWidth();
    // QLineEdit's line is as high as its font, or as the text's glyphs where they reach further.
    const QFontMetrics metrics = edit_->fontMetrics();
    made->height = std::max(metrics.height(), metrics.boundingRect(text).height());
    layouts_.insert(text, made);
    return *made;
}

const std::optional<QRect>& ticking_text::text_area() {
    if (area_known_) return area_;
    area_known_ = true;
    area_.reset();
    if (!edit_->styleSheet().isEmpty() || edit_->style()->inherits("QStyleSheetStyle")) return area_;
    // The frame's option as QLineEdit::initStyleOption fills it.
    QStyleOptionFrame panel;
    panel.initFrom(edit_);
    panel.rect = edit_->rect();
    panel.lineWidth = edit_->hasFrame() ? edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit_) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    if (edit_->isReadOnly()) panel.state |= QStyle::State_ReadOnly;
    panel.features = QStyleOptionFrame::None;
    area_ = edit_->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit_).marginsRemoved(edit_->textMargins());
    return area_;
}

QRect ticking_text::text_line(const QString& text) {
    // Vertically centred in the text area, as QLineEdit centres it; the
    // style may shade its frame into the area's edges.
    const QRect area = *text_area();
    const int height = layout_of(text).height;
    return {area.x(), area.y() + (area.height() - height + 1) / 2, area.width(), height};
}

bool ticking_text::plain(const QString& text) {
    if (!edit_->isVisible() || !edit_->isEnabled() || edit_->hasFocus() || edit_->hasSelectedText() || text.isEmpty() ||
        edit_->text().isEmpty() || edit_->alignment() != (Qt::AlignLeft | Qt::AlignVCenter) ||
        edit_->layoutDirection() != Qt::LeftToRight || !text_area()) {
        return false;
    }
    // Wider, QLineEdit would scroll it.
    return layout_of(text).width + 1 <= text_area()->width() - 2 * horizontal_margin;
}

void ticking_text::paint_text(QPainter& painter) {
    const QString text = edit_->text();
    const QRect line_area = text_line(text);
    const QPalette palette = edit_->palette();
    painter.fillRect(line_area, palette.base());
    painter.setClipRect(line_area);
    painter.setPen(palette.text().color());
    // Its baseline where QLineEdit puts it.
    const QTextLayout& layout = layout_of(text).layout;
    const int ascent = edit_->fontMetrics().ascent();
    layout.draw(&painter, QPointF(line_area.x() + horizontal_margin,
                                  line_area.y() - (qRound(layout.lineAt(0).ascent()) - ascent)));
}

bool ticking_text::paints_as_the_style_does() {
    // The edit as its own painting draws it, then the text's line painted over it again.
    const QImage drawn = edit_->grab().toImage();
    QImage again = drawn;
    {
        QPainter painter(&again);
        paint_text(painter);
    }
    return again == drawn;
}

void ticking_text::show(const QString& text) {
    if (text == edit_->text()) return;
    if (!plain(text)) {
        edit_->setText(text);
        return;
    }
    if (check_ == check::not_yet) check_ = paints_as_the_style_does() ? check::same : check::different;
    if (check_ == check::different) {
        edit_->setText(text);
        return;
    }
    // QLineEdit would repaint itself whole, frame and all: its update is held
    // back and the old and new text's line asked for instead.
    const QRect old_line = text_line(edit_->text());
    edit_->setAttribute(Qt::WA_UpdatesDisabled, true);
    edit_->setText(text);
    edit_->setAttribute(Qt::WA_UpdatesDisabled, false);
    // The text's line is opaque, so the window paints the edit alone for it,
    // not the group behind. The edit as a whole is not: its rounded frame
    // shows the group at its corners, which its other paints paint first.
    text_only_ = true;
    edit_->setAttribute(Qt::WA_OpaquePaintEvent, true);
    edit_->update(old_line.united(text_line(text)));
}

bool ticking_text::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_) return false;
    // What was worked out and checked holds for the edit's size, font and style as they were.
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize || type == QEvent::FontChange || type == QEvent::StyleChange) {
        check_ = check::not_yet;
        area_known_ = false;
        if (type != QEvent::Resize) layouts_.clear();
    }
    if (type != QEvent::Paint || !text_only_) return false;
    text_only_ = false;
    edit_->setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Anything more to paint (the window exposed, the edit focused since) is the edit's own.
    const QString text = edit_->text();
    if (!plain(text) || !text_line(text).contains(static_cast<QPaintEvent*>(event)->region().boundingRect())) return false;
    QPainter painter(edit_);
    paint_text(painter);
    return true;
}

}  // namespace master_panel
