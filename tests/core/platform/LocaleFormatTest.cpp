#include "core/platform/LocaleFormat.h"

#include <QLocale>

#include <clocale>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace bytemere::platform {
namespace {

// Sets the application's locale for one test and restores the previous one.
class WithLocale {
public:
    explicit WithLocale(const char* name)
        : previous_(QLocale())
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    }
    WithLocale(const WithLocale&) = delete;
    WithLocale& operator=(const WithLocale&) = delete;
    ~WithLocale() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

// 2024-01-05 12:00:00 UTC: the same calendar day in every time zone from UTC-11 to UTC+11.
constexpr double january5 = 1704456000;

TEST(FileSizeText, UsesThousandBasedUnitsLikeFileManagers)
{
    const WithLocale english("en_US");
    const std::pair<std::int64_t, const char*> cases[] {
        {0, "Zero KB"},
        {1, "1 byte"},
        {532, "532 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {12'345, "12 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'000'000, "1 MB"},
        {1'500'000, "1.5 MB"},
        {1'549'999, "1.5 MB"},
        {999'960'000, "1 GB"},
        {2'000'000'000, "2 GB"},
        {2'250'000'000, "2.25 GB"},
        {1'234'567'890'123, "1.23 TB"},
        {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
        {-1'500'000, "-1.5 MB"},
        {std::numeric_limits<std::int64_t>::min(), "-9.22 EB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(fileSizeText(bytes), text) << bytes;
    }
}

TEST(LocaleFormat, FollowsTheUserLocaleNotTheProcessLocale)
{
    std::setlocale(LC_ALL, "C");
    {
        const WithLocale german("de_DE");
        EXPECT_EQ(fileSizeText(1'500'000), "1,5 MB");
        EXPECT_EQ(fileSizeText(2'250'000'000), "2,25 GB");
        EXPECT_EQ(groupedInteger(1'234'567), "1.234.567");
        EXPECT_EQ(abbreviatedDate(january5), "5. Jan. 2024");
    }
    {
        const WithLocale english("en_US");
        EXPECT_EQ(groupedInteger(1'234'567), "1,234,567");
        EXPECT_EQ(groupedInteger(-42), "-42");
        EXPECT_EQ(abbreviatedDate(january5), "Jan 5, 2024");
    }
    {
        const WithLocale french("fr_FR");
        EXPECT_EQ(abbreviatedDate(january5), "5 janv. 2024");
    }
    {
        const WithLocale japanese("ja_JP");
        EXPECT_EQ(abbreviatedDate(january5), "2024年1月5日");
    }
}

} // namespace
} // namespace bytemere::platform
