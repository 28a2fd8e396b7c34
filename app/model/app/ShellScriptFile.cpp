/*
 * Turns a script's refused items into the text told to the user, and saves the script: an
 * existence check unless replacing, an atomic write through QSaveFile, then the run bit.
 */
#include "app/model/app/ShellScriptFile.h"

#include "app/model/app/StagedEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace bytemere {
namespace {

// The error text when it fails.
std::optional<QString> writeShellScript(const RemovalScript& script, const QString& path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so each early
    // return leaves whatever was there untouched.
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // The path bytes as they are: no conversion may turn one name into another.
    const auto size = static_cast<qint64>(script.text.size());
    if (file.write(script.text.data(), size) != size) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    QFile written(path);
    // Set only after commit, on top of the file's current permissions; an error here is returned
    // as the failure reason.
    if (!written.setPermissions(written.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser)) {
        return written.errorString();
    }
    return std::nullopt;
}

} // namespace

std::optional<ScriptLeftOut> scriptLeftOut(const RemovalScript& script)
{
    if (script.refused.empty()) {
        return std::nullopt;
    }
    QStringList items;
    for (const auto& [path, reason] : script.refused) {
        // Example: refused {"/a/x", "in use"} gives "/a/x\nin use", and items are separated by a
        // blank line.
        items.append(QString::fromUtf8(path) + QStringLiteral("\n") + QString::fromUtf8(reason));
    }
    return ScriptLeftOut {
        QStringLiteral("The script leaves out ") + itemCountText(static_cast<std::int64_t>(script.refused.size())),
        items.join(QStringLiteral("\n\n"))};
}

ShellScriptSave saveShellScript(const RemovalScript& script, const QString& path, bool replace)
{
    if (!replace && QFileInfo::exists(path)) {
        return {ShellScriptSave::Outcome::present, {}};
    }
    if (std::optional<QString> error = writeShellScript(script, path)) {
        return {ShellScriptSave::Outcome::failed, std::move(*error)};
    }
    return {};
}

} // namespace bytemere
