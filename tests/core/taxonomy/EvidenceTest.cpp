/*
 * Tests the evidence and identity types that describe what an item is: EvidenceKind names, titles
 * and lookups, Evidence ids, equality, hashing and JSON, and ResolvedIdentity titles and JSON,
 * including how non-finite confidence is written. It also covers the ResolvedBundle and
 * BundleResolution states, the NoBundleResolver that always answers unknown, and the
 * looksLikeBundleIdentifier name check. Every JSON decoder tested here reports bad input by
 * returning nullopt rather than throwing.
 */
#include "core/taxonomy/BundleIdentifier.h"
#include "core/taxonomy/Evidence.h"
#include "core/taxonomy/NoBundleResolver.h"
#include "core/taxonomy/ResolvedIdentity.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using nlohmann::json;

// The arrays fix the order of allEvidenceKinds, which also matches the enum's < ordering. Case
// names are lowercase and lookup is case-sensitive. JSON decoding gives nullopt both for unknown
// strings and for non-string values.
TEST(EvidenceKindTest, OrderTextsAndTitles)
{
    const char* texts[] = {"identity", "provenance", "usage", "contents", "space", "classification"};
    const char* titles[] = {"Identity", "Provenance", "Usage", "Contents", "Space", "Classification"};
    ASSERT_EQ(allEvidenceKinds.size(), std::size(texts));
    for (std::size_t i = 0; i < allEvidenceKinds.size(); ++i) {
        EXPECT_EQ(caseName(allEvidenceKinds[i]), texts[i]);
        EXPECT_EQ(title(allEvidenceKinds[i]), titles[i]);
        EXPECT_EQ(evidenceKindNamed(texts[i]), allEvidenceKinds[i]);
        if (i > 0) {
            EXPECT_LT(allEvidenceKinds[i - 1], allEvidenceKinds[i]);
        }
    }
    EXPECT_EQ(evidenceKindNamed("Identity"), std::nullopt);
    EXPECT_EQ(evidenceKindFromJson(json("space")), EvidenceKind::space);
    EXPECT_EQ(evidenceKindFromJson(json("size")), std::nullopt);
    EXPECT_EQ(evidenceKindFromJson(json(0)), std::nullopt);
}

// id() joins source and label with '|' and leaves out value. Two evidence items can therefore
// share an id yet compare unequal.
TEST(EvidenceTest, IdIsSourceAndLabel)
{
    const Evidence a {"recognizer", EvidenceKind::identity, "Owner", "Xcode", std::nullopt};
    Evidence b = a;
    b.value = "Android Studio";
    EXPECT_EQ(a.id(), "recognizer|Owner");
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
}

