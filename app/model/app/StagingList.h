// The staging list the user keeps: staged.json loaded through its store and saved on an ordered worker
// (a failed write puts back the list last written, with a notice), the index over it, staging through
// the policy with the refusals told as one notice, and the notice the staging screens show (refusals, a
// failed save, items found gone). It knows nothing of removal runs: the staging model refuses changes
// while one is under way. Lives on the main thread.
#pragma once

#include "app/model/common/StoreSaves.h"
#include "app/model/common/WorkerPool.h"
#include "core/decisions/ProtectedFolders.h"
#include "core/decisions/StagingFile.h"
#include "core/decisions/StagingIndex.h"
#include "core/decisions/StagingStore.h"
#include "core/taxonomy/SafetyClass.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bytemere {

class StagingList final : public QObject {
    Q_OBJECT

public:
    // An item offered for staging. `name` is only shown in messages; `isDataless` marks a cloud
    // placeholder, which the policy refuses.
    struct Candidate {
        std::string path; // absolute
        QString name;
        std::int64_t bytes = 0;
        bool isDirectory = false;
        std::optional<std::string> ruleID;
        SafetyClass safety = SafetyClass::unknown;
        bool isDataless = false;

        bool operator==(const Candidate&) const = default;
    };

    // What the user should read: why items were refused, that items were found gone, or that the list (or
    // another of the user's stores: review marks, recognizers) could not be saved.
    struct Notice {
        QUuid id;
        QString title;
        QString message;

        bool operator==(const Notice&) const = default;
    };

    // The notice of staged items something else deleted or moved: gone, not failed, told once for all.
    [[nodiscard]] static Notice vanishedNotice(const std::vector<std::string>& paths);

    // Loads staged.json through `store`. Items are stored with `home` as "~" and stamped with `clock`
    // (seconds since 1970); `userFolders` are the further folders the policy protects. The list is saved
    // on `saves`, an ordered worker, which must outlive the list.
    StagingList(StagingStore store, std::string home, ProtectedFolders userFolders,
        std::function<std::int64_t()> clock, WorkerPool& saves, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(StagingList)

    [[nodiscard]] const StagingFile& file() const noexcept { return file_; }
    [[nodiscard]] const StagingIndex& index() const noexcept { return index_; }
    [[nodiscard]] const std::optional<Notice>& notice() const noexcept { return notice_; }
    [[nodiscard]] const std::string& home() const noexcept { return home_; }
    [[nodiscard]] const ProtectedFolders& userFolders() const noexcept { return userFolders_; }
    // Whether staged.json was there but unusable when the list loaded it (the first save sets it aside).
    [[nodiscard]] bool storeFoundUnusableFile() const noexcept { return storeFoundUnusableFile_; }

    void setNotice(const std::optional<Notice>& notice);

    // Stages every candidate the policy allows, skipping those already staged or inside a staged folder;
    // refusals become one notice. Answers the absolute paths it staged, each once. When the list with them
    // would be more than staged.json can hold (StagingStore::refusal), stages none of them, changes
    // nothing, and one notice says why.
    std::vector<std::string> stage(const std::vector<Candidate>& candidates);
    // Takes the items at these absolute paths off the list.
    void unstage(const std::vector<std::string>& paths);
    // Takes off the list those of the staged items (absolute path, refusal message) that are still staged
    // themselves, with one notice of the refusals as stage() gives: for items the policy refused once the
    // disk said what they are (a protected folder reached by another path).
    void withdrawRefused(const std::vector<std::pair<std::string, std::string>>& refusals);
    // Publishes `file` with its index and saves it on the worker. When the write fails (and no newer
    // change is on its way), the list last written is published again and a notice says so.
    void commit(const StagingFile& file);
    // Saves the list without the items at these absolute paths, leaving the list in memory and its
    // watchers alone: for a removal run cut short as the program goes away.
    void saveWithout(const std::vector<std::string>& paths);

    // Every staged path, absolute, in the list's order.
    [[nodiscard]] std::vector<std::string> paths() const;
    // Those of the absolute paths that are staged themselves, in their order.
    [[nodiscard]] std::vector<std::string> stillStaged(const std::vector<std::string>& paths) const;
    // For each absolute path, the absolute path of the staged item that holds it (the item at the path or
    // the staged folder above it), each once, in the order of the input.
    [[nodiscard]] std::vector<std::string> stagedOwners(const std::vector<std::string>& paths) const;
    // Every staged path, absolute, in ascending byte order.
    [[nodiscard]] std::vector<std::string> sortedStagedPaths() const;

signals:
    void fileChanged();
    void noticeChanged();

private:
    void publish(const StagingFile& file);
    // One notice for refused items (name, message), in their order; `refused` is not empty.
    [[nodiscard]] static Notice refusalNotice(const std::vector<std::pair<QString, std::string>>& refused);
    // The title of a refusal of `count` items (at least one), the first of them named `firstName`.
    [[nodiscard]] static QString refusalTitle(std::size_t count, const QString& firstName);

    const std::string home_;
    const ProtectedFolders userFolders_;
    const std::function<std::int64_t()> clock_;
    // One store for every save, so that an unusable file found at launch is set aside by the first save
    // only. Written only on the worker once loaded; asked here only what it would refuse.
    std::shared_ptr<StagingStore> store_;
    StagingFile file_;
    bool storeFoundUnusableFile_ = false;
    StagingIndex index_;
    std::optional<Notice> notice_;
    StoreSaves<StagingFile> saves_; // last, so no answer arrives while the rest goes
};

} // namespace bytemere
