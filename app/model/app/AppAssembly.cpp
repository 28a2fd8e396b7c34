/*
 * Chooses the services of one launch from the environment: a named fixture gives a demonstration
 * over its in-memory file system at its fixed reference time, anything else the real disk at the
 * wall-clock time. make fills the assembly in one pass; the demonstration branch returns early,
 * before the user's recognizers, the built-in rules loaded for the home, the protected folders and
 * the real remover are set up. The explanation factory captures the shared services by value, so
 * the services it makes share them with the assembly.
 */
#include "app/model/app/AppAssembly.h"

#include "core/decisions/RealFileRemover.h"
#include "core/decisions/RecordingFileRemover.h"
#include "core/explain/HeuristicExplainProvider.h"
#include "core/explain/MetadataExplainProvider.h"
#include "core/explain/SystemLanguageModel.h"
#include "core/platform/UserFolders.h"
#include "core/scan/RealFileSystem.h"
#include "core/taxonomy/UserRecognizerStore.h"

#include <QUuid>

#include <chrono>
#include <utility>

namespace bytemere {

namespace {

// Whole seconds since the system clock's epoch, truncated.
std::int64_t wallClockSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

AppAssembly AppAssembly::fromEnvironment(const EnvironmentMap& environment)
{
    AppPaths paths = AppPaths::fromEnvironment(environment);
    if (const std::optional<std::string> name = environmentValue(environment, "BYTEMERE_FIXTURE")) {
        if (std::optional<ScanFixture> fixture = Fixtures::named(*name)) {
            // The file system and reference time are read before the fixture is moved into the
            // demonstration, which empties it.
            std::shared_ptr<const FileSystem> fileSystem = fixture->fileSystem;
            const std::int64_t referenceDateSec = fixture->referenceDateSec;
            Demonstration demonstration {HeuristicsDatabase::builtIn(fixture->homePath), std::move(fixture),
                environmentValue(environment, "BYTEMERE_VIEW"), environmentValue(environment, "BYTEMERE_SCOPE"),
                environmentValue(environment, "BYTEMERE_STAGE")};
            return make(std::move(paths), std::move(fileSystem), referenceDateSec, std::move(demonstration));
        }
    }
    return make(std::move(paths), std::make_shared<RealFileSystem>(), wallClockSeconds(), std::nullopt);
}

AppAssembly AppAssembly::make(AppPaths paths, std::shared_ptr<const FileSystem> fileSystem,
    std::int64_t referenceNowSec, std::optional<Demonstration> demonstration)
{
    // Rules expand "~" against the fixture's home when a fixture is present, otherwise against the
    // user's home.
    const std::string home = demonstration && demonstration->fixture ? demonstration->fixture->homePath : paths.home;
    AppAssembly assembly;
    // The user's Trash and folders are resolved here, once: a link on the way to them is then known, and
    // the policy and removal never read the disk to compare.
    assembly.trash = demonstration ? platform::Trash(home + "/.Trash", platform::currentUserID())
                                   : platform::Trash::resolving(paths.dataHome + "/Trash", platform::currentUserID());
    // paths moves only after the Trash was built from it; later reads go through assembly.paths.
    assembly.paths = std::move(paths);
    assembly.fileSystem = std::move(fileSystem);
    assembly.referenceNowSec = referenceNowSec;
    assembly.ruleHomePath = home;
    const AppPaths& where = assembly.paths;
    // Both are built from the data folders, so a demonstration shares them with a normal launch.
    assembly.explanationCache = std::make_shared<ExplanationCache>(
        where.applicationSupport + "/explanations.json", ExplanationCache::defaultCapacity);
    assembly.bundleResolver = std::make_shared<WorkspaceBundleResolver>(
        WorkspaceBundleResolver::Locations::forDataFolders(where.dataHome, where.dataDirs));
    assembly.modelProvider = std::make_shared<FoundationModelExplainProvider>(std::make_shared<SystemLanguageModel>());

    if (demonstration) {
        // A new UUID per launch keeps two demonstration runs from sharing state files.
        assembly.stateFolder = where.temporaryFolder + "/Bytemere-fixture-"
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
        assembly.remover = std::make_shared<RecordingFileRemover>();
        assembly.userRecognizers = UserRecognizersFile::empty();
        assembly.builtInRules = demonstration->database.rules();
        // Reads the file system set above, which is the fixture's in a demonstration.
        assembly.heuristics = demonstration->database.addingInUseRules(*assembly.fileSystem);
        assembly.presence = presenceIn(assembly.fileSystem);
        assembly.launchFixture = std::move(demonstration->fixture);
        assembly.launchView = std::move(demonstration->launchView);
        assembly.launchScope = std::move(demonstration->launchScope);
        assembly.launchStage = std::move(demonstration->launchStage);
        // The clock is pinned to the reference time only when a fixture is present; a
        // demonstration without one reads the wall clock.
        assembly.clock = assembly.launchFixture
            ? std::function<std::int64_t()>([referenceNowSec] { return referenceNowSec; })
            : std::function<std::int64_t()>(wallClockSeconds);
        return assembly;
    }
    assembly.stateFolder = where.applicationSupport;
    assembly.clock = wallClockSeconds;
    assembly.userRecognizers
        = UserRecognizerStore(assembly.stateFolder + "/recognizers.json").load(assembly.recognizersUnusable);
    assembly.builtInRules = HeuristicsDatabase::loadBuiltInRules(home);
    // User recognizers merge with the built-in rules first, then rules of in-use software are
    // added from the real file system.
    assembly.heuristics = HeuristicsDatabase::merging(assembly.builtInRules, assembly.userRecognizers, home)
                              .addingInUseRules(*assembly.fileSystem);
    // The protected folders and the remover get the same resolved Trash, so staging and removal
    // agree on it.
    assembly.userFolders = ProtectedFolders::forUser(where.givenHome, where.configHome, assembly.trash);
    assembly.remover = std::make_shared<RealFileRemover>(home, assembly.trash, assembly.userFolders);
    assembly.presence = diskPresence;
    return assembly;
}

std::function<std::shared_ptr<const ExplainService>(const HeuristicsDatabase&)>
AppAssembly::explainServiceFactory() const
{
    // Captures copy the shared pointers and the path string, so the factory stays usable after the
    // assembly is gone; each call makes a new service with a heuristic provider over the given
    // database.
    return [fileSystem = fileSystem, bundleResolver = bundleResolver, modelProvider = modelProvider,
               recentlyUsed = paths.dataHome + "/recently-used.xbel",
               cache = explanationCache](const HeuristicsDatabase& database) {
        return std::make_shared<const ExplainService>(
            std::make_shared<HeuristicExplainProvider>(database, fileSystem, bundleResolver), modelProvider,
            std::vector<std::shared_ptr<const ExplainProvider>> {
                std::make_shared<MetadataExplainProvider>(recentlyUsed)},
            cache);
    };
}

} // namespace bytemere
