// The recognizers as the interface sees them: the built-in rules, the user's own (recognizers.json),
// the database merged from both and the explanation service over it. Saving the user's recognizers
// rebuilds the database for the next scan. Lives on the main thread.
#pragma once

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
    // rebuilt database for its next scan and must outlive the model.
    RecognizersModel(Services services, UserRecognizersFile userRecognizers, HeuristicsDatabase database,
        ScanSessionModel& session, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(RecognizersModel)

    [[nodiscard]] const HeuristicsDatabase& heuristics() const noexcept { return heuristics_; }
    [[nodiscard]] const std::shared_ptr<const ExplainService>& explainService() const noexcept
    {
        return explainService_;
    }
    [[nodiscard]] const UserRecognizersFile& userRecognizers() const noexcept { return userRecognizers_; }
    [[nodiscard]] const std::vector<HeuristicRule>& builtInRules() const noexcept { return services_.builtInRules; }
    // Bumped with every new database; part of cache keys built over it.
    [[nodiscard]] std::uint64_t generation() const noexcept { return generation_; }

    // The ids of the built-in rules, then those of the user's rules (an overridden id twice).
    [[nodiscard]] std::vector<std::string> allRuleIDs() const;
    void deleteUserRecognizer(const std::string& ruleID);
    // The recognizer's switch: off puts the id once at the end of `disabled`, on takes it out.
    void setRecognizerDisabled(const std::string& ruleID, bool enabled);
    // Writes recognizers.json; on success rebuilds the database (published now, handed to the session
    // for its next scan) and the explanation service over it. False, changing nothing, when the write
    // fails.
    bool save(const UserRecognizersFile& file);

signals:
    void heuristicsChanged();
    void explainServiceChanged();
    void userRecognizersChanged();

private:
    Services services_;
    ScanSessionModel& session_;
    UserRecognizersFile userRecognizers_;
    HeuristicsDatabase heuristics_;
    std::shared_ptr<const ExplainService> explainService_;
    std::uint64_t generation_ = 0;
};

} // namespace bytemere
