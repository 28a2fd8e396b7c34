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

    [[nodiscard]] QString text() const { return toPlainText(); }
    // Shows another text in place; the same text changes nothing.
    void setText(const QString& text);
    // Shows at most this many lines (the rest is cut off; the whole text stays selectable and in the
    // tooltip). 0, the default, shows every line.
    void setMaximumLines(int lines);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    int maximumLines_ = 0;
};

} // namespace bytemere
