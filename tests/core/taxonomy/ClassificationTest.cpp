/*
 * Tests the Classification value (category, safety and an optional rule id), how an entry's
 * classification inherits from its folder's, CategoryInstance equality and hashing, and the
 * DefaultClassifier together with its PathExists callback. The inheriting cases fix the rule set:
 * a rule id beats any unruled value, and without rules only an entry in category other takes the
 * folder's values. Each test builds its values directly, so the tests share no state and need no
 * call order.
 */
#include "core/taxonomy/CategoryInstance.h"
#include "core/taxonomy/Classification.h"
#include "core/taxonomy/DefaultClassifier.h"

#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using enum FileCategory;
using enum SafetyClass;

// unclassified() is the baseline that later tests compare against, so all three of its fields are
// pinned here.
TEST(ClassificationTest, UnclassifiedIsOtherUnknownWithoutRule)
{
    const Classification c = Classification::unclassified();
    EXPECT_EQ(c.category, other);
    EXPECT_EQ(c.safety, unknown);
    EXPECT_EQ(c.ruleID, std::nullopt);
}

// Same category and safety but a different or missing rule id still compare unequal, so equality
// covers all three fields.
TEST(ClassificationTest, EqualityTakesTheRuleIdIntoAccount)
{
    EXPECT_EQ((Classification {logs, disposable, std::nullopt}), (Classification {logs, disposable, std::nullopt}));
    EXPECT_NE((Classification {logs, disposable, "r"}), (Classification {logs, disposable, std::nullopt}));
    EXPECT_NE((Classification {logs, disposable, "r"}), (Classification {logs, disposable, "s"}));
    EXPECT_EQ((Classification {logs, disposable, "r"}), (Classification {logs, disposable, "r"}));
}

