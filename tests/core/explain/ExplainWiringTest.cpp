// The explanation sources wired as the application wires them, over a real folder.
#include "core/explain/ExplainService.h"
#include "core/explain/FoundationModelExplainProvider.h"
#include "core/explain/HeuristicExplainProvider.h"
#include "core/explain/MetadataExplainProvider.h"
#include "core/explain/SystemLanguageModel.h"
#include "core/scan/RealFileSystem.h"
#include "core/taxonomy/NoBundleResolver.h"

#include "tests/support/TemporaryFolder.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::TemporaryFolder;

TEST(ExplainWiring, ExplainsARealFolderFromItsRuleAndItsFacts)
{
    // The default locale is saved here and restored at the end, because the English (US) default
    // set next lasts for the whole process and would otherwise carry into later tests; it also
    // fixes the formatting of evidence values such as "2 files in 1 folders".
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TemporaryFolder folder;
    // The Cargo.toml sits beside target, so the rule's "../Cargo.toml" confirm file, taken
    // relative to the matched folder, exists and the match is confirmed.
    folder.write("project/Cargo.toml", "[package]\n");
    folder.write("project/target/debug/app", "binary");
    folder.write("project/target/debug/app.d", "deps");

    auto target = HeuristicRule {};
    target.id = "rust.target";
    target.title = "Rust build output";
    target.explanation = "Cargo writes compiled artifacts here.";
    target.category = FileCategory::buildArtifacts;
    target.safety = SafetyClass::regenerable;
    target.match.directoryNames = std::vector<std::string> {"target"};
    target.match.confirmFiles = std::vector<std::string> {"../Cargo.toml"};

    // The cache has a real file path, so any answer stored in it would be counted; count() staying
    // at 0 below shows that neither the heuristic nor the inside-folder answer is cached.
    const auto cache = std::make_shared<ExplanationCache>(folder / "data/Bytemere/explanations.json");
    const ExplainService service(std::make_shared<HeuristicExplainProvider>(HeuristicsDatabase({target}),
                                     std::make_shared<RealFileSystem>(), std::make_shared<NoBundleResolver>()),
        std::make_shared<FoundationModelExplainProvider>(std::make_shared<SystemLanguageModel>()),
        {std::make_shared<MetadataExplainProvider>(folder / "recently-used.xbel")}, cache);

    auto request = ExplainRequest {};
    request.path = folder / "project/target";
    request.isDirectory = true;
    request.allocatedBytes = 8192;
    request.modified = 1'700'000'000;
    request.ruleID = "rust.target";
    // The first two shape numbers reappear in the "Contains" evidence as 2 files in 1 folder, and
    // "app" becomes the largest item.
    request.shape = DirShape {2, 1, "app", 4096, 1'700'000'000, {{FileCategory::buildArtifacts, 8192}}};
    request.isMeasured = true;

    // The quick answer from the rule reports confidence 1.0, while the full explanation below
    // reports 0.9 for the same request.
    EXPECT_EQ(service.quickExplanation(request).confidence, 1.0);
    EXPECT_TRUE(service.canExplain(request));
    const auto answer = service.explanation(request);
    EXPECT_EQ(answer.whatItIs, "Rust build output");
    EXPECT_EQ(answer.source, ExplanationSource::heuristic);
    EXPECT_EQ(answer.confidence, 0.9);
    std::vector<std::string> labels;
    for (const auto& line : answer.evidence) {
        labels.push_back(line.label);
    }
    // Evidence comes in a fixed order: the rule's match and confirmation first, then the facts
    // taken from the measured shape.
    EXPECT_EQ(labels,
        (std::vector<std::string> {
            "Directory named", "Confirmed by", "Contains", "Largest item", "Mostly", "Newest change"}));
    EXPECT_EQ(answer.evidence[2].value, "2 files in 1 folders");
    EXPECT_EQ(cache->count(), 0);

    // Inside the folder the rule only lends its category, and no model can do better on this system.
    request.path = folder / "project/target/debug/app.d";
    request.isDirectory = false;
    // Without a shape there is nothing to build the contents evidence from, and the file is
    // explained only through the folder rule it sits under.
    request.shape.reset();
    const auto inside = service.explanation(request);
    EXPECT_EQ(inside.whatItIs, "Part of Rust build output");
    EXPECT_EQ(inside.confidence, 0.7);
    EXPECT_EQ(cache->count(), 0);
    QLocale::setDefault(previousLocale);
}

} // namespace
} // namespace bytemere
