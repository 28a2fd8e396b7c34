/*
 * Tests HeuristicExplainProvider over a fixed six-rule database, a shared in-memory disk and a
 * swappable bundle resolver. The helpers build rules, the virtual file system and requests whose
 * tilde path is derived from the absolute one. Each test then asks the provider for the quick rule
 * answer, the evidence answer or the bare facts. The cases check three things. A path matched by
 * the requested rule itself scores 0.9. A path that only sits inside the rule scores 0.7 with an
 * "Inside" line. Identities read from disk or from resolved bundles raise the confidence and
 * switch the source to evidence.
 */
#include "core/explain/HeuristicExplainProvider.h"
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/NoBundleResolver.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Builds a rule whose explanation is derived from the title, so "Caches" yields "Why Caches
// exists.". Every rule gets the same category and safety, so tests expect regenerable whenever no
// identity suggests another safety.
HeuristicRule rule(std::string id, std::string title, MatchSpec match)
{
    auto made = HeuristicRule {};
    made.id = std::move(id);
    made.title = std::move(title);
    made.explanation = "Why " + made.title + " exists.";
    made.origin = "Rule origin";
    made.category = FileCategory::appCaches;
    made.safety = SafetyClass::regenerable;
    made.match = std::move(match);
    return made;
}

// Wraps a list of path prefixes as the only criterion of a match specification.
MatchSpec prefixes(std::vector<std::string> list)
{
    auto match = MatchSpec {};
    match.pathPrefixes = std::move(list);
    return match;
}

// Reports com.gone.App as not installed and every other identifier as the installed Editor 4.2, so
// one resolver covers both the installed-owner and leftover cases.
class AlwaysInstalled final : public BundleResolving {
public:
    BundleResolution resolve(std::string_view identifier) const override
    {
        if (identifier == "com.gone.App") {
            return BundleResolution::notInstalled();
        }
        return BundleResolution::installed(ResolvedBundle {"Editor", "/opt/editor", "4.2", false});
    }
};

// Covers each match style the tests use. caches and states match plain prefixes. containers
// matches a prefix whose children stand for the rule and carry a plist identity. node matches a
// directory name that needs a confirm file. logs matches a glob. docs matches a prefix, has a
// title-and-subtitle identity and no origin.
HeuristicsDatabase database()
{
    auto caches = rule("caches", "Caches", prefixes({"/home/u/.cache"}));

    auto containers = rule("containers", "App Containers", prefixes({"/home/u/Containers"}));
    containers.representsChildren = true;
    // The plist source reads the Name key from Info.plist inside the matched child, which gives
    // "Tool From Plist" for the Tool Folder entry on disk.
    containers.identify = IdentitySpec {true, {}, std::vector<IdentitySpec::PlistSource> {{"Info.plist", "Name"}}, {}};

    auto states = rule("states", "Saved States", prefixes({"/home/u/States"}));

    auto modules = rule("node", "Node Modules", MatchSpec {});
    modules.match.directoryNames = std::vector<std::string> {"node_modules"};
    // The confirm path is taken relative to the matched folder. /home/u/web/node_modules finds
    // /home/u/web/package.json, while /home/u/lonely has no package.json.
    modules.match.confirmFiles = std::vector<std::string> {"../package.json"};

    auto logs = rule("logs", "Log Files", MatchSpec {});
    logs.match.globs = std::vector<std::string> {"*/logs/*.log"};

    auto documents = rule("docs", "Documents Folder", prefixes({"/home/u/Documents"}));
    // The second plist key supplies a subtitle. The Documents plist leaves it empty, and the tests
    // expect that to yield the bare title.
    documents.identify
        = IdentitySpec {{}, {}, std::vector<IdentitySpec::PlistSource> {{"Info.plist", "Name", "Version"}}, {}};
    // With no rule origin, an identity that has none leaves the answer's origin empty.
    documents.origin.reset();

    return HeuristicsDatabase({caches, containers, states, modules, logs, documents});
}

