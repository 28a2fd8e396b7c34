/*
 * Keeps three texts: the full text, a copy bounded to at most 2048 characters, and the elided
 * string actually shown. setFullText stores and bounds the text, then refresh elides the bounded
 * copy to the current content width. Each resize runs refresh again. The size hints measure the
 * bounded copy, never the full text.
 */
#include "app/widgets/ElidingLabel.h"

#include <QFontMetrics>

namespace bytemere {

ElidingLabel::ElidingLabel(QWidget* parent, Qt::TextElideMode mode)
    : QLabel(parent)
    , mode_(mode)
{
    setTextFormat(Qt::PlainText);
    // An ignored width lets the layout shrink the label below its text; the fixed height keeps it
    // to one line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidingLabel::setFullText(const QString& text)
{
    if (text == fullText_ && !text.isEmpty()) {
        return;
    }
    fullText_ = text;
    shownText_ = bounded(text, mode_);
    // Read whole, whatever part of it shows.
    setAccessibleName(text);
    refresh();
    updateGeometry();
}

QSize ElidingLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, fontMetrics().height()};
}

QSize ElidingLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(shownText_), fontMetrics().height()};
}

void ElidingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

QString ElidingLabel::bounded(const QString& text, Qt::TextElideMode mode, qsizetype limit)
{
    if (text.size() <= limit) {
        return text;
    }
    // Cuts never split a surrogate pair.
    const auto head = [&](qsizetype count) {
        if (count > 0 && text.at(count - 1).isHighSurrogate()) {
            --count;
        }
        return text.left(count);
    };
    const auto tail = [&](qsizetype count) {
        if (count > 0 && text.at(text.size() - count).isLowSurrogate()) {
            --count;
        }
        return text.right(count);
    };
    const QString ellipsis = QStringLiteral("…");
    switch (mode) {
    case Qt::ElideLeft: return ellipsis + tail(limit - 1);
    // With the limit of 2048, this keeps the first 1024 characters, the ellipsis and the last
    // 1023, so 2048 in all, fewer when a cut lands inside a surrogate pair.
    case Qt::ElideMiddle: return head(limit / 2) + ellipsis + tail(limit - limit / 2 - 1);
    case Qt::ElideRight:
    case Qt::ElideNone: break;
    }
    // ElideRight and ElideNone both keep the head.
    return head(limit - 1) + ellipsis;
}

void ElidingLabel::refresh()
{
    // The width is clamped at zero because a collapsed contents rect can be negative.
    QLabel::setText(fontMetrics().elidedText(shownText_, mode_, std::max(0, contentsRect().width())));
}

} // namespace bytemere
