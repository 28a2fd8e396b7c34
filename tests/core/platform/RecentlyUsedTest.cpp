#include "core/platform/RecentlyUsed.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace bytemere::platform {
namespace {

using bytemere::testing::TemporaryFolder;

constexpr const char* list = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file:///home/u/Documents/report.pdf" added="2024-01-01T08:00:00Z"
            modified="2024-01-03T08:00:00Z" visited="2024-01-03T08:00:00Z">
    <info><metadata owner="http://freedesktop.org">
      <mime:mime-type type="application/pdf"/>
      <bookmark:applications>
        <bookmark:application name="Evince" exec="&apos;evince %u&apos;" modified="2024-01-02T10:00:00.5Z" count="2"/>
        <bookmark:application name="Okular" exec="&apos;okular %u&apos;" modified="2024-01-05T10:20:30Z" count="3"/>
      </bookmark:applications>
    </metadata></info>
  </bookmark>
  <bookmark href="file://localhost/home/u/My%20Notes/%E2%80%94%FF.txt" added="2023-06-01T00:00:00Z"
            modified="2023-06-02T00:00:00Z" visited="2023-06-03T00:00:00+02:00"/>
  <bookmark href="sftp://host/home/u/remote.txt" modified="2023-06-02T00:00:00Z"/>
  <bookmark href="file://otherhost/home/u/Documents/report.pdf" modified="2023-06-02T00:00:00Z"/>
</xbel>
)";

TEST(RecentlyUsed, SumsUsesAndTakesTheLatestApplicationTime)
{
    TemporaryFolder folder;
    folder.write("recently-used.xbel", list);
    const auto use = recentUse(folder / "recently-used.xbel", "/home/u/Documents/report.pdf");
    ASSERT_TRUE(use);
    EXPECT_EQ(use->useCount, 5);
    EXPECT_EQ(use->lastUsed, 1704450030.0); // 2024-01-05T10:20:30Z
}

TEST(RecentlyUsed, MatchesDecodedPathsByteForByte)
{
    TemporaryFolder folder;
    folder.write("recently-used.xbel", list);
    const auto use = recentUse(folder / "recently-used.xbel", "/home/u/My Notes/\u2014\xff.txt");
    ASSERT_TRUE(use);
    EXPECT_EQ(use->useCount, 0);
    EXPECT_EQ(use->lastUsed, 1685743200.0); // visited: 2023-06-03T00:00:00+02:00, no application records

    EXPECT_FALSE(recentUse(folder / "recently-used.xbel", "/home/u/My%20Notes/\u2014\xff.txt"));
    EXPECT_FALSE(recentUse(folder / "recently-used.xbel", "/home/u/remote.txt"));
    EXPECT_FALSE(recentUse(folder / "recently-used.xbel", "/home/u/Documents"));
}

TEST(RecentlyUsed, AMissingOrBrokenListNamesNothing)
{
    TemporaryFolder folder;
    EXPECT_FALSE(recentUse(folder / "recently-used.xbel", "/home/u/Documents/report.pdf"));
    folder.write("recently-used.xbel", std::string(list).substr(0, 900));
    EXPECT_FALSE(recentUse(folder / "recently-used.xbel", "/home/u/Documents/report.pdf"));
    folder.write("recently-used.xbel", "not xml at all");
    EXPECT_FALSE(recentUse(folder / "recently-used.xbel", "/home/u/Documents/report.pdf"));
}

TEST(RecentlyUsed, ReadsTheListsTimes)
{
    const std::pair<const char*, std::optional<double>> cases[] {
        {"1970-01-01T00:00:00Z", 0.0},
        {"2024-01-05T10:20:30Z", 1704450030.0},
        {"2024-01-05T10:20:30.250000Z", 1704450030.25},
        {"2024-01-05T10:20:30", 1704450030.0},
        {"2024-01-05T12:20:30+02:00", 1704450030.0},
        {"2024-01-05T05:20:30-0500", 1704450030.0},
        {"2024-02-30T10:20:30Z", std::nullopt},
        {"2024-01-05 10:20:30Z", std::nullopt},
        {"2024-01-05T10:20:30.Z", std::nullopt},
        {"2024-01-05T10:20:30Zjunk", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(parseListTime(text), seconds) << text;
    }
}

} // namespace
} // namespace bytemere::platform
