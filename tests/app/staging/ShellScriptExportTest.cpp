// Saving the removal script: the disk is looked at and written on a worker, and its answers come back
// as the question before replacing a file, or as a notice (a failure, the items a script leaves out) that
// is told even when the view that asked has gone.
#include "app/model/app/ScriptSaves.h"
#include "app/staging/ShellScriptExport.h"

#include "tests/support/QtEvents.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/WorkGate.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

ScriptSaves::ScriptJob noScript()
{
    return [] { return RemovalScript {}; };
}

// The saves a worker was asked for, answered from a script of outcomes.
struct SaveLog {
    std::mutex mutex;
    std::vector<bool> replaceFlags;
    std::vector<ShellScriptSave> outcomes;
    std::atomic<bool> onTheInterfaceThread = false;
};

ScriptSaves::Saver scriptedSaver(std::shared_ptr<SaveLog> log, testing::WorkGate::Pass pass)
{
    return [log = std::move(log), pass = std::move(pass)](const RemovalScript&, const QString&, bool replace) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            log->onTheInterfaceThread = true;
        }
        pass.wait();
        const std::lock_guard lock(log->mutex);
        const ShellScriptSave outcome = log->outcomes.at(log->replaceFlags.size());
        log->replaceFlags.push_back(replace);
        return outcome;
    };
}

// The notices the saves told, in order.
struct Told {
    std::vector<StagingList::Notice> notices;

    ScriptSaves::Tell tell()
    {
        return [this](const StagingList::Notice& notice) { notices.push_back(notice); };
    }
};

// Chooses `path` in the export's dialog.
void saveTo(ShellScriptExport& exporter, const QString& path)
{
    exporter.save();
    QFileDialog* dialog = exporter.dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();
}

TEST(ShellScriptExportTest, TheDiskIsAskedOnAWorkerAndItsAnswersComeBackAsAQuestionOrANotice)
{
    testing::widgetApplication();
    auto log = std::make_shared<SaveLog>();
    log->outcomes = {{ShellScriptSave::Outcome::present, {}}, {}, {ShellScriptSave::Outcome::failed, "Disk full"}};
    testing::WorkGate stalledMount;
    Told told;
    ScriptSaves saves(noScript, told.tell(), scriptedSaver(log, stalledMount.pass()));
    QWidget window;
    window.show();
    ShellScriptExport exporter(saves, window);

    // The look stalls, and the window goes on without a question or a notice.
    saveTo(exporter, QStringLiteral("/net/share/staged.sh"));
    ASSERT_TRUE(stalledMount.waitUntilReached());
    QCoreApplication::processEvents();
    EXPECT_EQ(exporter.question(), nullptr);
    EXPECT_TRUE(told.notices.empty());

    // Something is there: the question, and replacing writes.
    stalledMount.open();
    ASSERT_TRUE(testing::waitForSignal(&saves, &ScriptSaves::answered));
    ASSERT_NE(exporter.question(), nullptr);
    exporter.question()->findChild<QPushButton*>(QStringLiteral("replaceScript"))->click();
    ASSERT_TRUE(testing::waitForSignal(&saves, &ScriptSaves::answered));
    EXPECT_EQ(log->replaceFlags, (std::vector<bool> {false, true}));
    EXPECT_TRUE(told.notices.empty());

    // A failure is told, with its reason.
    saveTo(exporter, QStringLiteral("/net/share/other.sh"));
    ASSERT_TRUE(testing::waitForSignal(&saves, &ScriptSaves::answered));
    ASSERT_EQ(told.notices.size(), 1U);
    EXPECT_EQ(told.notices[0].title, QStringLiteral("Couldn\u2019t save the script"));
    // The path as the dialog gives it, with the reason.
    EXPECT_TRUE(told.notices[0].message.endsWith(QStringLiteral("/other.sh: Disk full")))
        << told.notices[0].message.toStdString();
    EXPECT_FALSE(log->onTheInterfaceThread);
}

