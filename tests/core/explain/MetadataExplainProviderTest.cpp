/*
 * Tests the facts MetadataExplainProvider gathers about real paths in a temporary folder, under a
 * fixed US English locale so number and date text is predictable. The fixture builds requests from
 * folder-relative paths. It points the provider at a recently-used list inside the same folder,
 * which tests write before asking for facts. The cases cover the kind from name or content,
 * hard-link counts, download origin from extended attributes, and recent use from the desktop
 * list. They also cover the folder summary built from a DirShape and the order in which all these
 * facts appear.
 */
#include "core/explain/MetadataExplainProvider.h"

#include "tests/support/TemporaryFolder.h"

#include <QLocale>

#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::TemporaryFolder;

class MetadataFacts : public ::testing::Test {
protected:
    // The fixed locale makes digit grouping such as "1,234,567" and month names stable. TearDown
    // restores the locale that previousLocale captured.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(previousLocale); }

    // Facts about a path inside the temporary folder, with the recently-used list beside it.
    std::vector<Evidence> factsFor(
        const std::string& relative, bool isDirectory = false, std::optional<DirShape> shape = std::nullopt) const
    {
        auto request = ExplainRequest {};
        request.path = "~/" + relative;
        request.absolutePath = folder / relative;
        request.isDirectory = isDirectory;
        request.shape = std::move(shape);
        return provider.facts(request);
    }

    static std::vector<std::string> labels(const std::vector<Evidence>& facts)
    {
        std::vector<std::string> result;
        for (const auto& fact : facts) {
            result.push_back(fact.label);
        }
        return result;
    }

    // Returns the first fact with the label, or null when there is none. The pointer stays valid
    // only while the vector lives.
    static const Evidence* find(const std::vector<Evidence>& facts, const std::string& label)
    {
        for (const auto& fact : facts) {
            if (fact.label == label) {
                return &fact;
            }
        }
        return nullptr;
    }

    // Writes an extended attribute directly. A false return means the file system refused it,
    // which the download tests treat as a reason to skip.
    bool setAttribute(const std::string& relative, const char* name, const std::string& value) const
    {
        return ::setxattr((folder / relative).c_str(), name, value.data(), value.size(), 0) == 0;
    }

    // Members initialise in declaration order. So previousLocale copies the default locale before
    // SetUp changes it, and the folder exists before the provider receives a path inside it.
    QLocale previousLocale;
    TemporaryFolder folder;
    MetadataExplainProvider provider {folder / "recently-used.xbel"};
};

// The provider only contributes facts, so explain gives nothing here even for the folder itself.
TEST_F(MetadataFacts, IsAvailableAndExplainsNothing)
{
    auto request = ExplainRequest {};
    request.path = folder.path();
    EXPECT_TRUE(provider.isAvailable());
    EXPECT_FALSE(provider.explain(request));
}