const InMemoryFileSystem& disk()
{
    // Built once and kept for the whole test binary. Every provider borrows this same instance
    // rather than owning it.
    static const InMemoryFileSystem fs
        = VirtualFSBuilder("/", 1)
              .directory("/home/u/.cache/thumbnails")
              .textFile("/home/u/Containers/Tool Folder/Info.plist",
                  "<plist><dict><key>Name</key><string>Tool From Plist</string></dict></plist>")
              .directory("/home/u/Containers/com.example.Editor")
              .directory("/home/u/Containers/com.gone.App")
              .textFile("/home/u/Documents/Info.plist",
                  "<plist><dict><key>Name</key><string>Docs</string><key>Version</key><string></string></dict></plist>")
              .textFile("/home/u/web/package.json", "{}")
              .directory("/home/u/web/node_modules")
              .directory("/home/u/lonely/node_modules")
              .build();
    return fs;
}

// withDisk = false leaves the file system null. The tests use this to show that confirm files then
// count as present and no owner is looked up. A null resolver argument falls back to
// NoBundleResolver.
HeuristicExplainProvider provider(bool withDisk = true, std::shared_ptr<const BundleResolving> bundles = nullptr)
{
    std::shared_ptr<const FileSystem> fs;
    if (withDisk) {
        // The deleter does nothing because the pointer only borrows the static file system, which
        // outlives every provider.
        fs = std::shared_ptr<const FileSystem>(&disk(), [](const FileSystem*) {});
    }
    return HeuristicExplainProvider(database(), fs, bundles ? bundles : std::make_shared<NoBundleResolver>());
}

ExplainRequest providerRequest(std::string path, std::optional<std::string> ruleID, bool isDirectory = true)
{
    auto made = ExplainRequest {};
    // Drops as many leading characters as "/home/u" has and prefixes a tilde, so /home/u/.cache
    // becomes ~/.cache.
    made.path = "~" + path.substr(std::string("/home/u").size());
    made.absolutePath = std::move(path);
    made.isDirectory = isDirectory;
    made.ruleID = std::move(ruleID);
    made.isMeasured = true;
    return made;
}

// Every rule-based fact has this shape: source "rule" and kind classification.
Evidence ruleLine(std::string label, std::string value, std::string detail)
{
    return Evidence {"rule", EvidenceKind::classification, std::move(label), std::move(value), std::move(detail)};
}

// Detail text expected on every "Inside" line, that is, for paths that only inherit a rule.
const std::string insideDetail
    = "This item didn't match a recognizer itself \u2014 it inherits its category from an enclosing folder that did.";

// Neither an absent rule ID nor an unknown one yields an explanation of either kind or any facts.
// The provider still reports itself available.
TEST(HeuristicExplainProvider, WithoutAKnownRuleThereIsNothing)
{
    const auto recognizer = provider();
    for (const auto& ruleID : {std::optional<std::string>(), std::optional<std::string>("no.such.rule")}) {
        const auto asked = providerRequest("/home/u/.cache", ruleID);
        EXPECT_FALSE(recognizer.ruleExplanation(asked));
        EXPECT_FALSE(recognizer.evidenceExplanation(asked));
        EXPECT_FALSE(recognizer.explain(asked));
        EXPECT_TRUE(recognizer.facts(asked).empty());
    }
    EXPECT_TRUE(recognizer.isAvailable());
}

// The quick answer copies the rule's title, explanation, origin and safety at confidence 1.0 with
// no evidence. It does so even for a path two levels below the prefix.
TEST(HeuristicExplainProvider, TheQuickAnswerIsTheRuleItself)
{
    const auto answer = provider().ruleExplanation(providerRequest("/home/u/.cache/thumbnails/deep", "caches"));
    EXPECT_EQ(answer,
        (Explanation {"Caches", "Why Caches exists.", "Rule origin", SafetyClass::regenerable, 1.0,
            ExplanationSource::heuristic, {}}));
}

