/*
 * Tests ContentPeek, which decides from a file's first bytes whether to show it as text, as a hex
 * dump of binary data, or as empty. classify judges a buffer against a text limit, keeps at most
 * that many bytes of text and dumps at most a smaller number of binary bytes, setting truncated
 * when the input went past what was kept. looksLikeText and hexDump are tested on their own for
 * the text and dump formats. read peeks into a path and answers nullopt for anything that is not a
 * readable regular file, directly or through a link.
 */
#include "core/preview/ContentPeek.h"

#include "tests/support/TemporaryFolder.h"
#include "tests/support/Unprivileged.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

std::string repeated(char c, std::size_t count)
{
    return std::string(count, c);
}

// Splits on '\n' without dropping empty pieces: an empty text gives one empty line and a trailing
// newline gives a final empty one, so the line counts below also show the dump ends without a
// newline.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return out;
        }
        start = end + 1;
    }
}

// One buffer to classify, with its test name, and the kind and truncation expected for it.
struct ClassifyCase {
    const char* name;
    std::string bytes;
    ContentPeek::Kind kind;
    bool truncated;
};

class ClassifyTest : public ::testing::TestWithParam<ClassifyCase> { };

TEST_P(ClassifyTest, DecidesTextBinaryOrEmpty)
{
    const ClassifyCase& c = GetParam();
    // Every case uses the production text limit, which these cases put at 16384 bytes.
    const ContentPeek peek = ContentPeek::classify(c.bytes, ContentPeek::textLimit);
    EXPECT_EQ(peek.kind, c.kind);
    EXPECT_EQ(peek.truncated, c.truncated);
}

// "é" is the two bytes C3 A9; "€" the three bytes E2 82 AC.
INSTANTIATE_TEST_SUITE_P(Buffers, ClassifyTest,
    ::testing::Values(ClassifyCase {"empty", "", ContentPeek::Kind::empty, false},
        ClassifyCase {"plainAscii", "hello\nworld\n", ContentPeek::Kind::text, false},
        ClassifyCase {"utf8",
            "gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC\n",
            ContentPeek::Kind::text, false},
        ClassifyCase {"utf8WithBom", "\xEF\xBB\xBFtext", ContentPeek::Kind::text, false},
        ClassifyCase {"exactlyTheTextLimit", repeated('a', 16384), ContentPeek::Kind::text, false},
        ClassifyCase {"oneOverTheTextLimit", repeated('a', 16385), ContentPeek::Kind::text, true},
        // UTF-16 holds a NUL in every ASCII character, so it reads as binary.
        ClassifyCase {"utf16LittleEndianWithBom", std::string("\xFF\xFEh\0i\0", 6), ContentPeek::Kind::binary, false},
        ClassifyCase {"utf16BigEndianWithBom", std::string("\xFE\xFF\0h\0i", 6), ContentPeek::Kind::binary, false},
        ClassifyCase {"nulAmongText", std::string("abc\0def", 7), ContentPeek::Kind::binary, false},
        ClassifyCase {"invalidInTheMiddle",
            "abc\xFF"
            "def",
            ContentPeek::Kind::binary, false},
        ClassifyCase {"loneContinuationInTheMiddle", "ab\x80z", ContentPeek::Kind::binary, false},
        ClassifyCase {"cutCharacterAtTheEnd", "caf\xC3", ContentPeek::Kind::text, false},
        ClassifyCase {
            "fourInvalidBytesAtTheEndAreTooMany", "abc\xF0\x80\x80\x80\x80", ContentPeek::Kind::binary, false},
        ClassifyCase {"twoEscapesInAHundred", repeated('a', 98) + "\x1B\x1B", ContentPeek::Kind::text, false},
        ClassifyCase {"threeEscapesInAHundred", repeated('a', 97) + "\x1B\x1B\x1B", ContentPeek::Kind::binary, false},
        ClassifyCase {"tabsNewlinesReturnsAndDeleteNeverCount",
            repeated('\t', 20) + repeated('\n', 20) + repeated('\r', 20) + repeated('\x7F', 20),
            ContentPeek::Kind::text, false},
        ClassifyCase {"binaryOfDumpLimit", repeated('\0', 4096), ContentPeek::Kind::binary, false},
        ClassifyCase {"binaryOverDumpLimit", repeated('\0', 4097), ContentPeek::Kind::binary, true}),
    [](const auto& info) { return info.param.name; });

