/*
 * Pins the taxonomy enumerations to fixed numbers, names and JSON forms: FileCategory and Stratum
 * by raw value and case name, SafetyClass by stored text and its two removal predicates, and
 * ExtensionCategory by its lookup table. Each enumeration is walked through its all-values array,
 * so adding, removing or reordering a case changes the counted sizes and raw-value order checked
 * here. Decoding is checked twice: once through the throwing nlohmann get conversions, and once
 * through the FromJson and Named helpers, which return nullopt for unknown text or the wrong JSON
 * type.
 */
#include "core/taxonomy/ExtensionCategory.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/SafetyClass.h"
#include "core/taxonomy/Stratum.h"

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using nlohmann::json;

TEST(FileCategoryTest, RawValuesFollowDeclarationOrder)
{
    // Raw values are positions in allFileCategories, so the 22 cases run from 0 to 21; anything
    // outside that range, negatives included, has no category.
    ASSERT_EQ(allFileCategories.size(), 22u);
    for (std::size_t raw = 0; raw < allFileCategories.size(); ++raw) {
        EXPECT_EQ(rawValue(allFileCategories[raw]), raw);
        EXPECT_EQ(fileCategoryFromRaw(static_cast<std::int64_t>(raw)), allFileCategories[raw]);
    }
    EXPECT_EQ(fileCategoryFromRaw(0), FileCategory::buildArtifacts);
    EXPECT_EQ(fileCategoryFromRaw(21), FileCategory::other);
    EXPECT_EQ(fileCategoryFromRaw(22), std::nullopt);
    EXPECT_EQ(fileCategoryFromRaw(-1), std::nullopt);
}

TEST(FileCategoryTest, CaseNamesRoundTripAndAreDistinct)
{
    std::set<std::string_view> names;
    std::set<std::string_view> displayNames;
    for (FileCategory category : allFileCategories) {
        // Every case name must map back to its own category, and both case names and display names
        // must be unique across all 22.
        EXPECT_EQ(fileCategoryNamed(caseName(category)), category);
        names.insert(caseName(category));
        displayNames.insert(displayName(category));
    }
    EXPECT_EQ(names.size(), 22u);
    EXPECT_EQ(displayNames.size(), 22u);
}

TEST(FileCategoryTest, NamedMatchesTheExactCaseNameOnly)
{
    EXPECT_EQ(fileCategoryNamed("buildArtifacts"), FileCategory::buildArtifacts);
    // Matching is exact: no case folding and no tolerance for spaces or trailing whitespace.
    for (const char* text : {"BuildArtifacts", "Build Artifacts", "", "buildArtifacts ", "buildartifacts"}) {
        EXPECT_EQ(fileCategoryNamed(text), std::nullopt) << text;
    }
}

TEST(FileCategoryTest, DisplayNamesAndDefaultSafety)
{
    EXPECT_EQ(displayName(FileCategory::archivesInstallers), "Archives & Installers");
    EXPECT_EQ(displayName(FileCategory::packageManagerCache), "Package Caches");
    EXPECT_EQ(displayName(FileCategory::mailData), "Mail");
    EXPECT_EQ(displayName(FileCategory::systemRequired), "System");
    struct Case {
        FileCategory category;
        SafetyClass safety;
    };
    // These are spot checks of category defaults; the loop after them checks that no category at
    // all defaults to usuallySafe.
    for (const Case& c : {
             Case {FileCategory::buildArtifacts, SafetyClass::regenerable},
             Case {FileCategory::appCaches, SafetyClass::regenerable},
             Case {FileCategory::developerTools, SafetyClass::unknown},
             Case {FileCategory::sourceRepos, SafetyClass::userData},
             Case {FileCategory::mailData, SafetyClass::required},
             Case {FileCategory::systemRequired, SafetyClass::required},
             Case {FileCategory::other, SafetyClass::unknown},
             Case {FileCategory::hidden, SafetyClass::unknown},
             Case {FileCategory::trash, SafetyClass::disposable},
             Case {FileCategory::logs, SafetyClass::disposable},
         }) {
        EXPECT_EQ(defaultSafety(c.category), c.safety) << caseName(c.category);
    }
    for (FileCategory category : allFileCategories) {
        EXPECT_NE(defaultSafety(category), SafetyClass::usuallySafe) << caseName(category);
    }
}

TEST(FileCategoryTest, JsonIsTheCaseName)
{
    // A category encodes as its case name string, the same text fileCategoryNamed accepts.
    EXPECT_EQ(json(FileCategory::archivesInstallers), json("archivesInstallers"));
    EXPECT_EQ(json("mlModels").get<FileCategory>(), FileCategory::mlModels);
    EXPECT_EQ(fileCategoryFromJson(json("hidden")), FileCategory::hidden);
}

