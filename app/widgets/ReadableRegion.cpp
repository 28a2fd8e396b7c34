/*
 * Builds the lines a screen reader reads from what a region shows. readLines gathers its visible
 * label and wrapping-text children, plus named leaf widgets with no text, groups those whose
 * heights overlap into rows, and joins each row left to right. ReadableRegionAccessible offers
 * those lines as one read-only text, each line counting one extra character for its break, and
 * maps the caret to the region's current line. Keys move that line, setCurrentLine tells the bus
 * by a text-cursor event, and event() keeps a sibling ring sized just outside the region, shown
 * only while it shows focus.
 */
#include "app/widgets/ReadableRegion.h"

#include "app/platform/ReaderPacedApplication.h"
#include "app/widgets/AccessibilityMute.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/WrappingText.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace bytemere {

namespace {

// The ring stands this far outside the region, in the margin around it, clear of the texts inside.
constexpr int ringOutset = 4;

// The ring of a region: a sibling over it (a child would be clipped to the region), letting every click through.
class RegionRing final : public QWidget {
public:
    // Made a child of the region's parent, so it can reach past the region's edges.
    explicit RegionRing(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // Starts hidden; the region's event() shows it when focus is shown.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintFocusRing(painter, QRectF(rect()), palette(), 6);
    }
};

// One text the region shows, where it shows.
struct Piece {
    QRect rect;
    QString text;
};

// What `widget` shows as text of its own, if it is a text (a button is a stop of its own and is left out).
QString shownText(const QWidget& widget)
{
    // Only labels and wrapping texts have text here; any other widget gives an empty string.
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return label->text();
    }
    if (const auto* wrapping = qobject_cast<const WrappingText*>(&widget)) {
        return wrapping->text();
    }
    return {};
}

class ReadableRegionAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // A text role with a text interface lets readers move a caret through it; state() marks it
    // read-only.
    explicit ReadableRegionAccessible(ReadableRegion* region)
        : QAccessibleWidget(region, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Without this, Qt never reaches the text methods below.
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.editable = false;
        return state;
    }

    // --- Text

    [[nodiscard]] QString text(int startOffset, int endOffset) const override
    {
        // With lines "ab" and "cd" the whole is "ab\ncd" (5 characters); text(3, -1) gives "cd".
        // The end is clamped to at least the start, so the length is never negative.
        const QString all = whole();
        startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
        endOffset = endOffset < 0 ? static_cast<int>(all.size())
                                  : std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    [[nodiscard]] QString textAtOffset(
        int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override
    {
        // Other boundaries go to Qt's default, worked out from text().
        if (boundary != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
        }
        const QStringList lines = region().lines();
        int start = 0;
        for (qsizetype line = 0; line < lines.size(); ++line) {
            // With "ab" and "cd", the first line spans 0 to 3 and holds offset 2; the second
            // starts at 3 and ends at 6, cut to the character count 5.
            const int end = start + static_cast<int>(lines[line].size()) + 1; // with its line break
            // The last line takes any offset past the end.
            if (offset < end || line + 1 == lines.size()) {
                *startOffset = start;
                *endOffset = std::min(end, characterCount());
                return text(*startOffset, *endOffset);
            }
            start = end;
        }
        *startOffset = *endOffset = 0;
        return {};
    }
    [[nodiscard]] int characterCount() const override { return static_cast<int>(whole().size()); }
    // The caret always stands at the start of the current line.
    [[nodiscard]] int cursorPosition() const override { return startOfLine(region().currentLine()); }
    void setCursorPosition(int position) override
    {
        const QStringList lines = region().lines();
        int start = 0;
        for (qsizetype line = 0; line < lines.size(); ++line) {
            // A position within a line's span, its break included, picks that line; a position
            // past the end leaves the caret where it is.
            start += static_cast<int>(lines[line].size()) + 1;
            if (position < start) {
                region().setCurrentLine(static_cast<int>(line));
                return;
            }
        }
    }

    // --- No selection: the texts inside are selected with the pointer, each on its own.

    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }

    // --- Geometry: each character lies somewhere on the region.

    [[nodiscard]] QRect characterRect(int) const override { return rect(); }
    [[nodiscard]] int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    // One run of plain text, without attributes, over the whole text.
    [[nodiscard]] QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    // Only readableRegionAccessible makes this interface, and only for a ReadableRegion, so the
    // cast holds.
    [[nodiscard]] ReadableRegion& region() const { return *static_cast<ReadableRegion*>(widget()); }
    [[nodiscard]] QString whole() const { return region().lines().join(QLatin1Char('\n')); }
    [[nodiscard]] int startOfLine(int line) const
    {
        const QStringList lines = region().lines();
        int start = 0;
        // A line past the last gives the sum over all lines.
        for (qsizetype before = 0; before < std::min<qsizetype>(line, lines.size()); ++before) {
            start += static_cast<int>(lines[before].size()) + 1;
        }
        return start;
    }
};

} // namespace

ReadableRegion::ReadableRegion(const QString& name, QWidget* parent)
    : QWidget(parent)
    , ring_(new RegionRing(parent))
{
    setObjectName(QStringLiteral("readableRegion"));
    setAccessibleName(name);
    // Tab only: a click doesn't focus the region, and clicks go on to what it holds.
    setFocusPolicy(Qt::TabFocus);
    ReaderPacedApplication::takeHomeAndEndAsTextEnds(*this);
}

// Read again from the children on each call; nothing is cached.
QStringList ReadableRegion::lines() const
{
    QStringList texts;
    for (const Line& line : readLines()) {
        texts.push_back(line.text);
    }
    return texts;
}

QRect ReadableRegion::lineRect(int line) const
{
    const std::vector<Line> all = readLines();
    // An index out of range gives an empty rectangle.
    return line >= 0 && line < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(line)].rect : QRect();
}

