#include "app/widgets/RowAccessibility.h"
#include "app/widgets/WrappingText.h"

#include "app/model/common/PlainText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace bytemere {

WrappingText::WrappingText(const QString& text, TextStyle style, Emphasis emphasis, QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(typography::font(style));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    if (emphasis != Emphasis::primary) {
        colours.setColor(QPalette::Text, typography::foreground(emphasis, colours));
    }
    setPalette(colours);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setPlainText(text);
    connect(
        document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fitHeight(); });
    fitHeight();
}

QSize WrappingText::sizeHint() const
{
    return {QTextEdit::sizeHint().width(), height()};
}

QSize WrappingText::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 4, height()};
}

void WrappingText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    fitHeight();
}

void WrappingText::setText(const QString& text)
{
    if (text == toPlainText()) {
        return;
    }
    setPlainText(text);
    if (maximumLines_ > 0) {
        setPlainToolTip(*this, text);
    }
}

void WrappingText::setMaximumLines(int lines)
{
    maximumLines_ = lines;
    setPlainToolTip(*this, lines > 0 ? toPlainText() : QString());
    fitHeight();
}

void WrappingText::fitHeight()
{
    int height = static_cast<int>(std::ceil(document()->size().height())) + 2 * frameWidth();
    if (maximumLines_ > 0) {
        height = std::min(height, maximumLines_ * fontMetrics().lineSpacing() + 2 * frameWidth());
    }
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(std::max(height, fontMetrics().height()));
    }
}

} // namespace bytemere
