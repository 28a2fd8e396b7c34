// The recognizers as the interface sees them: the built-in rules, the user's own (recognizers.json),
// the database merged from both and the explanation service over it. Saving the user's recognizers
// publishes them at once, then writes recognizers.json and, once it is written, rebuilds the database
// (which reads the version files of installed software) on an ordered worker; the database arrives for
// the next scan. When the write fails, the recognizers last written are published again and saveFailed
// tells why. Lives on the main thread.
#pragma once

#include "app/model/common/StoreSaves.h"
#include "app/model/common/WorkerPool.h"
#include "core/explain/ExplainService.h"
#include "core/scan/FileSystem.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/UserRecognizerStore.h"
#include "core/taxonomy/UserRecognizersFile.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bytemere {

class ScanSessionModel;

class RecognizersModel final : public QObject {
    Q_OBJECT

public:
    using ExplainServiceFactory
        = std::function<std::shared_ptr<const ExplainService>(const HeuristicsDatabase& database)>;

    // What the model is built over; fixed for its life.
    struct Services {
        UserRecognizerStore store;
        std::vector<HeuristicRule> builtInRules; // "~" expanded, in file order
        std::string home; // the home of "~" in rules
        std::shared_ptr<const FileSystem> fileSystem; // where the rules' version files are read
        ExplainServiceFactory makeExplainService;
    };

    // Starts from the user's recognizers and the database already built from them; `session` takes a
    // rebuilt database for its next scan. Saves run on `saves`, an ordered worker. `session` and `saves`
    // must outlive the model.
    RecognizersModel(Services services, UserRecognizersFile userRecognizers, HeuristicsDatabase database,
        ScanSessionModel& session, WorkerPool& saves, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(RecognizersModel)

    [[nodiscard]] const HeuristicsDatabase& heuristics() const noexcept { return heuristics_; }
    [[nodiscard]] const std::shared_ptr<const ExplainService>& explainService() const noexcept
    {
        return explainService_;
    }
    [[nodiscard]] const UserRecognizersFile& userRecognizers() const noexcept { return userRecognizers_; }
    [[nodiscard]] const std::vector<HeuristicRule>& builtInRules() const noexcept { return *builtInRules_; }
    // Bumped with every new database; part of cache keys built over it.
    [[nodiscard]] std::uint64_t generation() const noexcept { return generation_; }

    // The ids of the built-in rules, then those of the user's rules (an overridden id twice).
    [[nodiscard]] std::vector<std::string> allRuleIDs() const;
    void deleteUserRecognizer(const std::string& ruleID);
    // The recognizer's switch: off puts the id once at the end of `disabled`, on takes it out.
    void setRecognizerDisabled(const std::string& ruleID, bool enabled);
    // Learns whether a change reached the disk, and answers whether it told the user so (false once the
    // sheet that asked has been cancelled or closed).
    using Answer = std::function<bool(bool saved)>;
    // Publishes `file`, then on the worker writes recognizers.json and rebuilds the database from what
    // was written; each such database, with the explanation service over it, is published when it
    // arrives and handed to the session for its next scan. When the write fails (and no newer change is
    // on its way), the recognizers last written are published again, with their database unchanged.
    // `answer`, when given, learns whether `file` reached the disk; a failure it did not tell the user
    // of is told through saveFailed.
    void save(const UserRecognizersFile& file, Answer answer = {});
    // Why the last write failed, in the user's words; set before `answer` hears of the failure.
    [[nodiscard]] const QString& lastSaveFailure() const noexcept { return lastSaveFailure_; }

signals:
    void heuristicsChanged();
    void explainServiceChanged();
    void userRecognizersChanged();
    // recognizers.json could not be written and the recognizers shown are those last written; `reason`
    // says why.
    void saveFailed(const QString& reason);

private:
    void publishDatabase(HeuristicsDatabase database);

    Services services_;
    std::shared_ptr<const std::vector<HeuristicRule>> builtInRules_; // shared with the worker
    ScanSessionModel& session_;
    UserRecognizersFile userRecognizers_;
    HeuristicsDatabase heuristics_;
    std::shared_ptr<const ExplainService> explainService_;
    std::uint64_t generation_ = 0;
    QString lastSaveFailure_;
    StoreSaves<UserRecognizersFile, HeuristicsDatabase> saves_; // last, so no answer arrives while the rest goes
};

} // namespace bytemere