TEST(FileCategoryTest, DecodingAnUnknownNameIsAnError)
{
    // An unknown string raises other_error with a message naming the rejected text, while a
    // non-string raises type_error instead.
    try {
        (void)json("Photos").get<FileCategory>();
        FAIL() << "decoded an unknown category";
    } catch (const json::other_error& error) {
        EXPECT_NE(std::string(error.what()).find("Unknown FileCategory 'Photos'"), std::string::npos);
    }
    EXPECT_THROW((void)json(3).get<FileCategory>(), json::type_error);
    // fileCategoryFromJson turns each of these failures, including null, an array and the empty
    // string, into nullopt instead of throwing.
    for (const json& bad : {json("Photos"), json(3), json(nullptr), json::array(), json("")}) {
        EXPECT_EQ(fileCategoryFromJson(bad), std::nullopt) << bad.dump();
    }
}

TEST(SafetyClassTest, StoredTextsAndPredicates)
{
    struct Case {
        SafetyClass safety;
        const char* text;
        const char* display;
        bool reclaimable;
        bool safeToRemove;
    };
    // Rows are in allSafetyClasses order. isReclaimable and isSafeToRemove differ only for
    // usuallySafe, which is reclaimable but not safe to remove.
    const Case cases[] = {
        {SafetyClass::required, "required", "Required", false, false},
        {SafetyClass::regenerable, "regenerable", "Regenerable", true, true},
        {SafetyClass::disposable, "disposable", "Disposable", true, true},
        {SafetyClass::usuallySafe, "usuallySafe", "Usually Safe", true, false},
        {SafetyClass::userData, "userData", "User Data", false, false},
        {SafetyClass::unknown, "unknown", "Unknown", false, false},
    };
    ASSERT_EQ(allSafetyClasses.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allSafetyClasses[i], c.safety);
        EXPECT_EQ(caseName(c.safety), c.text);
        EXPECT_EQ(displayName(c.safety), c.display);
        EXPECT_EQ(isReclaimable(c.safety), c.reclaimable) << c.text;
        EXPECT_EQ(isSafeToRemove(c.safety), c.safeToRemove) << c.text;
        EXPECT_EQ(safetyClassNamed(c.text), c.safety);
        // SafetyClass JSON is the same text as its case name, in both directions.
        EXPECT_EQ(json(c.safety), json(c.text));
        EXPECT_EQ(json(c.text).get<SafetyClass>(), c.safety);
    }
}

TEST(SafetyClassTest, UnknownTextsAreRejected)
{
    // Display names and other capitalizations are not accepted as stored text, either by name or
    // from JSON.
    for (const char* text : {"UsuallySafe", "Usually Safe", "", "safe"}) {
        EXPECT_EQ(safetyClassNamed(text), std::nullopt) << text;
        EXPECT_EQ(safetyClassFromJson(json(text)), std::nullopt) << text;
        EXPECT_THROW((void)json(text).get<SafetyClass>(), json::other_error) << text;
    }
    EXPECT_EQ(safetyClassFromJson(json(1)), std::nullopt);
    EXPECT_THROW((void)json(1).get<SafetyClass>(), json::type_error);
}

TEST(StratumTest, AgeBoundaries)
{
    struct Case {
        std::int64_t age;
        Stratum stratum;
    };
    // Ages are in seconds. Active is below 604800, recent below 7776000, dormant below 63072000
    // and fossil from there on; these match a week, 90 days and two years of 730 days. Negative
    // ages, as from a modification time in the future, count as active.
    for (const Case& c : {
             Case {INT64_MIN, Stratum::active},
             Case {-1, Stratum::active},
             Case {0, Stratum::active},
             Case {604799, Stratum::active},
             Case {604800, Stratum::recent},
             Case {7775999, Stratum::recent},
             Case {7776000, Stratum::dormant},
             Case {63071999, Stratum::dormant},
             Case {63072000, Stratum::fossil},
             Case {INT64_MAX, Stratum::fossil},
         }) {
        EXPECT_EQ(stratumForAge(c.age), c.stratum) << c.age;
    }
}

