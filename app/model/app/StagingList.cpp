/*
 * Keeps the user's staging list in memory, saves it on a worker through StoreSaves, and turns
 * refusals and failed saves into notices. Every change goes through commit, which queues the save
 * and then publishes the new list. publish replaces file_, rebuilds index_ and emits fileChanged,
 * but only when the file differs. When a save fails, the failure handler publishes the last
 * written list again, so the screen never shows more than staged.json holds. stage checks each
 * candidate against index_ and StagingPolicy and refuses a whole batch that the store would not
 * write; unstage, withdrawRefused and saveWithout match items in their stored form, with the home
 * folder abbreviated.
 */
#include "app/model/app/StagingList.h"

#include "app/model/common/SetAndNotify.h"
#include "core/decisions/HomePath.h"
#include "core/decisions/StagingPolicy.h"
#include "core/platform/FileAccess.h"
#include "core/platform/PlatformTexts.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace bytemere {
namespace {

// Curly quotation marks around a name, as every staging message writes it.
QString quotedName(const QString& name)
{
    return QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
}

// The list stores paths with the home folder abbreviated, so removals must match in that form. The
// set also drops duplicate paths.
std::set<std::string, std::less<>> storedForms(const std::vector<std::string>& paths, std::string_view home)
{
    std::set<std::string, std::less<>> stored;
    for (const std::string& path : paths) {
        stored.insert(abbreviateHome(path, home));
    }
    return stored;
}

} // namespace

StagingList::Notice StagingList::vanishedNotice(const std::vector<std::string>& paths)
{
    namespace texts = platform::texts;
    if (paths.size() == 1) {
        const std::string& path = paths.front();
        // The name is the text after the last slash, or the whole path when there is none: rfind
        // gives npos, and npos + 1 wraps to 0.
        return {QUuid::createUuid(),
            quotedName(QString::fromStdString(path.substr(path.rfind('/') + 1)))
                + QString::fromUtf8(texts::vanishedOneTitle),
            QString::fromUtf8(texts::vanishedOneMessage)};
    }
    return {QUuid::createUuid(), QString::number(paths.size()) + QString::fromUtf8(texts::vanishedManyTitle),
        QString::fromUtf8(texts::vanishedManyMessage)};
}

QString StagingList::refusalTitle(std::size_t count, const QString& firstName)
{
    // A single item is named; several items are only counted.
    return count == 1 ? QStringLiteral("Can\u2019t stage ") + quotedName(firstName)
                      : QString::number(count) + QStringLiteral(" items can\u2019t be staged");
}

StagingList::Notice StagingList::refusalNotice(const std::vector<std::pair<QString, std::string>>& refused)
{
    // front() needs a non-empty list: stage checks refused.empty() before calling, and
    // withdrawRefused returns early when it collected nothing.
    Notice notice {QUuid::createUuid(), refusalTitle(refused.size(), refused.front().first), {}};
    const QString firstMessage = QString::fromUtf8(refused.front().second);
    if (refused.size() == 1) {
        notice.message = firstMessage;
    } else {
        // Only the first reason is shown in full; one sentence stands for the rest.
        notice.message = quotedName(refused.front().first) + QStringLiteral(": ") + firstMessage
            + QStringLiteral(" The others were refused for similar reasons.");
    }
    return notice;
}

StagingList::StagingList(StagingStore store, std::string home, ProtectedFolders userFolders,
    std::function<std::int64_t()> clock, WorkerPool& saves, QObject* parent)
    : QObject(parent)
    , home_(std::move(home))
    , userFolders_(std::move(userFolders))
    , clock_(std::move(clock))
    , store_(std::make_shared<StagingStore>(std::move(store)))
    , file_(store_->load())
    , storeFoundUnusableFile_(store_->foundUnusableFile())
    , index_(file_.items, home_)
    , saves_(saves, this, file_,
          [store = store_](const StagingFile& file) {
              // Runs on the worker through the shared store; the monostate returned carries no
              // result.
              store->save(file);
              return std::monostate {};
          },
          {{}, [this](const StagingFile& kept, const QString& reason, bool) {
               // The list on screen must not hold what staged.json does not.
               publish(kept);
               setNotice(Notice {QUuid::createUuid(), QStringLiteral("Couldn\u2019t save the staged items"),
                   QStringLiteral("The list is back as it was last saved. ") + reason});
           }})
{
}

void StagingList::setNotice(const std::optional<Notice>& notice)
{
    setAndNotify(this, notice_, notice, &StagingList::noticeChanged);
}

