/*
 * Checks the texts that tell a scan's state: progress while it runs, totals when it is done, how
 * many folders could not be read, a failure, paths shown relative to home, and paths joined for
 * copying. The fixture fixes US English before each test so digit grouping and decimal points
 * match the expected strings.
 */
#include "app/model/windows/ScanStatusTexts.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class ScanStatusTextsTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

TEST_F(ScanStatusTextsTest, ProgressText)
{
    // With no progress yet the text is a bare ellipsis form; once counting starts the plural is
    // used even for one item.
    EXPECT_EQ(ScanStatusTexts::progressText(std::nullopt), "Scanning…");
    EXPECT_EQ(ScanStatusTexts::progressText(ScanProgress {.entriesSeen = 1, .bytesSeen = 532}), "1 items · 532 bytes");
    EXPECT_EQ(ScanStatusTexts::progressText(ScanProgress {.entriesSeen = 12345, .bytesSeen = 1'500'000}),
        "12,345 items · 1.5 MB");
}

TEST_F(ScanStatusTextsTest, SummaryPrefersTheSummaryThenTheRoot)
{
    const ScanSummary summary {.totalBytes = 2'000'000'000, .totalCount = 10};
    const ScanStatusTexts::Totals root {.count = 3, .bytes = 12'000};
    // A summary wins over the root's totals, and with neither the text is empty; 2,000,000,000
    // bytes read as 2 GB and 12,000 as 12 KB, so units step by a thousand.
    EXPECT_EQ(ScanStatusTexts::summaryText(summary, root), "10 items · 2 GB");
    EXPECT_EQ(ScanStatusTexts::summaryText(std::nullopt, root), "3 items · 12 KB");
    EXPECT_EQ(ScanStatusTexts::summaryText(std::nullopt, std::nullopt), "");
}

TEST_F(ScanStatusTextsTest, UnreadableCount)
{
    // Here one folder is singular, while zero and larger counts take the plural.
    EXPECT_EQ(ScanStatusTexts::unreadableCountText(1), "1 folder couldn't be read");
    EXPECT_EQ(ScanStatusTexts::unreadableCountText(2), "2 folders couldn't be read");
    EXPECT_EQ(ScanStatusTexts::unreadableCountText(0), "0 folders couldn't be read");
    EXPECT_EQ(ScanStatusTexts::unreadableCountText(1234), "1,234 folders couldn't be read");
}

TEST_F(ScanStatusTextsTest, AMissingRootIsSaidToBeGoneAndOtherFailuresStandAsTheyAre)
{
    const struct {
        std::string message;
        std::string text;
    } cases[] {
        {"Cannot stat root: /home/me/Projects", "\u201CProjects\u201D is no longer on disk"},
        {"Cannot stat root: /", "\u201C/\u201D is no longer on disk"},
        {"Cannot stat root: relative", "\u201Crelative\u201D is no longer on disk"},
        {"Something else went wrong", "Something else went wrong"},
    };
    // Only a message that starts with the missing-root prefix is rewritten, to the path's last
    // component in curly quotes; "/" and a relative path are kept whole, and any other message
    // passes unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(ScanStatusTexts::failureText(c.message), c.text) << c.message;
    }
}

TEST_F(ScanStatusTextsTest, DisplayPathAndCopiedPaths)
{
    // Home becomes a tilde only on a whole path component, so "/home/meow" keeps its full form.
    EXPECT_EQ(ScanStatusTexts::displayPath("/home/me", "/home/me"), "~");
    EXPECT_EQ(ScanStatusTexts::displayPath("/home/me/a", "/home/me"), "~/a");
    EXPECT_EQ(ScanStatusTexts::displayPath("/home/meow", "/home/me"), "/home/meow");
    // Paths are joined by newlines with none at the end, and home is not abbreviated when copying.
    EXPECT_EQ(ScanStatusTexts::copiedPaths({"/a", "/home/me/b", "/c"}), "/a\n/home/me/b\n/c");
    EXPECT_EQ(ScanStatusTexts::copiedPaths({}), "");
}

} // namespace
} // namespace bytemere
