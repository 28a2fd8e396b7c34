#include "app/widgets/ElidingLabel.h"

#include <QFontMetrics>

namespace bytemere {

ElidingLabel::ElidingLabel(QWidget* parent, Qt::TextElideMode mode)
    : QLabel(parent)
    , mode_(mode)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidingLabel::setFullText(const QString& text)
{
    if (text == fullText_ && !text.isEmpty()) {
        return;
    }
    fullText_ = text;
    refresh();
    updateGeometry();
}

QSize ElidingLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, fontMetrics().height()};
}

QSize ElidingLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(fullText_), fontMetrics().height()};
}

void ElidingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

void ElidingLabel::refresh()
{
    QLabel::setText(fontMetrics().elidedText(fullText_, mode_, std::max(0, contentsRect().width())));
}

} // namespace bytemere