TEST(StratumTest, AgeFromTimesSaturatesInsteadOfOverflowing)
{
    // stratumFor takes the current time first and the modification time second; their difference
    // is the age, here exactly 604800, the first recent second.
    EXPECT_EQ(stratumFor(1'700'000'000, 1'700'000'000 - 604800), Stratum::recent);
    EXPECT_EQ(stratumFor(1'700'000'000, 1'800'000'000), Stratum::active); // modified in the future
    // Differences that overflow int64 clamp to its limits: INT64_MAX minus INT64_MIN becomes the
    // largest age, fossil, and the reverse becomes the smallest, active.
    EXPECT_EQ(stratumFor(INT64_MAX, INT64_MIN), Stratum::fossil);
    EXPECT_EQ(stratumFor(INT64_MIN, INT64_MAX), Stratum::active);
    EXPECT_EQ(stratumFor(1'700'000'000, INT64_MIN), Stratum::fossil);
}

TEST(StratumTest, TextsAndIntegerJson)
{
    ASSERT_EQ(allStrata.size(), 4u);
    EXPECT_EQ(displayName(Stratum::active), "Active");
    EXPECT_EQ(ageDescription(Stratum::active), "touched this week");
    EXPECT_EQ(displayName(Stratum::fossil), "Fossil");
    EXPECT_EQ(ageDescription(Stratum::fossil), "over 2 years old");
    EXPECT_EQ(ageDescription(Stratum::recent), "within 90 days");
    EXPECT_EQ(ageDescription(Stratum::dormant), "within 2 years");
    for (Stratum stratum : allStrata) {
        // Unlike the other enumerations, Stratum encodes as its integer raw value, 0 to 3.
        EXPECT_EQ(json(stratum), json(rawValue(stratum)));
        EXPECT_EQ(json(rawValue(stratum)).get<Stratum>(), stratum);
        EXPECT_EQ(stratumFromRaw(rawValue(stratum)), stratum);
    }
    EXPECT_EQ(stratumFromRaw(4), std::nullopt);
    EXPECT_EQ(stratumFromRaw(-1), std::nullopt);
}

TEST(StratumTest, DecodingOutOfRangeOrNonIntegerIsAnError)
{
    // Only an in-range JSON integer decodes. 1.0 is a float and "1" is a string, so both fail, as
    // does UINT64_MAX, which no raw value reaches.
    for (const json& bad : {json(4), json(-1), json(1.0), json("1"), json(nullptr), json(UINT64_MAX)}) {
        EXPECT_EQ(stratumFromJson(bad), std::nullopt) << bad.dump();
        EXPECT_THROW((void)bad.get<Stratum>(), json::exception) << bad.dump();
    }
}

TEST(ExtensionCategoryTest, TableHoldsEachExtensionOnceInLowercase)
{
    const auto entries = ExtensionCategory::entries();
    // The table holds 56 extensions, none repeated and none with an ASCII capital, and looking up
    // each entry returns its own category.
    ASSERT_EQ(entries.size(), 56u);
    std::set<std::string_view> seen;
    for (const auto& entry : entries) {
        EXPECT_TRUE(seen.insert(entry.extension).second) << entry.extension;
        EXPECT_EQ(ExtensionCategory::category(entry.extension), entry.category) << entry.extension;
        for (char c : entry.extension) {
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << entry.extension;
        }
    }
}

TEST(ExtensionCategoryTest, LookupIgnoresCase)
{
    struct Case {
        const char* extension;
        std::optional<FileCategory> category;
    };
    // Lookup lower-cases its argument, also beyond ASCII, but needs the bare extension. A leading
    // dot, a compound suffix, extra or missing letters, an invalid byte and bytes absent from the
    // table all miss.
    for (const Case& c : {
             Case {"gguf", FileCategory::mlModels},
             Case {"GGUF", FileCategory::mlModels},
             Case {"Key", FileCategory::documents},
             Case {"SafeTensors", FileCategory::mlModels},
             Case {"qcow2", FileCategory::vmImages},
             Case {"7z", FileCategory::archivesInstallers},
             Case {"psd", FileCategory::media},
             Case {"\xE2\x84\xAA"
                   "ey",
                 FileCategory::documents}, // KELVIN SIGN lower-cases to "k"
             Case {".zip", std::nullopt},
             Case {"tar.gz", std::nullopt},
             Case {"", std::nullopt},
             Case {"zipx", std::nullopt},
             Case {"safetensorsx", std::nullopt},
             Case {"z\xFF", std::nullopt},
             Case {"caf\xC3\xA9", std::nullopt},
             Case {"zi", std::nullopt},
             Case {"mp", std::nullopt},
         }) {
        EXPECT_EQ(ExtensionCategory::category(c.extension), c.category) << c.extension;
    }
    // A name's bytes are compared whole: a trailing NUL makes another extension.
    EXPECT_EQ(ExtensionCategory::category(std::string_view("pdf\0", 4)), std::nullopt);
}

} // namespace
} // namespace bytemere
