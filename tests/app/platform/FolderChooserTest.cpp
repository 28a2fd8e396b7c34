#include "app/platform/FolderChooser.h"

#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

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

} // namespace
} // namespace bytemere