TEST(HeuristicExplainProvider, TellsMatchedPathsFromInheritedOnes)
{
    struct Case {
        std::string path;
        std::string ruleID;
        bool isDirectory;
        std::string whatItIs;
        double confidence;
        std::vector<Evidence> evidence;
    };
    // Expected line for a direct match, quoting the title in curly quotes and the rule ID in
    // brackets.
    const auto matchedLine = [](std::string label, std::string value, std::string title, std::string id) {
        return ruleLine(
            std::move(label), std::move(value), "Matched the \u2018" + title + "\u2019 recognizer (" + id + ").");
    };
    // A direct match yields the rule title at 0.9 with the matching criterion. An inherited one
    // yields "Part of" plus the title at 0.7 with the single "Inside" line.
    const Case cases[] {
        {"/home/u/.cache", "caches", true, "Caches", 0.9,
            {matchedLine("Path is under", "/home/u/.cache", "Caches", "caches")}},
        {"/home/u/.cache/thumbnails/x.png", "caches", false, "Part of Caches", 0.7,
            {ruleLine("Inside", "Caches", insideDetail)}},
        // A child of a container the rule stands for counts as matched; without representsChildren it is inherited.
        {"/home/u/Containers/org.example.Other", "containers", true, "App Containers", 0.9,
            {matchedLine("Path is under", "/home/u/Containers", "App Containers", "containers")}},
        {"/home/u/States/org.example.Other", "states", true, "Part of Saved States", 0.7,
            {ruleLine("Inside", "Saved States", insideDetail)}},
        // Name, extension and glob matches count wherever the path lies.
        {"/home/u/web/node_modules", "node", true, "Node Modules", 0.9,
            {matchedLine("Directory named", "node_modules", "Node Modules", "node"),
                ruleLine("Confirmed by", "../package.json",
                    "The recognizer only matches when this file is present, so a folder that merely looks the part "
                    "doesn't count.")}},
        {"/srv/app/logs/today.log", "logs", false, "Log Files", 0.9,
            {matchedLine("Glob", "*/logs/*.log", "Log Files", "logs")}},
        // The confirm file is missing, so the path does not match the rule itself.
        {"/home/u/lonely/node_modules", "node", true, "Part of Node Modules", 0.7,
            {ruleLine("Inside", "Node Modules", insideDetail)}},
        // A match from the table of known extensions carries no rule.
        {"/home/u/.cache/thumbnails/archive.zip", "caches", false, "Part of Caches", 0.7,
            {ruleLine("Inside", "Caches", insideDetail)}},
        // The path matches another rule than the request's.
        {"/home/u/.cache", "logs", true, "Part of Log Files", 0.7, {ruleLine("Inside", "Log Files", insideDetail)}},
    };
    const auto recognizer = provider();
    for (const auto& c : cases) {
        const auto answer = recognizer.evidenceExplanation(providerRequest(c.path, c.ruleID, c.isDirectory));
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->whatItIs, c.whatItIs) << c.path;
        EXPECT_EQ(answer->confidence, c.confidence) << c.path;
        EXPECT_EQ(answer->source, ExplanationSource::heuristic) << c.path;
        EXPECT_EQ(answer->evidence, c.evidence) << c.path;
        EXPECT_EQ(answer->suggestedSafety, SafetyClass::regenerable);
        // facts() must return the same evidence list that the evidence answer carries.
        EXPECT_EQ(recognizer.facts(providerRequest(c.path, c.ruleID, c.isDirectory)), c.evidence);
    }
}

