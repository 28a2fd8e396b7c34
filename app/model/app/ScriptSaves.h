// Saving the staged items' removal script to a file the user chose. The disk is looked at and written on
// a worker of its own (a script headed for a stalled mount must not hold up the stores' saves), and what
// came of it (a failure, or items the written script leaves out) is told as the staging notice: it
// reaches the user even when the view that asked has closed meanwhile. Lives on the main thread.
#pragma once

#include "app/model/app/ShellScriptFile.h"
#include "app/model/app/StagingList.h"
#include "app/model/common/WorkerPool.h"
#include "core/decisions/StagingExport.h"

#include <QObject>
#include <QString>

#include <functional>

namespace bytemere {

class ScriptSaves final : public QObject {
    Q_OBJECT

public:
    // Builds the script as it is written; asked on the interface thread when a save starts, run on the
    // worker before the write, so it holds what it uses.
    using ScriptJob = std::function<RemovalScript()>;
    // Writes a script to a path unless something is there and replacing it was not asked for; runs on
    // the worker and may outlive the model, so it holds what it uses.
    using Saver = std::function<ShellScriptSave(const RemovalScript& script, const QString& path, bool replace)>;
    // Tells the user what a save came to.
    using Tell = std::function<void(const StagingList::Notice& notice)>;
    // Asked when something is at the path already: puts the question to the user and answers true, or
    // answers false when nobody is left to ask (the view that asked has closed).
    using AskToReplace = std::function<bool()>;

    ScriptSaves(std::function<ScriptJob()> script, Tell tell, Saver saver = saveShellScript, QObject* parent = nullptr);
    // A write still on its way is not waited for: it ends on its own (a script is written whole or not at
    // all), and its outcome is not told.
    ~ScriptSaves() override = default;
    Q_DISABLE_COPY_MOVE(ScriptSaves)

    // Writes the script of the staged items to `path` on the worker, unless something is there and
    // `replace` is false: then `askToReplace` is asked, and when it cannot ask, the user is told that
    // nothing was written.
    void save(const QString& path, bool replace, AskToReplace askToReplace = {});

signals:
    // A save's look at the disk came back, and what it came to has been told or asked.
    void answered(ShellScriptSave::Outcome outcome);

private:
    std::function<ScriptJob()> script_;
    Tell tell_;
    Saver saver_;
    // Saves run in the order asked.
    WorkerPool writes_ {QStringLiteral("Bytemere script"), 1, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork work_ {writes_, this}; // after the pool, so it goes first
};

} // namespace bytemere
