// The services of one launch, chosen once: a demonstration's in-memory tree with its reference time,
// built-in rules and recording remover, its state files in a temporary folder; or the user's own data
// over the real disk, with the real Trash and remover. AppModel is built over them.
#pragma once

#include "app/model/desktop/AppEnvironment.h"
#include "app/model/desktop/PathPresence.h"
#include "app/model/desktop/WorkspaceBundleResolver.h"
#include "core/decisions/FileRemover.h"
#include "core/decisions/ProtectedFolders.h"
#include "core/explain/ExplainService.h"
#include "core/explain/ExplanationCache.h"
#include "core/explain/FoundationModelExplainProvider.h"
#include "core/platform/Trash.h"
#include "core/scan/FileSystem.h"
#include "core/scan/ScanFixture.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/UserRecognizersFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bytemere {

struct AppAssembly {
    // What a demonstration launch brings instead of the user's own data: the built-in rules alone
    // ("~" expanded to the demonstration's home), the demonstration, and the launch options.
    struct Demonstration {
        HeuristicsDatabase database;
        std::optional<ScanFixture> fixture;
        std::optional<std::string> launchView; // BYTEMERE_VIEW
        std::optional<std::string> launchScope; // BYTEMERE_SCOPE
        std::optional<std::string> launchStage; // BYTEMERE_STAGE, comma-separated paths
    };

    // Reads BYTEMERE_FIXTURE from `environment`: a known demonstration gives a demonstration launch over
    // its in-memory tree and reference time, with BYTEMERE_VIEW, BYTEMERE_SCOPE and BYTEMERE_STAGE;
    // anything else a normal launch over the real disk at the current time, the three options unread.
    [[nodiscard]] static AppAssembly fromEnvironment(const EnvironmentMap& environment);

    // Chooses every service and loads the user's recognizers (never in a demonstration). A demonstration
    // keeps its state files in a new "Bytemere-fixture-<UUID>" folder under `paths.temporaryFolder`
    // (created by the first save), reads every clock as the reference time and only records removals.
    [[nodiscard]] static AppAssembly make(AppPaths paths, std::shared_ptr<const FileSystem> fileSystem,
        std::int64_t referenceNowSec, std::optional<Demonstration> demonstration);

    // Makes the explanation service over a database, with the providers and cache of this launch.
    [[nodiscard]] std::function<std::shared_ptr<const ExplainService>(const HeuristicsDatabase&)>
    explainServiceFactory() const;

    AppPaths paths;
    std::shared_ptr<const FileSystem> fileSystem;
    std::int64_t referenceNowSec = 0;
    std::function<std::int64_t()> clock; // seconds since 1970: the reference time in a demonstration
    std::string stateFolder; // where recognizers.json, reviewed.json and staged.json live
    std::string ruleHomePath; // the home of "~" in rules, review marks and staged items
    std::optional<ScanFixture> launchFixture;
    std::optional<std::string> launchView;
    std::optional<std::string> launchScope;
    std::optional<std::string> launchStage;

    std::vector<HeuristicRule> builtInRules;
    UserRecognizersFile userRecognizers;
    bool recognizersUnusable = false; // recognizers.json was there but could not be used
    HeuristicsDatabase heuristics; // the rules of the first scan, with the rules of installed software

    std::shared_ptr<ExplanationCache> explanationCache;
    std::shared_ptr<WorkspaceBundleResolver> bundleResolver;
    std::shared_ptr<const FoundationModelExplainProvider> modelProvider;

    std::shared_ptr<FileRemover> remover;
    platform::Trash trash {{}, 0}; // the demonstration's own, so that staged items inside it are erased, never moved
    ProtectedFolders userFolders; // further folders the staging policy protects
    PresenceProbe presence;
};

} // namespace bytemere
