/*
 * Tests the platform helpers that turn a URL or a list of paths into a folder to scan. localPath
 * keeps only file URLs and decodes them to raw bytes, firstFolder picks the first path that
 * resolves to a folder, and folderProblem words the reason a path can't be scanned.
 */
#include "app/model/desktop/ScanFolder.h"

#include "tests/support/TemporaryFolder.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

QUrl fileUrl(const std::string& path)
{
    return QUrl(
        QStringLiteral("file://") + QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding("/")));
}

TEST(ScanFolder, LocalPathKeepsBytesThatAreNotUtf8)
{
    const std::string path = std::string("/tmp/caf\xE9");
    EXPECT_EQ(platform::localPath(fileUrl(path)), path);
    // Any scheme other than file, whether remote or a network share, has no local path.
    EXPECT_EQ(platform::localPath(QUrl(QStringLiteral("https://example.com/folder/"))), std::nullopt);
    EXPECT_EQ(platform::localPath(QUrl(QStringLiteral("smb://server/share"))), std::nullopt);
}

TEST(ScanFolder, FirstFolderResolvedThroughLinks)
{
    testing::TemporaryFolder folder;
    const std::string file = folder.write("notes.txt", "x");
    const std::string first = folder.write("first/keep", "");
    const std::string second = folder.write("second/keep", "");
    std::filesystem::create_directory_symlink(folder / "first", folder / "link");
    // Compared with canonical paths because firstFolder reports the folder after resolving links.
    const std::string firstFolder = std::filesystem::canonical(folder / "first").string();
    const std::string secondFolder = std::filesystem::canonical(folder / "second").string();

    // A file alone is refused.
    EXPECT_EQ(platform::firstFolder({file}), std::nullopt);
    // A file before a folder is passed over.
    EXPECT_EQ(platform::firstFolder({file, folder / "second"}), secondFolder);
    // Two folders: the first.
    EXPECT_EQ(platform::firstFolder({folder / "first", folder / "second"}), firstFolder);
    // A link to a folder is scanned at the folder it names.
    EXPECT_EQ(platform::firstFolder({folder / "link"}), firstFolder);
    // A missing path in folder form is not a folder.
    EXPECT_EQ(platform::firstFolder({folder / "gone/"}), std::nullopt);
    EXPECT_EQ(platform::firstFolder({}), std::nullopt);
}

TEST(ScanFolder, FolderProblemSaysWhyAPathCannotBeScanned)
{
    testing::TemporaryFolder folder;
    const std::string file = folder.write("notes.txt", "x");
    folder.write("kept/keep", "");
    std::filesystem::create_directory_symlink(folder / "kept", folder / "link");
    // A link to a target that does not exist counts as missing.
    std::filesystem::create_directory_symlink(folder / "gone", folder / "dangling");
    const auto quoted = [](const std::string& path) { return "\u201C" + path + "\u201D"; };

    EXPECT_EQ(platform::folderProblem(folder / "kept"), std::nullopt);
    EXPECT_EQ(platform::folderProblem(folder / "link"), std::nullopt);
    EXPECT_EQ(platform::folderProblem(folder / "gone"), quoted(folder / "gone") + " doesn\u2019t exist.");
    EXPECT_EQ(platform::folderProblem(folder / "dangling"),
        quoted(folder / "dangling") + " doesn\u2019t exist.");
    // A path that goes on below a file is reported as missing, not as "not a folder".
    EXPECT_EQ(platform::folderProblem(file + "/below"), "\u201C" + file + "/below\u201D doesn\u2019t exist.");
    EXPECT_EQ(platform::folderProblem(file), "\u201C" + file + "\u201D isn\u2019t a folder.");
    // An empty path is quoted as empty and reported as missing.
    EXPECT_EQ(platform::folderProblem(""), "\u201C\u201D doesn\u2019t exist.");
}

} // namespace
} // namespace bytemere