TEST(ContentPeekTest, TextCutAtTheLimitKeepsOnlyTheFirstBytesAndDropsACutCharacter)
{
    // 16383 ASCII bytes, then "é" whose second byte lies past the limit.
    const std::string bytes = repeated('a', 16383) + "\xC3\xA9" + "tail";
    const ContentPeek peek = ContentPeek::classify(bytes, ContentPeek::textLimit);
    // The limit falls between the two bytes of é, so the dangling lead byte is dropped and 16383
    // bytes remain, still marked truncated.
    EXPECT_EQ(peek, ContentPeek::text(repeated('a', 16383), true));

    const ContentPeek longer = ContentPeek::classify(repeated('b', 20000), ContentPeek::textLimit);
    // Plain ASCII past the limit is kept to exactly 16384 bytes.
    EXPECT_EQ(longer, ContentPeek::text(repeated('b', 16384), true));
}

TEST(ContentPeekTest, TextIsTheDecodedBytesWithoutTheRepairedTail)
{
    // looksLikeText drops an incomplete character only at the very end: one lead byte here, two
    // bytes of a three-byte character in the next line.
    EXPECT_EQ(looksLikeText("caf\xC3"), "caf");
    EXPECT_EQ(looksLikeText("euro \xE2\x82"), "euro ");
    // Empty input is text with no content, not nullopt.
    EXPECT_EQ(looksLikeText(""), "");
    // A repair stops at an ASCII byte: the invalid byte before it cannot be dropped.
    EXPECT_EQ(looksLikeText("a\xFFz"), std::nullopt);
}

TEST(ContentPeekTest, HexDumpLinesAreAlignedAndPrintOnlyVisibleAscii)
{
    // A line is an 8-digit hex offset, two spaces, a 49-column hex field (three columns per byte
    // plus one extra space after the eighth), one space and the bytes as ASCII; here 4 bytes take
    // 12 columns and 37 spaces pad the rest, while 0x00, 0x7F and 0xFF print as dots.
    EXPECT_EQ(hexDump(std::string("\x00\x41\x7F\xFF", 4)), "00000000  00 41 7f ff " + repeated(' ', 49 - 12) + " .A..");

    std::string twenty;
    for (int i = 0; i < 20; ++i) {
        twenty += static_cast<char>(0x30 + i);
    }
    // Twenty bytes make one full line of 16 and a second of 4 at offset 0x10.
    const auto dump = lines(hexDump(twenty));
    ASSERT_EQ(dump.size(), 2U);
    EXPECT_EQ(dump[0], "00000000  30 31 32 33 34 35 36 37  38 39 3a 3b 3c 3d 3e 3f  0123456789:;<=>?");
    EXPECT_EQ(dump[1], "00000010  40 41 42 43 " + repeated(' ', 49 - 12) + " @ABC");
    // 10 + 49 + 1 columns precede the ASCII part, so a full line is 60 + 16 = 76 characters and
    // the second line's ASCII starts at column 60.
    EXPECT_EQ(dump[0].size(), 76U);
    EXPECT_EQ(dump[1].find('@'), 60U);
    // An empty input dumps nothing, not an offset line with no bytes.
    EXPECT_EQ(hexDump(""), "");
}

TEST(ContentPeekTest, BinaryDumpsAtMostTheDumpLimit)
{
    // 4096 zero bytes are binary and fill 256 lines of 16.
    const ContentPeek exact = ContentPeek::classify(repeated('\0', 4096), ContentPeek::textLimit);
    const ContentPeek over = ContentPeek::classify(repeated('\0', 4097), ContentPeek::textLimit);
    const auto dumped = lines(exact.content);
    ASSERT_EQ(dumped.size(), 256U);
    // The last line starts at offset 4080, 0xff0.
    EXPECT_EQ(dumped.back().substr(0, 10), "00000ff0  ");
    // One byte more changes only the truncated flag, not the dump.
    EXPECT_EQ(over.content, exact.content);
    EXPECT_FALSE(exact.truncated);
    EXPECT_TRUE(over.truncated);
}

