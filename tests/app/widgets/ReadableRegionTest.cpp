// A panel's texts read line by line as one read-only text: the lines in the order the rows show, the keys
// that move through them, and where each line shows.
#include "app/widgets/ReadableRegion.h"
#include "app/widgets/RowAccessibility.h"

#include "tests/support/QtWidgets.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// A region of three rows: a name, a label and its value side by side, a note; a button among them.
struct Panel {
    Panel()
    {
        installAccessibility();
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(10, 10, 10, 10);
        region = new ReadableRegion(QStringLiteral("Inspector"), &window);
        auto* texts = new QVBoxLayout(region);
        texts->addWidget(new QLabel(QStringLiteral("node_modules"), region));
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Size on disk"), region));
        row->addWidget(new QLabel(QStringLiteral("587.2 MB"), region));
        texts->addLayout(row);
        texts->addWidget(new QPushButton(QStringLiteral("Learn More…"), region));
        texts->addWidget(new QLabel(QStringLiteral("Packages the project installed."), region));
        column->addWidget(region);
        window.show();
    }

    [[nodiscard]] QAccessibleTextInterface& text() const
    {
        return *QAccessible::queryAccessibleInterface(region)->textInterface();
    }
    // The text of the line the caret is on, as a reader asks for it.
    [[nodiscard]] QString lineAtCaret() const
    {
        int start = 0;
        int end = 0;
        return text().textAtOffset(text().cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed();
    }

    QApplication& application = testing::widgetApplication();
    QWidget window;
    ReadableRegion* region = nullptr;
};

TEST(ReadableRegionTest, ReadsItsRowsAsLinesAndMovesThroughThemByKey)
{
    Panel panel;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel.window));
    const QStringList lines {QStringLiteral("node_modules"), QStringLiteral("Size on disk 587.2 MB"),
        QStringLiteral("Packages the project installed.")};
    EXPECT_EQ(panel.region->lines(), lines);
    EXPECT_EQ(panel.text().text(0, -1), lines.join(QLatin1Char('\n')));

    struct Step {
        Qt::Key key;
        int line;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    // Ctrl+Home and Ctrl+End, the top and bottom of a text, as Home and End are (the application passes those
    // on so to a screen reader).
    for (const Step& step : std::vector<Step> {{Qt::Key_Down, 1}, {Qt::Key_End, 2}, {Qt::Key_Up, 1}, {Qt::Key_Home, 0},
             {Qt::Key_PageDown, 2}, {Qt::Key_End, 2}, {Qt::Key_PageUp, 0}, {Qt::Key_End, 2, Qt::ControlModifier},
             {Qt::Key_Home, 0, Qt::ControlModifier}, {Qt::Key_End, 0, Qt::AltModifier}}) {
        SCOPED_TRACE(step.key);
        SCOPED_TRACE(step.modifiers.toInt());
        QTest::keyClick(panel.region, step.key, step.modifiers);
        EXPECT_EQ(panel.region->currentLine(), step.line);
        EXPECT_EQ(panel.lineAtCaret(), lines[step.line]);
        EXPECT_TRUE(panel.region->lineRect(step.line).isValid());
    }
}

} // namespace
} // namespace bytemere
