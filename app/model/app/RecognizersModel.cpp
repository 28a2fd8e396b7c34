#include "app/model/app/RecognizersModel.h"

#include "app/model/common/SetAndNotify.h"
#include "app/model/session/ScanSessionModel.h"

#include <exception>
#include <utility>

namespace bytemere {

RecognizersModel::RecognizersModel(Services services, UserRecognizersFile userRecognizers, HeuristicsDatabase database,
    ScanSessionModel& session, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , session_(session)
    , userRecognizers_(std::move(userRecognizers))
    , heuristics_(std::move(database))
    , explainService_(services_.makeExplainService(heuristics_))
{
}

std::vector<std::string> RecognizersModel::allRuleIDs() const
{
    std::vector<std::string> ids;
    ids.reserve(services_.builtInRules.size() + userRecognizers_.rules.size());
    for (const HeuristicRule& rule : services_.builtInRules) {
        ids.push_back(rule.id);
    }
    for (const HeuristicRule& rule : userRecognizers_.rules) {
        ids.push_back(rule.id);
    }
    return ids;
}

void RecognizersModel::deleteUserRecognizer(const std::string& ruleID)
{
    UserRecognizersFile file = userRecognizers_;
    std::erase_if(file.rules, [&ruleID](const HeuristicRule& rule) { return rule.id == ruleID; });
    (void)save(file);
}

void RecognizersModel::setRecognizerDisabled(const std::string& ruleID, bool enabled)
{
    UserRecognizersFile file = userRecognizers_;
    std::erase(file.disabled, ruleID);
    if (!enabled) {
        file.disabled.push_back(ruleID);
    }
    (void)save(file);
}

bool RecognizersModel::save(const UserRecognizersFile& file)
{
    try {
        services_.store.save(file);
    } catch (const std::exception&) {
        return false;
    }
    userRecognizers_ = file;
    emit userRecognizersChanged();
    heuristics_ = HeuristicsDatabase::merging(services_.builtInRules, userRecognizers_, services_.home)
                      .addingInUseRules(*services_.fileSystem);
    ++generation_;
    emit heuristicsChanged();
    // The tree on screen keeps its classification until the next scan takes the new rules up.
    session_.setPendingHeuristics(heuristics_);
    setAndNotify(
        this, explainService_, services_.makeExplainService(heuristics_), &RecognizersModel::explainServiceChanged);
    return true;
}

} // namespace bytemere