std::vector<std::string> StagingList::stage(const std::vector<Candidate>& candidates)
{
    std::vector<StagedItem> accepted;
    std::vector<std::string> acceptedPaths;
    std::unordered_set<std::string_view> seen;
    accepted.reserve(candidates.size());
    acceptedPaths.reserve(candidates.size());
    seen.reserve(candidates.size());
    std::vector<std::pair<const Candidate*, std::string>> refused;
    const Candidate* first = nullptr; // the first not staged yet
    const std::int64_t now = clock_();
    for (const Candidate& candidate : candidates) {
        // Candidates that are already staged, or inside a staged folder, are skipped silently:
        // they are neither accepted nor refused.
        if (index_.state(candidate.path) != StagedState::notStaged) {
            continue;
        }
        if (first == nullptr) {
            first = &candidate;
        }
        StagingVerdict verdict
            = StagingPolicy::verdict(candidate.path, home_, candidate.safety, candidate.isDataless, userFolders_);
        if (verdict.isAllowed()) {
            accepted.push_back(StagedItem {abbreviateHome(candidate.path, home_), now, candidate.bytes,
                candidate.isDirectory, candidate.ruleID, candidate.safety});
            // index_ is not updated during the loop, so duplicate candidates are each added to
            // accepted, but their path is answered only once.
            if (seen.insert(candidate.path).second) {
                acceptedPaths.push_back(candidate.path);
            }
        } else {
            refused.emplace_back(&candidate, std::move(*verdict.refusal));
        }
    }
    if (!accepted.empty()) {
        StagingFile staged = file_.adding(accepted);
        // A list the store would refuse to write is never shown: its write would fail and take back with
        // it every change still waiting for its turn. So the staging is refused whole, before it is made.
        if (const std::optional<std::string> reason = store_->refusal(staged)) {
            // first is always set here, because accepted can be non-empty only after some
            // candidate passed the state check. The title counts the accepted and refused
            // candidates together, since nothing at all is staged.
            setNotice(Notice {QUuid::createUuid(), refusalTitle(acceptedPaths.size() + refused.size(), first->name),
                QString::fromStdString(*reason) + QStringLiteral(". Nothing was staged; the list stays as it was.")});
            return {};
        }
        commit(staged);
    }
    // Should the save fail, its notice arrives later and replaces this one: it matters more than the
    // refusals, which the list shows.
    if (refused.empty()) {
        return acceptedPaths;
    }
    std::vector<std::pair<QString, std::string>> named;
    named.reserve(refused.size());
    for (auto& [candidate, message] : refused) {
        named.emplace_back(candidate->name, std::move(message));
    }
    setNotice(refusalNotice(named));
    return acceptedPaths;
}

void StagingList::unstage(const std::vector<std::string>& paths)
{
    // Paths are compared in stored form, so absolute paths under home match their "~" entries.
    commit(file_.removing(storedForms(paths, home_)));
}

void StagingList::withdrawRefused(const std::vector<std::pair<std::string, std::string>>& refusals)
{
    std::vector<std::string> paths;
    std::vector<std::pair<QString, std::string>> named;
    for (const auto& [path, message] : refusals) {
        // Only items still staged themselves are taken off. One that is gone, or only covered by a
        // staged folder, is skipped and left out of the notice.
        if (index_.state(path) != StagedState::staged) {
            continue;
        }
        paths.push_back(path);
        named.emplace_back(QString::fromStdString(std::string(platform::lastComponent(path))), message);
    }
    if (paths.empty()) {
        return;
    }
    commit(file_.removing(storedForms(paths, home_)));
    setNotice(refusalNotice(named));
}

void StagingList::commit(const StagingFile& file)
{
    // The save is queued even when publish finds the file unchanged and does nothing.
    saves_.save(file);
    publish(file);
}

void StagingList::publish(const StagingFile& file)
{
    // An equal file changes nothing and emits nothing, so putting back a list that is already
    // shown stays silent.
    if (file_ != file) {
        file_ = file;
        index_ = StagingIndex(file_.items, home_);
        emit fileChanged();
    }
}

void StagingList::saveWithout(const std::vector<std::string>& paths)
{
    // Only the save sees the removal: file_ and index_ stay as they are and no signal is emitted.
    saves_.save(file_.removing(storedForms(paths, home_)));
}

std::vector<std::string> StagingList::paths() const
{
    std::vector<std::string> paths;
    paths.reserve(file_.items.size());
    for (const StagedItem& item : file_.items) {
        // Stored paths carry the home folder as "~", and they are expanded back to absolute paths
        // here.
        paths.push_back(expandHome(item.path, home_));
    }
    return paths;
}

std::vector<std::string> StagingList::stillStaged(const std::vector<std::string>& paths) const
{
    std::vector<std::string> staged;
    for (const std::string& path : paths) {
        // Uses item rather than coveringItem, so a path that is only inside a staged folder does
        // not count.
        if (index_.item(path) != nullptr) {
            staged.push_back(path);
        }
    }
    return staged;
}

std::vector<std::string> StagingList::stagedOwners(const std::vector<std::string>& paths) const
{
    std::vector<std::string> owners;
    std::unordered_set<std::string> seen;
    for (const std::string& path : paths) {
        // coveringItem finds the item itself or a staged ancestor. Paths that nothing covers are
        // dropped.
        if (const StagedItem* item = index_.coveringItem(path)) {
            std::string owner = expandHome(item->path, home_);
            // Two children of one staged folder give that folder only once.
            if (seen.insert(owner).second) {
                owners.push_back(std::move(owner));
            }
        }
    }
    return owners;
}

std::vector<std::string> StagingList::sortedStagedPaths() const
{
    std::vector<std::string> sorted = paths();
    // std::string compares by bytes, which gives the byte order.
    std::ranges::sort(sorted);
    return sorted;
}

} // namespace bytemere
