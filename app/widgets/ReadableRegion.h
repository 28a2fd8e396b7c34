// A part of a panel whose texts (labels that take no focus: a name, a path, figures, an explanation) a
// screen reader's user reaches by Tab and reads line by line: one stop of Tab over all of them. It draws
// nothing but the focus ring, just outside its edge, lets every click through to what it holds, and offers
// assistive technology a read-only text of what it shows, a line for each row of the screen in the order
// the rows show (the texts side by side in a row joined). Up and Down, Page Up, Page Down, Home and End move
// through the lines as a caret does in a text, and a reader says the line. The buttons inside stay stops of
// their own, after it.
#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QAccessibleInterface;

namespace bytemere {

class ReadableRegion final : public QWidget {
    Q_OBJECT

public:
    // `name` is what a reader calls the text ("Inspector").
    ReadableRegion(const QString& name, QWidget* parent);

    // What it shows now, line by line.
    [[nodiscard]] QStringList lines() const;
    // The line the caret is on (0 for the first).
    [[nodiscard]] int currentLine() const noexcept { return line_; }
    // Puts the caret at the start of `line` (clamped to the lines there are); tells assistive technology.
    void setCurrentLine(int line);
    // Where `line` shows, in the region's coordinates; empty when there is no such line.
    [[nodiscard]] QRect lineRect(int line) const;

signals:
    // The caret went to another line, which shows at `where` (in the region's coordinates).
    void currentLineMoved(const QRect& where);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Line {
        QRect rect;
        QString text;
    };
    [[nodiscard]] std::vector<Line> readLines() const;

    int line_ = 0;
    QWidget* ring_;
};

// The interface of a ReadableRegion for assistive technology; null for any other object.
[[nodiscard]] QAccessibleInterface* readableRegionAccessible(QObject* object);

} // namespace bytemere