// The detail key is written only when detail is set. When decoding, an explicit null detail counts
// as absent, and unknown keys such as "extra" are ignored.
TEST(EvidenceTest, JsonRoundTripWritesDetailOnlyWhenPresent)
{
    const Evidence bare {"metadata", EvidenceKind::provenance, "Downloaded from", "https://example.org", std::nullopt};
    const json encoded = bare;
    EXPECT_EQ(encoded,
        json::parse(
            R"({"source":"metadata","kind":"provenance","label":"Downloaded from","value":"https://example.org"})"));
    EXPECT_EQ(evidenceFromJson(encoded), bare);

    Evidence detailed = bare;
    detailed.detail = "via a browser";
    EXPECT_EQ(json(detailed).at("detail"), "via a browser");
    EXPECT_EQ(evidenceFromJson(json(detailed)), detailed);

    json withNull = encoded;
    withNull["detail"] = nullptr;
    withNull["extra"] = 1;
    EXPECT_EQ(evidenceFromJson(withNull), bare);
}

// Each of the four required keys is rejected both when it is missing and when it holds a number.
// An unknown kind, a non-string detail, an array or a bare string also decode to nullopt.
TEST(EvidenceTest, DecodingRejectsMissingOrWrongFields)
{
    const json good = json::parse(R"({"source":"s","kind":"usage","label":"l","value":"v"})");
    ASSERT_TRUE(evidenceFromJson(good));
    for (const char* key : {"source", "kind", "label", "value"}) {
        json missing = good;
        missing.erase(key);
        EXPECT_EQ(evidenceFromJson(missing), std::nullopt) << key;
        json wrongType = good;
        wrongType[key] = 5;
        EXPECT_EQ(evidenceFromJson(wrongType), std::nullopt) << key;
    }
    json badKind = good;
    badKind["kind"] = "gossip";
    EXPECT_EQ(evidenceFromJson(badKind), std::nullopt);
    json badDetail = good;
    badDetail["detail"] = 5;
    EXPECT_EQ(evidenceFromJson(badDetail), std::nullopt);
    EXPECT_EQ(evidenceFromJson(json::array()), std::nullopt);
    EXPECT_EQ(evidenceFromJson(json("text")), std::nullopt);
}

// Four inserts leave three elements. The copy of a collapses into a, but an empty detail differs
// from an absent one, and the kind counts, so hash and equality agree on both.
TEST(EvidenceTest, HashAgreesWithEquality)
{
    const Evidence a {"s", EvidenceKind::usage, "l", "v", std::nullopt};
    Evidence withDetail = a;
    withDetail.detail = "";
    Evidence otherKind = a;
    otherKind.kind = EvidenceKind::space;
    std::unordered_set<Evidence> set {a, withDetail, otherKind, Evidence(a)};
    EXPECT_EQ(set.size(), 3u);
}

// The subtitle is appended after a space only when it is present and non-empty.
TEST(ResolvedIdentityTest, DisplayTitle)
{
    ResolvedIdentity identity {"Xcode", std::nullopt, std::nullopt, std::nullopt, 0.9};
    EXPECT_EQ(identity.displayTitle(), "Xcode");
    identity.subtitle = "";
    EXPECT_EQ(identity.displayTitle(), "Xcode");
    identity.subtitle = "15.2";
    EXPECT_EQ(identity.displayTitle(), "Xcode 15.2");
}

// Absent optionals are left out of the JSON, and safety is written as its case name.
TEST(ResolvedIdentityTest, JsonRoundTrip)
{
    const ResolvedIdentity bare {"Docker", std::nullopt, std::nullopt, std::nullopt, 0.75};
    EXPECT_EQ(json(bare), json::parse(R"({"title":"Docker","confidence":0.75})"));
    EXPECT_EQ(resolvedIdentityFromJson(json(bare)), bare);

    const ResolvedIdentity full {"Docker", "Desktop", "Docker Inc.", SafetyClass::usuallySafe, 1.0};
    const json encoded = full;
    EXPECT_EQ(encoded.at("safety"), "usuallySafe");
    EXPECT_EQ(resolvedIdentityFromJson(encoded), full);
}

// Decoding rejects a missing title or confidence, a string confidence, a safety name in the wrong
// case, a non-string subtitle, and a top-level array.
TEST(ResolvedIdentityTest, DecodingRejectsBadInput)
{
    const json good = json::parse(R"({"title":"t","confidence":0.5})");
    ASSERT_TRUE(resolvedIdentityFromJson(good));
    for (const char* text : {
             R"({"confidence":0.5})",
             R"({"title":"t"})",
             R"({"title":"t","confidence":"high"})",
             R"({"title":"t","confidence":0.5,"safety":"Safe"})",
             R"({"title":"t","confidence":0.5,"subtitle":3})",
             R"([1,2])",
         }) {
        EXPECT_EQ(resolvedIdentityFromJson(json::parse(text)), std::nullopt) << text;
    }
}

// NaN and -infinity are written as 0 and +infinity as 1. After dump and parse the value is still a
// number, because the JSON library would otherwise dump non-finite values as null.
TEST(ResolvedIdentityTest, NonFiniteConfidenceIsWrittenFinite)
{
    struct Case {
        double confidence;
        double written;
    };
    for (const Case& c : {
             Case {std::numeric_limits<double>::quiet_NaN(), 0.0},
             Case {std::numeric_limits<double>::infinity(), 1.0},
             Case {-std::numeric_limits<double>::infinity(), 0.0},
         }) {
        const json encoded = ResolvedIdentity {"t", std::nullopt, std::nullopt, std::nullopt, c.confidence};
        EXPECT_EQ(encoded.at("confidence").get<double>(), c.written);
        EXPECT_TRUE(json::parse(encoded.dump()).at("confidence").is_number());
    }
}

// b differs from a only in version, and the copy of a collapses, giving 2 elements. Version
// therefore takes part in both equality and hash.
TEST(ResolvedBundleTest, EqualityAndHash)
{
    const ResolvedBundle a {"Xcode", "/Applications/Xcode.app", "15.2", true};
    ResolvedBundle b = a;
    b.version = std::nullopt;
    std::unordered_set<ResolvedBundle> set {a, b, ResolvedBundle(a)};
    EXPECT_EQ(set.size(), 2u);
}

// There are three distinct states. Installed carries its bundle. notInstalled is known but has no
// bundle. unknown is not known and differs from notInstalled.
TEST(BundleResolutionTest, StatesAreDistinct)
{
    const ResolvedBundle bundle {"Xcode", "/Applications/Xcode.app", std::nullopt, false};
    const auto installed = BundleResolution::installed(bundle);
    EXPECT_EQ(installed.status(), BundleResolution::Status::installed);
    EXPECT_EQ(installed.bundle(), bundle);
    EXPECT_TRUE(installed.isKnown());

    EXPECT_TRUE(BundleResolution::notInstalled().isKnown());
    EXPECT_EQ(BundleResolution::notInstalled().bundle(), std::nullopt);
    EXPECT_FALSE(BundleResolution::unknown().isKnown());
    EXPECT_NE(BundleResolution::unknown(), BundleResolution::notInstalled());
}

TEST(NoBundleResolverTest, KnowsNothing)
{
    const NoBundleResolver resolver;
    const BundleResolving& resolving = resolver;
    // The empty id is included too: every id answers unknown, never notInstalled.
    for (const char* id : {"com.apple.dt.Xcode", "", "org.mozilla.firefox"}) {
        EXPECT_EQ(resolving.resolve(id), BundleResolution::unknown()) << id;
    }
}

// A name needs at least three non-empty parts and a top-level part from a fixed list, whose check
// ignores case ("COM", "Io"). Letters in the Unicode sense, digits, '_' and '-' are allowed, and a
// combining mark may follow a letter but not start a part. Spaces, '+', '~' and invalid UTF-8 are
// rejected.
TEST(BundleIdentifierTest, RecognisesReverseDomainNames)
{
    struct Case {
        const char* name;
        bool expected;
    };
    for (const Case& c : {
             Case {"com.apple.Safari", true},
             Case {"COM.apple.Safari", true},
             Case {"Io.github.app", true},
             Case {"org.mozilla.firefox.default-release", true},
             Case {"com.my_company.app-2", true},
             Case {"com.caf\xC3\xA9.app", true}, // letters in the Unicode sense
             Case {"com.\xE4\xBE\x8B.app", true}, // CJK letter
             Case {"com.cafe\xCC\x81.app", true}, // a combining accent belongs to its letter
             Case {"ly.bit.x", true},
             Case {"zz.apple.Safari", false}, // top-level name not in the list
             Case {"local.apple.Safari", false},
             Case {"com.apple", false}, // two parts
             Case {"com..apple.Safari", false},
             Case {".com.apple.Safari", false},
             Case {"com.apple.Safari.", false},
             Case {"com.apple.Safari Beta", false},
             Case {"com.apple.Safari+", false},
             Case {"com.apple.~Safari", false},
             Case {"com.apple.\xFF", false}, // not UTF-8
             Case {"com.apple.\xCC\x81x", false}, // a part starting with a combining mark
             Case {"", false},
             Case {"..", false},
         }) {
        EXPECT_EQ(looksLikeBundleIdentifier(c.name), c.expected) << c.name;
    }
}

} // namespace
} // namespace bytemere