std::vector<ReadableRegion::Line> ReadableRegion::readLines() const
{
    std::vector<Piece> pieces;
    // findChildren searches at every depth, so nested texts count. isVisibleTo judges against the
    // region, so a region not yet shown still reads its texts.
    for (const QWidget* child : findChildren<QWidget*>()) {
        if (!child->isVisibleTo(this) || qobject_cast<const QAbstractButton*>(child) != nullptr) {
            continue;
        }
        // simplified() turns runs of spaces and line breaks into single spaces, so a wrapped label
        // stays one piece.
        QString text = shownText(*child).simplified();
        if (text.isEmpty()) {
            // A drawn value that says what it shows by name (a safety badge).
            if (!child->accessibleName().isEmpty() && child->findChildren<QWidget*>().isEmpty()) {
                text = child->accessibleName();
            } else {
                continue;
            }
        }
        // Placed in the region's coordinates, so rows compare across nesting.
        pieces.push_back({QRect(child->mapTo(this, QPoint(0, 0)), child->size()), text});
    }
    // A stable sort keeps the children's order where tops are equal.
    std::stable_sort(
        pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.rect.top() < b.rect.top(); });
    // Texts whose heights overlap stand in one row of the screen: one line, read from left to right.
    std::vector<std::vector<Piece>> rows;
    // Piece A spanning y 0 to 15 and B spanning 10 to 30 share a row, which then reaches 30; C
    // starting at 31 opens a new row.
    int rowBottom = 0;
    for (Piece& piece : pieces) {
        if (rows.empty() || piece.rect.top() > rowBottom) {
            rows.emplace_back();
            rowBottom = piece.rect.bottom();
        } else {
            rowBottom = std::max(rowBottom, piece.rect.bottom());
        }
        rows.back().push_back(std::move(piece));
    }
    std::vector<Line> lines;
    for (std::vector<Piece>& row : rows) {
        // Within a row, texts are read from left to right.
        std::stable_sort(
            row.begin(), row.end(), [](const Piece& a, const Piece& b) { return a.rect.left() < b.rect.left(); });
        Line line;
        QStringList texts;
        for (const Piece& piece : row) {
            texts.push_back(piece.text);
            // Starts as a null rectangle; the union grows to cover every piece of the row.
            line.rect |= piece.rect;
        }
        line.text = texts.join(QLatin1Char(' '));
        lines.push_back(std::move(line));
    }
    return lines;
}

void ReadableRegion::setCurrentLine(int line)
{
    const int count = static_cast<int>(lines().size());
    // With no lines this gives 0.
    line = std::clamp(line, 0, std::max(0, count - 1));
    // No news when the line stays, as with Up on the first line.
    if (line == line_) {
        return;
    }
    line_ = line;
    emit currentLineMoved(lineRect(line_));
    if (QAccessible::isActive()) {
        if (QAccessibleInterface* self = QAccessible::queryAccessibleInterface(this)) {
            if (QAccessibleTextInterface* read = self->textInterface()) {
                // The offset comes from the accessible interface, so it matches the offsets of the
                // text it offers.
                QAccessibleTextCursorEvent moved(this, read->cursorPosition());
                QAccessible::updateAccessibility(&moved);
            }
        }
    }
}

void ReadableRegion::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is ignored so keypad arrows work like the others.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+Home and Ctrl+End are the text's top and bottom, as Home and End are.
    const bool ends = event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
    // Only Ctrl with Home or End passes; any other modified key goes to the base class.
    if (modifiers != Qt::NoModifier && !(ends && modifiers == Qt::ControlModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A page moves five lines; setCurrentLine clamps the result.
    const int page = 5;
    switch (event->key()) {
    case Qt::Key_Up: setCurrentLine(line_ - 1); break;
    case Qt::Key_Down: setCurrentLine(line_ + 1); break;
    case Qt::Key_PageUp: setCurrentLine(line_ - page); break;
    case Qt::Key_PageDown: setCurrentLine(line_ + page); break;
    case Qt::Key_Home: setCurrentLine(0); break;
    // With no lines, -1 is clamped to 0.
    case Qt::Key_End: setCurrentLine(static_cast<int>(lines().size()) - 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    // Accepted only for the keys handled above.
    event->accept();
}

void ReadableRegion::focusInEvent(QFocusEvent* event)
{
    // Read from the top each time the keyboard comes: what shows may be another item's by now.
    line_ = 0;
    // line_ is set directly, so no move news is sent; the next key moves from the first line.
    QWidget::focusInEvent(event);
}

bool ReadableRegion::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (event->type() == QEvent::FocusIn) {
            noteFocusIn(*this, *static_cast<QFocusEvent*>(event));
        }
        // The ring is handled only while it and the region share a parent.
        if (ring_->parentWidget() == parentWidget()) {
            // A region at (10, 10) sized 100 by 50 gets a ring at (6, 6) sized 108 by 58.
            ring_->setGeometry(geometry().adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset));
            const bool shown = isVisible() && showsFocus(*this);
            if (shown) {
                // Raised so it is drawn over the siblings around the region.
                ring_->raise();
            }
            if (shown != ring_->isVisible()) {
                // A drawing only: nothing for a screen reader.
                const AccessibilityMute mute;
                ring_->setVisible(shown);
            }
        }
        break;
    default: break;
    }
    // Every event still goes on to QWidget.
    return QWidget::event(event);
}

QAccessibleInterface* readableRegionAccessible(QObject* object)
{
    if (auto* region = qobject_cast<ReadableRegion*>(object)) {
        // Any other object gets null, so the caller can try its other interfaces.
        return new ReadableRegionAccessible(region);
    }
    return nullptr;
}

} // namespace bytemere
