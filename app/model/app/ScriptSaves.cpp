/*
 * Runs each save on the one-thread writes_ pool: the script is built, written and checked for
 * left-out items on the worker, and the result comes back on this object's thread as a notice, a
 * question to the user or nothing, followed by answered.
 */
#include "app/model/app/ScriptSaves.h"

#include <QUuid>

#include <optional>
#include <utility>

namespace bytemere {

namespace {

StagingList::Notice failureNotice(const QString& path, const QString& error)
{
    // A fresh id per notice keeps repeated failures at one path apart; the detail reads "<path>:
    // <error>".
    return {QUuid::createUuid(), QStringLiteral("Couldn\u2019t save the script"), path + QStringLiteral(": ") + error};
}

StagingList::Notice leftOutNotice(const ScriptLeftOut& leftOut)
{
    return {QUuid::createUuid(), leftOut.title, leftOut.detail};
}

} // namespace

ScriptSaves::ScriptSaves(std::function<ScriptJob()> script, Tell tell, Saver saver, QObject* parent)
    : QObject(parent)
    , script_(std::move(script))
    , tell_(std::move(tell))
    , saver_(std::move(saver))
{
}

void ScriptSaves::save(const QString& path, bool replace, AskToReplace askToReplace)
{
    struct Written {
        ShellScriptSave saved;
        std::optional<ScriptLeftOut> leftOut;
    };
    // script_() runs here, before the work is queued, so the job reflects the staging as it was
    // when the save was asked; the worker copies the saver and path and never touches this.
    work_.runToEnd(
        [saver = saver_, build = script_(), path, replace] {
            const RemovalScript script = build();
            return Written {saver(script, path, replace), scriptLeftOut(script)};
        },
        [this, path, askToReplace = std::move(askToReplace)](const Written& written) {
            const ShellScriptSave& saved = written.saved;
            switch (saved.outcome) {
            case ShellScriptSave::Outcome::written:
                // Saved, but not everything staged is in it: the user must not run it believing otherwise.
                if (written.leftOut) {
                    tell_(leftOutNotice(*written.leftOut));
                }
                break;
            case ShellScriptSave::Outcome::present:
                // An empty askToReplace or a false answer means nobody was asked, so the user is
                // told.
                if (!askToReplace || !askToReplace()) {
                    tell_(failureNotice(path,
                        QStringLiteral("Something is already there, so nothing was written. Save the script again "
                                       "to replace it.")));
                }
                break;
            // The user must never believe a script exists that does not.
            case ShellScriptSave::Outcome::failed: tell_(failureNotice(path, saved.error)); break;
            }
            emit answered(saved.outcome);
        });
}

} // namespace bytemere
