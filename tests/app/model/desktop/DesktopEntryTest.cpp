/*
 * Tests DesktopEntry::parse, which reads the first group of a desktop entry file into its Type,
 * Name and Hidden values. It rejects the whole file on any malformed line, repeated key, NUL byte,
 * invalid UTF-8 or size beyond sizeLimit. It also tests appstream::releaseVersion, which takes a
 * release version from AppStream XML. Each parse case pairs a text with the entry it should give,
 * or with nothing.
 */
#include "app/model/desktop/AppStreamMetadata.h"
#include "app/model/desktop/DesktopEntry.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using namespace std::string_literals;

// A label printed on failure, the file text, and the expected entry, which is empty when the file
// must be rejected.
struct EntryCase {
    const char* label;
    std::string text;
    std::optional<DesktopEntry> expected;
};

class DesktopEntryParse : public ::testing::TestWithParam<EntryCase> { };

TEST_P(DesktopEntryParse, ReadsOnlyWellFormedFirstGroups)
{
    EXPECT_EQ(DesktopEntry::parse(GetParam().text), GetParam().expected) << GetParam().label;
}

// Fields in order Type, Name, Hidden, as the other cases spell out.
const DesktopEntry app {"Application", "Editor", false};

INSTANTIATE_TEST_SUITE_P(Cases, DesktopEntryParse,
    ::testing::Values(EntryCase {"plain", "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %U\n", app},
        EntryCase {"comments and blanks first, CRLF",
            "# made by hand\n\n[Desktop Entry]\r\nType = Application\r\nName=Editor\r\n", app},
        EntryCase {"translations never replace Name",
            "[Desktop Entry]\nName[de]=Bearbeiter\nType=Application\nName=Editor\n", app},
        EntryCase {"later groups are not read",
            "[Desktop Entry]\nType=Application\nName=Editor\n[Desktop Action new]\nName=Other\nthis is not a key\n",
            app},
        EntryCase {"escapes", "[Desktop Entry]\nType=Application\nName=A\\sB\\\\C\\q\n",
            DesktopEntry {"Application", "A B\\C\\q", false}},
        EntryCase {"no name", "[Desktop Entry]\nType=Application\n", DesktopEntry {"Application", std::nullopt, false}},
        EntryCase {"hidden", "[Desktop Entry]\nType=Application\nHidden=true\n",
            DesktopEntry {"Application", std::nullopt, true}},
        EntryCase {"other first group", "[Other]\nType=Application\n[Desktop Entry]\nType=Application\n", std::nullopt},
        EntryCase {"key before any group", "Type=Application\n[Desktop Entry]\nType=Application\n", std::nullopt},
        EntryCase {"no group at all", "# nothing\n", std::nullopt},
        EntryCase {"no type", "[Desktop Entry]\nName=Editor\n", std::nullopt},
        EntryCase {"line without =", "[Desktop Entry]\nType=Application\nrm -rf /\n", std::nullopt},
        EntryCase {"bad key", "[Desktop Entry]\nType=Application\nNa me=Editor\n", std::nullopt},
        EntryCase {"bad locale", "[Desktop Entry]\nType=Application\nName[de=Editor\n", std::nullopt},
        EntryCase {"repeated key", "[Desktop Entry]\nType=Application\nName=A\nName=B\n", std::nullopt},
        EntryCase {"NUL byte", "[Desktop Entry]\nType=Application\nName=A\0B\n"s, std::nullopt},
        EntryCase {"not UTF-8", "[Desktop Entry]\nType=Application\nName=\xff\xfe\n", std::nullopt},
        EntryCase {"oversized", "[Desktop Entry]\nType=Application\n" + std::string(DesktopEntry::sizeLimit, '#'),
            std::nullopt}));

TEST(AppStreamMetadata, TakesTheFirstNonDevelopmentRelease)
{
    // The development release is listed first but skipped; the first release not of type
    // development gives "2.4.1".
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<component type="desktop-application">
  <id>org.example.Editor</id>
  <name>Editor</name>
  <releases>
    <release version="3.0~beta" type="development" date="2026-05-01"/>
    <release version="2.4.1" date="2026-03-01"><description><p>Fixes</p></description></release>
    <release version="2.4.0" date="2026-01-01"/>
  </releases>
</component>
)";
    EXPECT_EQ(appstream::releaseVersion(xml), "2.4.1");
}

TEST(AppStreamMetadata, AnswersNothingForMissingOrBrokenReleases)
{
    // Neither a missing releases element nor an empty one yields a version.
    EXPECT_EQ(appstream::releaseVersion("<component><id>x</id></component>"), std::nullopt);
    EXPECT_EQ(appstream::releaseVersion("<component><releases/></component>"), std::nullopt);
    // A component nested inside a components root is not read, so this gives nothing.
    EXPECT_EQ(appstream::releaseVersion(
                  "<components><component><releases><release version=\"1\"/></releases></component></components>"),
        std::nullopt);
    // The document is cut off before </component>, so it is not well-formed.
    EXPECT_EQ(appstream::releaseVersion("<component><releases><release version=\"1\"/></releases>"), std::nullopt);
    EXPECT_EQ(appstream::releaseVersion("not xml"), std::nullopt);
    // Padding with sizeLimit spaces pushes an otherwise valid document over the limit.
    EXPECT_EQ(appstream::releaseVersion("<component><releases><release version=\"1\"/></releases></component>"
                  + std::string(appstream::sizeLimit, ' ')),
        std::nullopt);
}

} // namespace
} // namespace bytemere
