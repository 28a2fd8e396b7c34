/*
 * Keeps the user's recognizers, the heuristics database merged from them with the built-in rules,
 * and the explanation service over that database. Every edit goes through save(), which shows the
 * edited file at once and hands it to saves_. The save function given to saves_ writes the file
 * and merges a new database, which comes back through publishDatabase. A failed write puts back
 * the file saves_ kept, records why and emits saveFailed unless the failure was already answered.
 */
#include "app/model/app/RecognizersModel.h"

#include "app/model/common/SetAndNotify.h"
#include "app/model/session/ScanSessionModel.h"

#include <utility>

namespace bytemere {

// services_ is set up before builtInRules_, so its rule list can be moved out here; builtInRules()
// then reads the shared copy, which the save function also holds.
RecognizersModel::RecognizersModel(Services services, UserRecognizersFile userRecognizers, HeuristicsDatabase database,
    ScanSessionModel& session, WorkerPool& saves, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , builtInRules_(std::make_shared<const std::vector<HeuristicRule>>(std::move(services_.builtInRules)))
    , session_(session)
    , userRecognizers_(std::move(userRecognizers))
    , heuristics_(std::move(database))
    , explainService_(services_.makeExplainService(heuristics_))
    , saves_(saves, this, userRecognizers_,
          [store = services_.store, builtInRules = builtInRules_, home = services_.home,
              fileSystem = services_.fileSystem](const UserRecognizersFile& file) {
              // The function captures copies of the store, the home and the shared pointers rather
              // than this, so it reads no member of the model while it runs.
              store.save(file);
              // The merge comes after the save call returns, so each database follows the file as
              // written.
              return HeuristicsDatabase::merging(*builtInRules, file, home).addingInUseRules(*fileSystem);
          },
          {[this](const UserRecognizersFile&, HeuristicsDatabase database) { publishDatabase(std::move(database)); },
              [this](const UserRecognizersFile& kept, const QString& reason, bool answered) {
                  // The reason is recorded before either signal, so lastSaveFailure() already
                  // holds it in their handlers.
                  lastSaveFailure_ = reason;
                  userRecognizers_ = kept;
                  emit userRecognizersChanged();
                  if (!answered) {
                      emit saveFailed(reason);
                  }
              }})
{
}

// Example: built-in rules a, b and user rules b, c give a, b, b, c.
std::vector<std::string> RecognizersModel::allRuleIDs() const
{
    std::vector<std::string> ids;
    ids.reserve(builtInRules_->size() + userRecognizers_.rules.size());
    for (const HeuristicRule& rule : *builtInRules_) {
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
    save(file);
}

// std::erase first takes out every copy of the id, so switching off twice leaves one entry; with
// disabled x, y, switching x off gives y, x.
void RecognizersModel::setRecognizerDisabled(const std::string& ruleID, bool enabled)
{
    UserRecognizersFile file = userRecognizers_;
    std::erase(file.disabled, ruleID);
    if (!enabled) {
        file.disabled.push_back(ruleID);
    }
    save(file);
}

// Without an answer, a failure reaches the user only through the failure handler set up in the
// constructor. With an answer, saveFailed is emitted here only when the write failed and the
// answer returns false.
void RecognizersModel::save(const UserRecognizersFile& file, Answer answer)
{
    userRecognizers_ = file;
    emit userRecognizersChanged();
    if (!answer) {
        saves_.save(file);
        return;
    }
    saves_.save(file, [this, answer = std::move(answer)](bool saved) {
        if (!answer(saved) && !saved) {
            emit saveFailed(lastSaveFailure_);
        }
    });
}

void RecognizersModel::publishDatabase(HeuristicsDatabase database)
{
    heuristics_ = std::move(database);
    // The generation is bumped before heuristicsChanged, so handlers that key caches on
    // generation() already see the new value.
    ++generation_;
    emit heuristicsChanged();
    // The tree on screen keeps its classification until the next scan takes the new rules up.
    session_.setPendingHeuristics(heuristics_);
    setAndNotify(
        this, explainService_, services_.makeExplainService(heuristics_), &RecognizersModel::explainServiceChanged);
}

} // namespace bytemere
