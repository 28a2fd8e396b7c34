/*
 * Shows plain text in a read-only, selectable QTextEdit that wraps anywhere and sizes its height
 * to its lines. text_ keeps the whole text while the document holds what shows: showText puts in
 * the whole text or fittedText's cut, and fitHeight fixes the height from the document's laid-out
 * size. A width change, a new text or a new line limit re-runs showText; the document's size
 * signal re-runs fitHeight.
 */
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/WrappingText.h"

#include "app/model/common/PlainText.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QResizeEvent>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace bytemere {

WrappingText::WrappingText(const QString& text, TextStyle style, Emphasis emphasis, QWidget* parent)
    : QTextEdit(parent)
    , text_(text)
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
    // A transparent base and an unfilled viewport let the parent's background show through.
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
    // Four average characters wide at least, so a narrow layout can shrink it far while wrapping
    // keeps every character shown.
    return {fontMetrics().averageCharWidth() * 4, height()};
}

void WrappingText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // Only the width decides the wrapping. A height set while a new text goes in (fitHeight, on the
    // document's size changing) must not put the text in again halfway through: it would show twice.
    if (event->size().width() != event->oldSize().width()) {
        showText();
    }
    fitHeight();
}

void WrappingText::setText(const QString& text)
{
    if (text == text_) {
        return;
    }
    text_ = text;
    showText();
    if (maximumLines_ > 0) {
        setPlainToolTip(*this, text);
    }
}

void WrappingText::setMaximumLines(int lines)
{
    maximumLines_ = lines;
    setPlainToolTip(*this, lines > 0 ? text_ : QString());
    showText();
    fitHeight();
}

void WrappingText::showText()
{
    const QString shown = fittedText();
    // Setting the same text again would lay it out anew and drop any selection, so only a changed
    // text goes in.
    if (shown != toPlainText()) {
        setPlainText(shown);
    }
}

QString WrappingText::fittedText() const
{
    const qreal width = viewport()->width();
    // With no limit, no width yet (before the widget is laid out) or a text that already fits,
    // there is nothing to cut.
    if (maximumLines_ <= 0 || width <= 0 || lineCount(text_, width) <= maximumLines_) {
        return text_;
    }
    // The longest start that fits with "…" after it: none fits at `high`, and every start up to `low` does.
    const QString ellipsis = QStringLiteral("\u2026");
    qsizetype low = 0;
    qsizetype high = text_.size();
    // Binary search over start lengths: for 100 characters, middle is 50, then 25 or 75, about
    // seven layouts in all.
    while (high - low > 1) {
        const qsizetype middle = low + (high - low) / 2;
        if (lineCount(text_.left(middle) + ellipsis, width) <= maximumLines_) {
            low = middle;
        } else {
            high = middle;
        }
    }
    // Never inside a character that takes several code units or marks.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text_);
    characters.setPosition(low);
    if (!characters.isAtBoundary()) {
        low = std::max<qsizetype>(0, characters.toPreviousBoundary());
    }
    // Spaces before the cut would leave a gap before the ellipsis, so they are dropped; a text of
    // spaces alone ends as a bare ellipsis.
    while (low > 0 && text_.at(low - 1).isSpace()) {
        --low;
    }
    return text_.left(low) + ellipsis;
}

int WrappingText::lineCount(const QString& text, qreal width) const
{
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(wordWrapMode());
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, document()->defaultFont());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return lines;
}

QMimeData* WrappingText::createMimeDataFromSelection() const
{
    const QString shown = toPlainText();
    const QTextCursor cursor = textCursor();
    if (shown == text_ || !cursor.hasSelection()) {
        return QTextEdit::createMimeDataFromSelection();
    }
    // The shown text is a start of the whole one: a selection that reaches the "…" stands for the rest.
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    auto* data = new QMimeData;
    // Positions in the cut text equal those in the whole one. Whole text "long-name.txt", shown
    // "long-…": selecting from 2 to the end (6) copies "ng-name.txt".
    data->setText(end >= shown.size() ? text_.mid(start) : text_.mid(start, end - start));
    return data;
}

void WrappingText::fitHeight()
{
    int height = static_cast<int>(std::ceil(document()->size().height())) + 2 * frameWidth();
    if (maximumLines_ > 0) {
        // With a limit, no taller than that many lines: 3 lines at a 17-pixel spacing cap it at
        // 51.
        height = std::min(height, maximumLines_ * fontMetrics().lineSpacing() + 2 * frameWidth());
    }
    if (height != this->height() || minimumHeight() != height) {
        // Never below one line of the font, so an empty text still keeps a line's height.
        setFixedHeight(std::max(height, fontMetrics().height()));
    }
}

} // namespace bytemere
