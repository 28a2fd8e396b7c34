#include "app/platform/FolderChooser.h"

#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(FolderChooserTest, TheDialogDoesNotWaitAndAnswersOnceItCloses)
{
    testing::widgetApplication();
    testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder / "chosen");
    std::filesystem::create_directories(folder / "home");
    auto window = std::make_unique<QWidget>();
    window->show();
    std::vector<std::optional<std::string>> answers;
    const auto open = [&] {
        platform::chooseFolder(window.get(), folder / "home",
            [&](std::optional<std::string> path) { answers.push_back(std::move(path)); });
        auto* dialog = window->findChild<QFileDialog*>(QStringLiteral("chooseFolderDialog"));
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
            EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
            EXPECT_EQ(std::filesystem::path(dialog->directory().absolutePath().toStdString()),
                std::filesystem::path(folder / "home"))
                << "it opens in the folder it is given, not the working folder";
        }
        return QPointer<QFileDialog>(dialog);
    };

    // Returns with the dialog open; cancelling answers nothing.
    QPointer<QFileDialog> dialog = open();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(answers.empty());
    dialog->reject();
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers.back(), std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());

    // Confirming answers the folder's path.
    dialog = open();
    ASSERT_FALSE(dialog.isNull());
    dialog->setDirectory(QString::fromStdString(folder / "chosen"));
    static_cast<QDialog*>(dialog.data())->accept(); // the dialog's own check, then its answer
    ASSERT_EQ(answers.size(), 2U);
    ASSERT_TRUE(answers.back().has_value());
    EXPECT_EQ(std::filesystem::path(*answers.back()), std::filesystem::path(folder / "chosen"));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());

    // The window may go while the dialog is open: it goes too, and nothing is answered.
    dialog = open();
    ASSERT_FALSE(dialog.isNull());
    window.reset();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(answers.size(), 2U);
}

// The completer's list of matching folders may show when Return comes (it fills in once the folder
// has been read): Return still opens a folder, the one typed or the row chosen in the list, whether a
// row is chosen, under the pointer or neither.
TEST(FolderChooserTest, ReturnOpensTheTypedFolderWhileTheCompleterShowsItsList)
{
    testing::widgetApplication();
    testing::TemporaryFolder folder;
    for (const char* name : {"home", "homework", "house"}) {
        std::filesystem::create_directories(folder / name);
    }
    enum class Row { none, chosen, underPointer };
    for (const Row row : {Row::none, Row::chosen, Row::underPointer}) {
        SCOPED_TRACE(static_cast<int>(row));
        QWidget window;
        window.show();
        std::vector<std::optional<std::string>> answers;
        platform::chooseFolder(
            &window, folder / "house", [&](std::optional<std::string> path) { answers.push_back(std::move(path)); });
        auto* dialog = window.findChild<QFileDialog*>(QStringLiteral("chooseFolderDialog"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QWindow* dialogWindow = dialog->windowHandle();
        auto* field = qobject_cast<QLineEdit*>(dialog->focusWidget());
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->completer(), nullptr);
        QTest::keyClicks(field, QString::fromStdString(folder / "ho"));
        const QPointer<QAbstractItemView> list = field->completer()->popup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
        // Keys go where the platform sends them: to the completer's list while it shows.
        for (const char key : {'m', 'e'}) {
            QTest::keyClick(dialogWindow, key);
        }
        // The list fills in as the folder is read, and each change of it clears its chosen row.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (row == Row::chosen && list->isVisible() && !list->currentIndex().isValid()) {
                QTest::keyClick(dialogWindow, Qt::Key_Down);
            }
            return list->isVisible() && (row != Row::chosen || list->currentIndex().isValid());
        }));
        if (row == Row::underPointer) {
            QTest::mouseMove(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
        }
        // A row chosen is the folder opened; with none, the folder typed.
        const QModelIndex chosen = list->currentIndex();
        const std::filesystem::path expected
            = folder / (chosen.isValid() ? chosen.data().toString().toStdString() : std::string("home"));
        QTest::keyClick(dialogWindow, Qt::Key_Return);
        ASSERT_EQ(answers.size(), 1U);
        ASSERT_TRUE(answers.back().has_value());
        EXPECT_EQ(std::filesystem::path(*answers.back()), expected);
    }
}

} // namespace
} // namespace bytemere