// A ruled entry keeps itself. An unruled entry in a ruled folder takes the folder's whole value,
// rule id included. Without rules, only an entry in category other adopts the folder. An other
// entry in an other folder keeps its own safety, so regenerable stays regenerable under a
// disposable folder.
TEST(ClassificationTest, InheritingFollowsTheFolder)
{
    struct Case {
        const char* what;
        Classification entry;
        Classification folder;
        Classification expected;
    };
    const Case cases[] = {
        {"a folder's rule takes over an unruled entry", {media, userData, std::nullopt},
            {buildArtifacts, regenerable, "derived"}, {buildArtifacts, regenerable, "derived"}},
        {"an entry's own rule wins inside a ruled folder", {logs, disposable, "logs"},
            {buildArtifacts, regenerable, "derived"}, {logs, disposable, "logs"}},
        {"an other entry takes the folder's category without a rule", Classification::unclassified(),
            {developerCache, regenerable, std::nullopt}, {developerCache, regenerable, std::nullopt}},
        {"a categorised entry keeps its category in an unruled folder", {documents, userData, std::nullopt},
            {developerCache, regenerable, std::nullopt}, {documents, userData, std::nullopt}},
        {"unclassified in unclassified", Classification::unclassified(), Classification::unclassified(),
            Classification::unclassified()},
        {"an other entry keeps its own safety in an other folder", {other, regenerable, std::nullopt},
            {other, disposable, std::nullopt}, {other, regenerable, std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.entry.inheriting(c.folder), c.expected) << c.what;
        // The same case is run again with inheriting called on an rvalue, so whichever overload
        // that call picks must give the same result.
        Classification moved = c.entry;
        EXPECT_EQ(std::move(moved).inheriting(c.folder), c.expected) << c.what << " (from a temporary)";
    }
}

// The folder takes developerCache from the root because it is unclassified. The ruled appCaches
// entry keeps itself. The unruled media file below it then gets appCaches, disposable and "cache",
// so a rule carries down every level beneath it.
TEST(ClassificationTest, InheritingFlowsDownSeveralLevels)
{
    const Classification root {developerCache, regenerable, std::nullopt};
    const Classification folder = Classification::unclassified().inheriting(root);
    const Classification ruled = Classification {appCaches, disposable, "cache"}.inheriting(folder);
    const Classification file = Classification {media, userData, std::nullopt}.inheriting(ruled);
    EXPECT_EQ(folder, (Classification {developerCache, regenerable, std::nullopt}));
    EXPECT_EQ(file, (Classification {appCaches, disposable, "cache"}));
}

// id() is the path. Each of the seven variants changes exactly one field, so every field takes
// part in equality, and each variant inserts as a new element. Base plus seven gives 8.
TEST(CategoryInstanceTest, EqualInstancesHashAlikeAndEveryFieldCounts)
{
    const CategoryInstance base {"/p/node_modules", "node_modules", 4096, buildArtifacts, regenerable, "npm", true};
    EXPECT_EQ(base.id(), "/p/node_modules");
    EXPECT_EQ(std::hash<CategoryInstance> {}(base), std::hash<CategoryInstance> {}(CategoryInstance(base)));

    std::vector<CategoryInstance> variants(7, base);
    variants[0].path = "/q/node_modules";
    variants[1].name = "p";
    variants[2].bytes = 8192;
    variants[3].category = packageManagerCache;
    variants[4].safety = disposable;
    variants[5].ruleID = std::nullopt;
    variants[6].isDirectory = false;

    std::unordered_set<CategoryInstance> set {base};
    for (const CategoryInstance& variant : variants) {
        EXPECT_NE(variant, base);
        EXPECT_TRUE(set.insert(variant).second);
    }
    EXPECT_FALSE(set.insert(base).second);
    EXPECT_EQ(set.size(), 8u);
}

// Only the extension argument decides the result. The path and name always end in .zip, yet the
// directory, missing, empty and unknown-extension cases stay unclassified. Regular, symlink and
// other entries all map "zip" to archives, and so does "ZIP", so the match ignores case.
TEST(DefaultClassifierTest, ClassifiesFilesByExtensionOnly)
{
    const DefaultClassifier classifier;
    int existsCalls = 0;
    const auto exists = [&](std::string_view) {
        ++existsCalls;
        return true;
    };
    const Classification archive {archivesInstallers, userData, std::nullopt};
    struct Case {
        ObjType type;
        std::optional<std::string_view> extension;
        Classification expected;
    };
    for (const Case& c : {
             Case {ObjType::regular, "zip", archive},
             Case {ObjType::symlink, "zip", archive},
             Case {ObjType::other, "ZIP", archive},
             Case {ObjType::directory, "zip", Classification::unclassified()},
             Case {ObjType::regular, std::nullopt, Classification::unclassified()},
             Case {ObjType::regular, "", Classification::unclassified()},
             Case {ObjType::regular, "swift", Classification::unclassified()},
         }) {
        EXPECT_EQ(classifier.classify("/x/a.zip", "a.zip", c.type, c.extension, exists), c.expected)
            << static_cast<int>(c.type) << " " << c.extension.value_or("<none>");
    }
    // Classifying a file by extension never calls the existence probe.
    EXPECT_EQ(existsCalls, 0);
}

TEST(DefaultClassifierTest, WorksThroughTheInterface)
{
    const DefaultClassifier concrete;
    // The call goes through a PathClassifier reference, so it checks that the override is reached
    // by dynamic dispatch; never() is passed because no lookup is expected.
    const PathClassifier& classifier = concrete;
    EXPECT_EQ(
        classifier.classify("/m/w.gguf", "w.gguf", ObjType::regular, "gguf", PathExists::never()).category, mlModels);
}

// PathExists wraps record without taking ownership, so record must outlive exists. asked keeps
// only the last path queried, and never() answers false for any path.
TEST(PathExistsTest, CallsTheBorrowedCallable)
{
    std::string asked;
    auto record = [&](std::string_view path) {
        asked = path;
        return path == "/yes";
    };
    const PathExists exists(record);
    EXPECT_TRUE(exists("/yes"));
    EXPECT_FALSE(exists("/no"));
    EXPECT_EQ(asked, "/no");
    EXPECT_FALSE(PathExists::never()("/yes"));
}

} // namespace
} // namespace bytemere
