/*
 * Builds the confirmation for removing staged entries and the progress shown while the removal
 * runs. makePendingRemoval collects the paths in entry order and names a single entry or counts
 * several, adding the total size. It picks the message by method, and for the Trash adds warnings
 * about entries already in a Trash and about risky entries. The progress helpers read only done
 * and total.
 */
#include "app/model/app/RemovalRequest.h"

#include "app/model/common/SizeText.h"

#include <algorithm>

namespace bytemere {

namespace {

// Returns the last path component: "/h/Library/Caches" gives "Caches"; a path without a slash, or
// "/" alone, is returned whole.
QString itemName(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || (slash == 0 && path.size() == 1)) {
        return QString::fromStdString(path);
    }
    return QString::fromStdString(path.substr(slash + 1));
}

} // namespace

StagingModel::PendingRemoval makePendingRemoval(const std::vector<StagedEntry>& entries, RemovalMethod method)
{
    StagingModel::PendingRemoval pending;
    pending.method = method;
    pending.paths.reserve(entries.size());
    for (const StagedEntry& entry : entries) {
        pending.paths.push_back(entry.path);
    }
    const QString size = sizeText(totalBytes(entries));
    const QString subject = entries.size() == 1
        ? QStringLiteral("\u201C") + itemName(entries.front().path) + QStringLiteral("\u201D")
        : QString::number(entries.size()) + QStringLiteral(" items");

    // Permanent deletion returns here, so the already-in-Trash and risk sentences are added only
    // to the Trash message.
    if (method == RemovalMethod::deletePermanently) {
        pending.title
            = QStringLiteral("Delete ") + subject + QStringLiteral(" (") + size + QStringLiteral(") permanently?");
        pending.message = QStringLiteral("This can\u2019t be undone. Nothing goes to the Trash.");
        return pending;
    }
    pending.title = QStringLiteral("Move ") + subject + QStringLiteral(" (") + size + QStringLiteral(") to the Trash?");
    pending.message = QStringLiteral("You can put items back from the Trash until you empty it.");
    const auto inTrash = std::ranges::count(entries, StagedRisk::inTrash, &StagedEntry::risk);
    if (inTrash > 0) {
        pending.message += QStringLiteral(" ") + itemCountText(inTrash)
            + QStringLiteral(" already in the Trash will be deleted permanently.");
    }
    const auto hasRisk = [&](StagedRisk risk) { return std::ranges::count(entries, risk, &StagedEntry::risk) > 0; };
    // At most one risk sentence is added: entries that look like the user's own win over
    // unrecognized ones.
    if (hasRisk(StagedRisk::yours)) {
        pending.message += QStringLiteral(" Some of these look like your own files.");
    } else if (hasRisk(StagedRisk::unrecognized)) {
        pending.message += QStringLiteral(" Bytemere doesn\u2019t recognize some of these.");
    }
    return pending;
}

QString removalProgressText(const StagingModel::Progress& progress)
{
    // done counts finished items, so done + 1 is the one in progress. With total 3, done 2 gives
    // "3 of 3", and done 3 stays at "3 of 3".
    const std::int64_t current = std::min(progress.done + 1, progress.total);
    return QStringLiteral("Removing %1 of %2\u2026").arg(current).arg(progress.total);
}

double removalProgressFraction(const StagingModel::Progress& progress) noexcept
{
    // A total of zero or less returns 0 before the division; otherwise, for example, done 1 of
    // total 4 gives 0.25.
    if (progress.total <= 0) {
        return 0;
    }
    return std::clamp(static_cast<double>(progress.done) / static_cast<double>(progress.total), 0.0, 1.0);
}

} // namespace bytemere
