// Saving the removal script: the disk is looked at and written on a worker, and its answers come back
// as the question before replacing a file or the failure alert.
#include "app/staging/ShellScriptExport.h"

#include "app/model/common/PlainText.h"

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

ShellScriptExport::ScriptJob noScript()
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

ShellScriptExport::Saver scriptedSaver(std::shared_ptr<SaveLog> log, testing::WorkGate::Pass pass)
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

// Chooses `path` in the export's dialog.
void saveTo(ShellScriptExport& exporter, const QString& path)
{
    exporter.save();
    QFileDialog* dialog = exporter.dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();
}

TEST(ShellScriptExportTest, TheDiskIsAskedOnAWorkerAndItsAnswersShowAsAlerts)
{
    testing::widgetApplication();
    auto log = std::make_shared<SaveLog>();
    log->outcomes = {{ShellScriptSave::Outcome::present, {}}, {}, {ShellScriptSave::Outcome::failed, "Disk full"}};
    testing::WorkGate stalledMount;
    QWidget window;
    window.show();
    ShellScriptExport exporter(noScript, window, scriptedSaver(log, stalledMount.pass()));

    // The look stalls, and the window goes on without an alert.
    saveTo(exporter, QStringLiteral("/net/share/staged.sh"));
    ASSERT_TRUE(stalledMount.waitUntilReached());
    QCoreApplication::processEvents();
    EXPECT_EQ(exporter.alert(), nullptr);

    // Something is there: the question, and replacing writes.
    stalledMount.open();
    ASSERT_TRUE(testing::waitForSignal(&exporter, &ShellScriptExport::diskAnswered));
    ASSERT_NE(exporter.alert(), nullptr);
    exporter.alert()->findChild<QPushButton*>(QStringLiteral("replaceScript"))->click();
    ASSERT_TRUE(testing::waitForSignal(&exporter, &ShellScriptExport::diskAnswered));
    EXPECT_EQ(log->replaceFlags, (std::vector<bool> {false, true}));

    // A failure is shown, with its reason.
    saveTo(exporter, QStringLiteral("/net/share/other.sh"));
    ASSERT_TRUE(testing::waitForSignal(&exporter, &ShellScriptExport::diskAnswered));
    ASSERT_NE(exporter.alert(), nullptr);
    EXPECT_TRUE(exporter.alert()->informativeText().contains(QStringLiteral("Disk full")));
    EXPECT_FALSE(log->onTheInterfaceThread);
}

TEST(ShellScriptExportTest, ASavedScriptNamesEachItemItLeftOutAndWhy)
{
    testing::widgetApplication();
    auto log = std::make_shared<SaveLog>();
    log->outcomes = {{}, {}};
    testing::WorkGate gate;
    gate.open();
    QWidget window;
    window.show();
    RemovalScript script;
    script.refused = {{"/etc", "\u201C/etc\u201D is a system or top-level folder."},
        {"relative/x", "\u201Crelative/x\u201D is not a plain absolute path, so Bytemere left it out."}};
    ShellScriptExport exporter([&script] { return ShellScriptExport::ScriptJob([script] { return script; }); }, window,
        scriptedSaver(log, gate.pass()));

    saveTo(exporter, QStringLiteral("/tmp/staged.sh"));
    ASSERT_TRUE(testing::waitForSignal(&exporter, &ShellScriptExport::diskAnswered));
    QMessageBox* notice = exporter.alert();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->objectName(), QStringLiteral("scriptLeftOut"));
    EXPECT_EQ(notice->text(), QStringLiteral("The script leaves out 2 items"));
    EXPECT_EQ(notice->informativeText(),
        plainText::messageBody(
            QStringLiteral("/etc\n\u201C/etc\u201D is a system or top-level folder.\n\nrelative/x\n"
                           "\u201Crelative/x\u201D is not a plain absolute path, so Bytemere left it out.")));
    notice->close();

    // A script that holds every item says nothing once written.
    script.refused.clear();
    saveTo(exporter, QStringLiteral("/tmp/again.sh"));
    ASSERT_TRUE(testing::waitForSignal(&exporter, &ShellScriptExport::diskAnswered));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(exporter.alert(), nullptr);
}

TEST(ShellScriptExportTest, ClosingWithAWriteStalledWaitsForNothing)
{
    testing::widgetApplication();
    auto log = std::make_shared<SaveLog>();
    log->outcomes = {{}};
    testing::WorkGate stalledMount;
    {
        QWidget window;
        window.show();
        auto* exporter = new ShellScriptExport(noScript, window, scriptedSaver(log, stalledMount.pass()));
        saveTo(*exporter, QStringLiteral("/net/share/staged.sh"));
        ASSERT_TRUE(stalledMount.waitUntilReached());
    }
    EXPECT_TRUE(stalledMount.openAndWaitUntilReleased());
    QCoreApplication::processEvents();
    EXPECT_EQ(log->replaceFlags.size(), 1U);
}

} // namespace
} // namespace bytemere
