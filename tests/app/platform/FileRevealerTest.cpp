#include "app/platform/FileRevealer.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(FileRevealerTest, TheFileUriCarriesThePathsBytes)
{
    struct Case {
        std::string path;
        QString uri;
    };
    const Case cases[] = {
        {"/home/me/notes.txt", QStringLiteral("file:///home/me/notes.txt")},
        {"/home/me/a b#1?%.txt", QStringLiteral("file:///home/me/a%20b%231%3F%25.txt")},
        {"/home/me/caf\xC3\xA9", QStringLiteral("file:///home/me/caf%C3%A9")},
        // Latin-1 bytes, not UTF-8: each byte stays itself instead of becoming a replacement character.
        {"/home/me/caf\xE9/\xFF\xFE", QStringLiteral("file:///home/me/caf%E9/%FF%FE")},
        {"/", QStringLiteral("file:///")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileUri(c.path), c.uri) << c.path;
        // What a file manager decodes is the same bytes again.
        EXPECT_EQ(QByteArray::fromPercentEncoding(fileUri(c.path).toLatin1().mid(7)).toStdString(), c.path) << c.path;
    }
}

} // namespace
} // namespace bytemere
