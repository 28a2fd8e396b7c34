// Wrapping text held to a number of lines: what shows, what hovering and copying give.
#include "app/model/common/PlainText.h"
#include "app/widgets/WrappingText.h"

#include "tests/support/QtWidgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// The lines the text shows as laid out now.
int shownLines(const WrappingText& text)
{
    int lines = 0;
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next()) {
        lines += block.layout()->lineCount();
    }
    return lines;
}

TEST(WrappingTextTest, ACutTextEndsWithAnEllipsisAndShowsWholeOnceItFits)
{
    testing::widgetApplication();
    const QString whole = QStringLiteral("/home/ada/") + QString(40, QLatin1Char('x')) + QStringLiteral("/")
        + QString(40, QLatin1Char('y')) + QStringLiteral("/<b>z</b>");
    WrappingText text(whole, TextStyle::caption);
    text.setMaximumLines(2);
    text.resize(140, text.height());
    text.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.shownText().endsWith(QChar(0x2026)); }));
    EXPECT_EQ(text.text(), whole);
    EXPECT_TRUE(whole.startsWith(text.shownText().chopped(1)));
    EXPECT_EQ(shownLines(text), 2);
    // The whole text on hover, as text: the angle brackets are no markup.
    EXPECT_EQ(text.toolTip(), plainText::toolTip(whole));

    // Wide enough, nothing is cut.
    text.resize(2000, text.height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.shownText() == whole; }));
    EXPECT_EQ(shownLines(text), 1);
}

TEST(WrappingTextTest, CopyingASelectionThatReachesTheEllipsisCopiesTheRest)
{
    testing::widgetApplication();
    const QString whole = QString(300, QLatin1Char('a')) + QStringLiteral("tail");
    WrappingText text(whole, TextStyle::body);
    text.setMaximumLines(1);
    text.resize(120, text.height());
    text.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.shownText().endsWith(QChar(0x2026)); }));

    text.selectAll();
    text.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);

    QTextCursor start(text.document());
    start.setPosition(0);
    start.setPosition(3, QTextCursor::KeepAnchor);
    text.setTextCursor(start);
    text.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("aaa"));
}

// A text shown in place of a longer one, in a window on screen: the height shrinks as the new text goes
// in, and the new text shows once, whole.
TEST(WrappingTextTest, AShorterTextShownInPlaceReplacesTheLongerOne)
{
    testing::widgetApplication();
    for (const int limit : {0, 2}) {
        WrappingText text(QString(), TextStyle::body);
        text.setMaximumLines(limit);
        text.resize(120, text.height());
        text.show();
        text.setText(QString(300, QLatin1Char('a')));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownLines(text) >= 2; })) << limit;
        text.setText(QStringLiteral("short"));
        EXPECT_EQ(text.shownText(), QStringLiteral("short")) << limit;
        EXPECT_EQ(shownLines(text), 1) << limit;
    }
}

TEST(WrappingTextTest, WithoutALimitEveryLineShows)
{
    testing::widgetApplication();
    const QString whole = QString(400, QLatin1Char('w'));
    WrappingText text(whole, TextStyle::body);
    text.resize(100, text.height());
    text.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownLines(text) > 3; }));
    EXPECT_EQ(text.shownText(), whole);
    EXPECT_TRUE(text.toolTip().isEmpty());
}

} // namespace
} // namespace bytemere