// A recognised extension decides the kind without reading content. With no extension, or one no
// type claims, the bytes decide. For directories, a kind comes only from a recognised extension,
// or from the folder existing on disk when the extension is unclaimed.
TEST_F(MetadataFacts, NamesTheKindByNameThenByContent)
{
    folder.write("notes.txt", "%PDF-1.4 but named as text");
    folder.write("document", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n");
    folder.write("Makefile", "all:\n\ttrue\n");
    folder.write("empty", "");
    folder.write("blob.qqqzzz", "%PDF-1.4\n");
    std::filesystem::create_directories(folder / "Pictures");
    std::filesystem::create_directories(folder / "Backup.zip");
    std::filesystem::create_directories(folder / "Project.qqqzzz");

    struct Case {
        std::string name;
        bool isDirectory;
        std::optional<std::string> identifier;
    };
    const Case cases[] {
        {"notes.txt", false, "text/plain"}, // the name decides; the content is not read
        {"document", false, "application/pdf"}, // no extension: the content decides
        {"Makefile", false, "text/x-makefile"}, // a whole-name pattern is a name too
        {"empty", false, "application/x-zerosize"},
        {"blob.qqqzzz", false, "application/pdf"}, // an extension no type claims: the content decides
        {"missing.qqqzzz", false, std::nullopt}, // and without content there is nothing to decide
        {"Pictures", true, std::nullopt}, // folders without an extension have no kind
        {"Backup.zip", true, "application/zip"}, // with one they go by name like files
        {"Project.qqqzzz", true, "inode/directory"}, // an extension no type claims: the disk says folder
        {"gone.qqqzzz", true, std::nullopt}, // and nothing on disk says nothing
        {"missing.pdf", false, "application/pdf"}, // the name needs nothing on disk
        {"missing", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto facts = factsFor(c.name, c.isDirectory);
        const auto* kind = find(facts, "Kind");
        if (!c.identifier) {
            EXPECT_EQ(kind, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(kind, nullptr) << c.name;
        EXPECT_EQ(kind->source, "type");
        EXPECT_EQ(kind->kind, EvidenceKind::identity);
        EXPECT_EQ(kind->detail, c.identifier) << c.name;
        EXPECT_FALSE(kind->value.empty());
    }
    // The value is a readable description whose wording depends on the locale set in SetUp.
    const auto notes = factsFor("notes.txt");
    EXPECT_EQ(find(notes, "Kind")->value, "plain text document");
}

// Only a file with more than one link gets the fact, and the count is shared by all its names. A
// single link gives nothing. Directories are skipped because subfolders raise their link count.
TEST_F(MetadataFacts, CountsHardLinksOfFilesOnly)
{
    folder.write("one", "1");
    folder.write("three", "3");
    // Two extra links make three names for one file, so asking about three-b reports 3.
    ASSERT_EQ(::link((folder / "three").c_str(), (folder / "three-b").c_str()), 0);
    ASSERT_EQ(::link((folder / "three").c_str(), (folder / "three-c").c_str()), 0);
    std::filesystem::create_directories(folder / "dir/sub");

    const auto facts = factsFor("three-b");
    const auto* links = find(facts, "Hard links");
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(*links,
        (Evidence {"flags", EvidenceKind::space, "Hard links", "3 references",
            "The same data is reachable from 3 paths. Deleting this one frees nothing until the others go "
            "too."}));
    EXPECT_EQ(find(factsFor("one"), "Hard links"), nullptr);
    EXPECT_EQ(find(factsFor("dir", true), "Hard links"), nullptr); // a folder with subfolders has several links
}

// The origin URL takes precedence over the referrer. The value is the host when the string parses
// as a URL and the whole string otherwise. A trailing NUL is dropped. A non-UTF-8 byte, or both
// attributes empty, gives no fact.
TEST_F(MetadataFacts, NamesWhereADownloadCameFrom)
{
    struct Case {
        std::string origin;
        std::string referrer;
        std::optional<Evidence> fact;
    };
    const Case cases[] {
        {"https://dl.example.org/a/setup.tar.gz?x=1", "https://example.org/",
            Evidence {"spotlight", EvidenceKind::provenance, "Downloaded from", "dl.example.org",
                "https://dl.example.org/a/setup.tar.gz?x=1"}},
        {"", "https://example.org/page",
            Evidence {
                "spotlight", EvidenceKind::provenance, "Downloaded from", "example.org", "https://example.org/page"}},
        {"not a url", "",
            Evidence {"spotlight", EvidenceKind::provenance, "Downloaded from", "not a url", "not a url"}},
        {std::string("https://nul.example/\0", 21), "",
            Evidence {"spotlight", EvidenceKind::provenance, "Downloaded from", "nul.example", "https://nul.example/"}},
        {"https://bad.example/\xff", "", std::nullopt},
        {"", "", std::nullopt},
    };
    // Each case gets its own file so attributes from one case cannot carry over to the next.
    int index = 0;
    for (const auto& c : cases) {
        const std::string name = "download" + std::to_string(index++);
        folder.write(name, "x");
        if (!setAttribute(name, "user.xdg.origin.url", c.origin)
            || !setAttribute(name, "user.xdg.referrer.url", c.referrer)) {
            // GTEST_SKIP ends the whole test, so later cases do not run either.
            GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
        }
        const auto facts = factsFor(name);
        const auto* fact = find(facts, "Downloaded from");
        if (!c.fact) {
            EXPECT_EQ(fact, nullptr) << c.origin;
        } else {
            ASSERT_NE(fact, nullptr) << c.origin;
            EXPECT_EQ(*fact, *c.fact);
        }
    }
}

// "Last opened" comes from the application entry's modified time rather than the bookmark's,
// formatted by the locale. A count of zero still gives "Last opened" but no "Times opened".
TEST_F(MetadataFacts, ReportsRecentUseFromTheDesktopList)
{
    folder.write("report.pdf", "%PDF");
    folder.write("unopened.pdf", "%PDF");
    // Bookmarks are matched by file URI, so each href is built from the same absolute path the
    // request uses.
    const std::string uri = "file://" + folder / "report.pdf";
    const std::string unopened = "file://" + folder / "unopened.pdf";
    folder.write("recently-used.xbel",
        R"(<?xml version="1.0"?><xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks">)"
        "<bookmark href=\""
            + uri
            + "\" modified=\"2024-01-01T00:00:00Z\"><info><metadata><bookmark:applications>"
              R"(<bookmark:application name="Evince" modified="2024-01-05T12:00:00Z" count="4"/>)"
              "</bookmark:applications></metadata></info></bookmark>"
              "<bookmark href=\""
            + unopened
            + "\" modified=\"2024-01-01T00:00:00Z\"><info><metadata><bookmark:applications>"
              R"(<bookmark:application name="Evince" modified="2024-01-05T12:00:00Z" count="0"/>)"
              "</bookmark:applications></metadata></info></bookmark></xbel>");

    const auto facts = factsFor("report.pdf");
    const auto* lastOpened = find(facts, "Last opened");
    ASSERT_NE(lastOpened, nullptr);
    EXPECT_EQ(lastOpened->source, "spotlight");
    EXPECT_EQ(lastOpened->kind, EvidenceKind::usage);
    EXPECT_EQ(lastOpened->value, "Jan 5, 2024");
    EXPECT_EQ(lastOpened->detail,
        "Recorded by the desktop when an app last opened this item — independent of when it was last modified.");
    const auto* timesOpened = find(facts, "Times opened");
    ASSERT_NE(timesOpened, nullptr);
    EXPECT_EQ(timesOpened->value, "4");
    EXPECT_FALSE(timesOpened->detail);

    const auto neverCounted = factsFor("unopened.pdf");
    EXPECT_EQ(find(neverCounted, "Times opened"), nullptr);
    EXPECT_NE(find(neverCounted, "Last opened"), nullptr);
}

// Facts come in a fixed order: kind, hard links, download origin, last opened, then the shape
// summary. The download line is expected only when the folder keeps user attributes. A bookmark
// carrying only a visited time still yields "Last opened".
TEST_F(MetadataFacts, ListsFactsInStepOrder)
{
    folder.write("setup.tar.gz", "x");
    ASSERT_EQ(::link((folder / "setup.tar.gz").c_str(), (folder / "again.tar.gz").c_str()), 0);
    const bool attributes = setAttribute("setup.tar.gz", "user.xdg.origin.url", "https://example.org/setup.tar.gz");
    folder.write("recently-used.xbel",
        R"(<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks">)"
        "<bookmark href=\"file://"
            + folder / "setup.tar.gz" + R"(" visited="2024-01-05T12:00:00Z"/></xbel>)");
    // A file count of 2 is enough to produce a Contains line even on a file request.
    auto shape = DirShape {};
    shape.fileCount = 2;
    const auto facts = factsFor("setup.tar.gz", false, shape);
    std::vector<std::string> expected {"Kind", "Hard links"};
    if (attributes) {
        expected.push_back("Downloaded from");
    }
    expected.push_back("Last opened");
    expected.push_back("Contains");
    EXPECT_EQ(labels(facts), expected);
}

// For a path that does not exist, only the facts derived from the name and from the supplied shape
// remain.
TEST_F(MetadataFacts, AMissingPathKeepsOnlyWhatNeedsNoDisk)
{
    auto shape = DirShape {};
    shape.fileCount = 1;
    EXPECT_EQ(labels(factsFor("gone/archive.zip", false, shape)), (std::vector<std::string> {"Kind", "Contains"}));
}

// shapeFacts is static and needs no disk. Each of these adds nothing: files counted as zero, a
// largest item with no size, a size with no name, or a zero newest time. Sizes use decimal units,
// so 4,700,000,000 bytes shows as 4.7 GB.
TEST_F(MetadataFacts, SummarisesAFolderFromItsShape)
{
    struct Case {
        DirShape shape;
        std::vector<Evidence> facts;
    };
    const auto contains = [](std::string value) {
        return Evidence {"shape", EvidenceKind::contents, "Contains", std::move(value), std::nullopt};
    };
    const Case cases[] {
        {DirShape {0, 4, std::nullopt, 0, 0, {}}, {}},
        {DirShape {12, 0, std::nullopt, 0, 0, {}}, {contains("12 files")}},
        {DirShape {1234567, 1, std::nullopt, 0, 0, {}}, {contains("1,234,567 files in 1 folders")}},
        {DirShape {0, 0, "big.iso", 0, 0, {}}, {}},
        {DirShape {0, 0, std::nullopt, 5, 0, {}}, {}},
        {DirShape {0, 0, "big.iso", 4'700'000'000, 0, {}},
            {Evidence {"shape", EvidenceKind::contents, "Largest item", "big.iso — 4.7 GB", std::nullopt}}},
        {DirShape {0, 0, std::nullopt, 0, 0, {{FileCategory::media, 1'500'000}, {FileCategory::archivesInstallers, 0}}},
            {Evidence {"shape", EvidenceKind::contents, "Mostly", "Media 1.5 MB, Archives & Installers Zero KB",
                std::nullopt}}},
        {DirShape {0, 0, std::nullopt, 0, 1704456000, {}},
            {Evidence {"shape", EvidenceKind::usage, "Newest change", "Jan 5, 2024",
                "The most recent modification anywhere inside this folder."}}},
    };
    EXPECT_TRUE(MetadataExplainProvider::shapeFacts(std::nullopt).empty());
    for (const auto& c : cases) {
        EXPECT_EQ(MetadataExplainProvider::shapeFacts(c.shape), c.facts);
    }
    // With every field set, the facts come out in the order Contains, Largest item, Mostly, Newest
    // change.
    const auto all
        = MetadataExplainProvider::shapeFacts(DirShape {3, 2, "a", 1000, 1704456000, {{FileCategory::logs, 1000}}});
    EXPECT_EQ(labels(all), (std::vector<std::string> {"Contains", "Largest item", "Mostly", "Newest change"}));
}

} // namespace
} // namespace bytemere