TEST(ShellScriptExportTest, ASavedScriptNamesEachItemItLeftOutAndWhy)
{
    testing::widgetApplication();
    auto log = std::make_shared<SaveLog>();
    log->outcomes = {{}, {}};
    testing::WorkGate gate;
    gate.open();
    RemovalScript script;
    script.refused = {{"/mnt/home/Documents",
                          "This is now one of your protected folders, reached here by another path, so the script "
                          "leaves it out. It stays staged."},
        {"relative/x", "\u201Crelative/x\u201D is not a plain absolute path, so Bytemere left it out."}};
    Told told;
    ScriptSaves saves([&script] { return ScriptSaves::ScriptJob([script] { return script; }); }, told.tell(),
        scriptedSaver(log, gate.pass()));
    QWidget window;
    window.show();
    ShellScriptExport exporter(saves, window);

    saveTo(exporter, QStringLiteral("/tmp/staged.sh"));
    ASSERT_TRUE(testing::waitForSignal(&saves, &ScriptSaves::answered));
    ASSERT_EQ(told.notices.size(), 1U);
    EXPECT_EQ(told.notices[0].title, QStringLiteral("The script leaves out 2 items"));
    // Each path once, on its own line, and why under it.
    EXPECT_EQ(told.notices[0].message,
        QStringLiteral("/mnt/home/Documents\nThis is now one of your protected folders, reached here by another "
                       "path, so the script leaves it out. It stays staged.\n\nrelative/x\n"
                       "\u201Crelative/x\u201D is not a plain absolute path, so Bytemere left it out."));

    // A script that holds every item says nothing once written.
    script.refused.clear();
    saveTo(exporter, QStringLiteral("/tmp/again.sh"));
    ASSERT_TRUE(testing::waitForSignal(&saves, &ScriptSaves::answered));
    EXPECT_EQ(told.notices.size(), 1U);
}

// The view that asked goes while the disk is stalled: nothing waits for the write, and what it came to
// is still told; a file found there with nobody left to ask is told as nothing written.
TEST(ShellScriptExportTest, AnAnswerAfterTheViewHasGoneIsStillTold)
{
    testing::widgetApplication();
    auto log = std::make_shared<SaveLog>();
    log->outcomes = {{ShellScriptSave::Outcome::failed, "Disk full"}, {ShellScriptSave::Outcome::present, {}}};
    testing::WorkGate stalledMount;
    Told told;
    ScriptSaves saves(noScript, told.tell(), scriptedSaver(log, stalledMount.pass()));
    const auto saveFromAWindowThatGoes = [&saves](const QString& path) {
        QWidget window;
        window.show();
        auto* exporter = new ShellScriptExport(saves, window);
        saveTo(*exporter, path);
    };
    saveFromAWindowThatGoes(QStringLiteral("/net/share/staged.sh"));
    ASSERT_TRUE(stalledMount.waitUntilReached());
    stalledMount.open();
    ASSERT_TRUE(testing::waitForSignal(&saves, &ScriptSaves::answered));
    saveFromAWindowThatGoes(QStringLiteral("/net/share/there.sh"));
    ASSERT_TRUE(testing::waitForSignal(&saves, &ScriptSaves::answered));
    ASSERT_EQ(told.notices.size(), 2U);
    EXPECT_TRUE(told.notices[0].message.endsWith(QStringLiteral("/staged.sh: Disk full")));
    EXPECT_EQ(told.notices[1].title, QStringLiteral("Couldn\u2019t save the script"));
    EXPECT_TRUE(told.notices[1].message.contains(QStringLiteral("/there.sh: Something is already there")))
        << told.notices[1].message.toStdString();
    EXPECT_EQ(log->replaceFlags, (std::vector<bool> {false, false}));
}

TEST(ShellScriptExportTest, GoingWithAWriteStalledWaitsForNothing)
{
    testing::widgetApplication();
    auto log = std::make_shared<SaveLog>();
    log->outcomes = {{}};
    testing::WorkGate stalledMount;
    Told told;
    {
        ScriptSaves saves(noScript, told.tell(), scriptedSaver(log, stalledMount.pass()));
        saves.save(QStringLiteral("/net/share/staged.sh"), false);
        ASSERT_TRUE(stalledMount.waitUntilReached());
    }
    EXPECT_TRUE(stalledMount.openAndWaitUntilReleased());
    QCoreApplication::processEvents();
    EXPECT_EQ(log->replaceFlags.size(), 1U);
    EXPECT_TRUE(told.notices.empty());
}

} // namespace
} // namespace bytemere
