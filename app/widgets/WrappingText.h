// Text that wraps anywhere it must (long file names and paths have no spaces), grows to show every
// line, and can be selected. Always plain text: names are data, never markup.
#pragma once

#include "app/widgets/Typography.h"

#include <QTextEdit>

namespace bytemere {

class WrappingText final : public QTextEdit {
    Q_OBJECT

public:
    WrappingText(
        const QString& text, TextStyle style, Emphasis emphasis = Emphasis::primary, QWidget* parent = nullptr);

    // The whole text, however much of it shows.
    [[nodiscard]] QString text() const { return text_; }
    // What shows: the whole text, or, cut at the line limit, its start followed by "…".
    [[nodiscard]] QString shownText() const { return toPlainText(); }
    // Shows another text in place; the same text changes nothing.
    void setText(const QString& text);
    // Shows at most this many lines: a longer text is cut and ends with "…" (the whole text is in the
    // tooltip, and copying a selection that reaches the "…" copies the rest of it). 0, the default,
    // shows every line.
    void setMaximumLines(int lines);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;

private:
    // Shows the whole text, or its cut when it takes more lines than allowed at the current width.
    void showText();
    [[nodiscard]] QString fittedText() const;
    // The lines `text` takes at `width`, wrapped as the document wraps it.
    [[nodiscard]] int lineCount(const QString& text, qreal width) const;
    void fitHeight();

    QString text_;
    int maximumLines_ = 0;
};

} // namespace bytemere
