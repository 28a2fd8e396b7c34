// Writes the staged items' shell script to a file the user chose.
#pragma once

#include "core/decisions/StagingExport.h"

#include <QString>

#include <optional>

namespace bytemere {

// What saving the script to a path came to.
struct ShellScriptSave {
    enum class Outcome {
        written,
        present, // something is at the path, and replacing it was not asked for: nothing written
        failed,
    };
    Outcome outcome = Outcome::written;
    QString error; // when failed

    bool operator==(const ShellScriptSave&) const = default;
};

// What the user is told once a script is written that leaves items out: a title naming how many
// ("The script leaves out 2 items") and, per item in the script's order, its path on one line and why
// on the next. Nothing when the script holds every item.
struct ScriptLeftOut {
    QString title;
    QString detail;

    bool operator==(const ScriptLeftOut&) const = default;
};
[[nodiscard]] std::optional<ScriptLeftOut> scriptLeftOut(const RemovalScript& script);

// Writes `script` to `path` atomically (a partly written script never replaces a file) with the owner's
// run bit, unless something is there and `replace` is false. It reads and writes the disk, so the
// interface thread leaves it to a worker.
[[nodiscard]] ShellScriptSave saveShellScript(const RemovalScript& script, const QString& path, bool replace);

} // namespace bytemere