// Gives each read test a fresh temporary folder.
class ContentPeekReadTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
};

TEST_F(ContentPeekReadTest, ReadsRegularFiles)
{
    EXPECT_EQ(ContentPeek::read(folder.write("a.txt", "hello\n")), ContentPeek::text("hello\n", false));
    EXPECT_EQ(ContentPeek::read(folder.write("empty", "")), ContentPeek::empty());
    // An executable header with a NUL among its eight bytes reads as binary.
    const auto binary = ContentPeek::read(folder.write("b.bin",
        std::string("\x7F"
                    "ELF\x02\x01\x01\0",
            8)));
    ASSERT_TRUE(binary.has_value());
    EXPECT_EQ(binary->kind, ContentPeek::Kind::binary);
    EXPECT_FALSE(binary->truncated);
}

TEST_F(ContentPeekReadTest, ReadsOnlyThePrefixOfAHugeSparseFile)
{
    const std::string path = folder / "huge";
    {
        // Writes five bytes, then extends the file to 10 GiB without writing, leaving a hole that
        // reads as zeros.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "hello", 5, 0), 5);
        ASSERT_EQ(::ftruncate(fd, off_t {10} * 1024 * 1024 * 1024), 0);
        ::close(fd);
    }
    // The peek must stop at its limit; reading the whole file would mean 10 GiB.
    const auto peek = ContentPeek::read(path);
    ASSERT_TRUE(peek.has_value());
    // The zeros of the hole after the first bytes make it binary, dumped up to the limit.
    EXPECT_EQ(peek->kind, ContentPeek::Kind::binary);
    EXPECT_TRUE(peek->truncated);
    // 256 lines of 16 bytes: the dump stops at 4096 bytes.
    EXPECT_EQ(lines(peek->content).size(), 256U);
}

TEST_F(ContentPeekReadTest, FollowsALinkToARegularFileAndRefusesEverythingElseAtOnce)
{
    const std::string target = folder.write("target.txt", "text");
    const std::string link = folder / "link";
    std::filesystem::create_symlink(target, link);
    // A symlink to a regular file is followed and read like the file itself.
    EXPECT_EQ(ContentPeek::read(link), ContentPeek::text("text", false));

    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(folder / "dir");
    // Links to the FIFO, the folder and a missing path, so each kind is also tried through a link.
    for (const char* name : {"fifo", "dir", "missing"}) {
        std::filesystem::create_symlink(folder / name, folder / (std::string(name) + "-link"));
    }
    std::filesystem::create_symlink("/dev/zero", folder / "zero-link");

    // No writer ever opens the FIFO: a blocking open would hang this test.
    for (const std::string& path :
        {fifo, folder / "fifo-link", folder / "dir", folder / "dir-link", folder / "missing", folder / "missing-link",
            std::string("/dev/null"), std::string("/dev/zero"), folder / "zero-link", std::string("/dev/tty")}) {
        // Each of these, whether FIFO, folder, missing path, device or a link to one, gives
        // nullopt rather than an empty or partial peek.
        EXPECT_EQ(ContentPeek::read(path), std::nullopt) << path;
    }
}

using testing::runUnprivileged;

TEST_F(ContentPeekReadTest, AFileWithoutReadPermissionCannotBeRead)
{
    ::chmod(folder.path().c_str(), 0755);
    const std::string open = folder.write("open.txt", "visible");
    const std::string closed = folder.write("closed.txt", "secret");
    ::chmod(open.c_str(), 0644);
    ::chmod(closed.c_str(), 0600);
    // The result is 0 only when the world-readable file reads back and the owner-only one gives
    // nullopt; 1 and 2 tell which check failed.
    const int result = runUnprivileged([&] {
        if (ContentPeek::read(open) != ContentPeek::text("visible", false)) {
            return 1;
        }
        return ContentPeek::read(closed).has_value() ? 2 : 0;
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace bytemere