// Without a file system, the lonely folder matches with both its match line and its confirm line.
// The Editor container stays a heuristic 0.9 answer with one line, even though this resolver would
// answer.
TEST(HeuristicExplainProvider, WithoutAFileSystemConfirmFilesCountAsPresentAndNoOwnerIsSought)
{
    const auto recognizer = provider(false, std::make_shared<AlwaysInstalled>());
    const auto lonely = recognizer.evidenceExplanation(providerRequest("/home/u/lonely/node_modules", "node"));
    EXPECT_EQ(lonely->whatItIs, "Node Modules");
    EXPECT_EQ(lonely->evidence.size(), 2U);

    const auto container
        = recognizer.evidenceExplanation(providerRequest("/home/u/Containers/com.example.Editor", "containers"));
    EXPECT_EQ(container->source, ExplanationSource::heuristic);
    EXPECT_EQ(container->confidence, 0.9);
    EXPECT_EQ(container->evidence.size(), 1U);
}

// The container children are identified in three ways. An installed bundle ID gives name plus
// version at 0.97, with bundle and app lines after the path line. An uninstalled one gives a
// leftover title with usuallySafe at 0.8. A plist name gives 0.95.
TEST(HeuristicExplainProvider, NamesTheOwnerFoundOnDisk)
{
    const auto recognizer = provider(true, std::make_shared<AlwaysInstalled>());

    const auto installed
        = recognizer.evidenceExplanation(providerRequest("/home/u/Containers/com.example.Editor", "containers"));
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->whatItIs, "Editor 4.2");
    EXPECT_EQ(installed->origin, "Editor");
    EXPECT_EQ(installed->suggestedSafety, SafetyClass::regenerable); // the identity suggests none
    EXPECT_EQ(installed->confidence, 0.97);
    EXPECT_EQ(installed->source, ExplanationSource::evidence);
    ASSERT_EQ(installed->evidence.size(), 3U);
    EXPECT_EQ(installed->evidence[0].label, "Path is under");
    EXPECT_EQ(installed->evidence[1].label, "Bundle ID");
    EXPECT_EQ(installed->evidence[2].label, "App");

    const auto leftover
        = recognizer.evidenceExplanation(providerRequest("/home/u/Containers/com.gone.App", "containers"));
    EXPECT_EQ(leftover->whatItIs, "Leftover data from com.gone.App");
    EXPECT_EQ(leftover->suggestedSafety, SafetyClass::usuallySafe);
    EXPECT_EQ(leftover->confidence, 0.8); // used as it is, also below the recognizer's own 0.9

    const auto fromPlist
        = recognizer.evidenceExplanation(providerRequest("/home/u/Containers/Tool Folder", "containers"));
    EXPECT_EQ(fromPlist->whatItIs, "Tool From Plist");
    EXPECT_EQ(fromPlist->confidence, 0.95);
    EXPECT_EQ(fromPlist->origin, "Rule origin"); // the identity has no origin of its own

    // An empty subtitle leaves the bare title; no origin anywhere stays none.
    const auto documents = recognizer.evidenceExplanation(providerRequest("/home/u/Documents", "docs"));
    EXPECT_EQ(documents->whatItIs, "Docs");
    EXPECT_FALSE(documents->origin);

    // The container itself names no owner.
    const auto container = recognizer.evidenceExplanation(providerRequest("/home/u/Containers", "containers"));
    EXPECT_EQ(container->source, ExplanationSource::heuristic);
    EXPECT_EQ(container->evidence.size(), 1U);
}

// With NoBundleResolver an unresolved bundle ID is not called leftover. The answer falls back to
// the plain heuristic match.
TEST(HeuristicExplainProvider, NoApplicationDatabaseNeverMeansLeftover)
{
    const auto answer
        = provider(true).evidenceExplanation(providerRequest("/home/u/Containers/com.gone.App", "containers"));
    EXPECT_EQ(answer->whatItIs, "App Containers");
    EXPECT_EQ(answer->source, ExplanationSource::heuristic);
    EXPECT_EQ(answer->confidence, 0.9);
}

} // namespace
} // namespace bytemere
