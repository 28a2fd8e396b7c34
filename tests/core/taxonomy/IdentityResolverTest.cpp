/*
 * Tests IdentityResolver, which names the item behind a folder a rule matched, using that rule's
 * IdentitySpec. It tries a bundle-identifier lookup through an injected BundleResolving, then
 * property-list and JSON descriptor files read from an in-memory file system. The fixture builds
 * those files once, and its plist and json helpers wrap a single source into a rule for "/c/App".
 * Each Result carries a ResolvedIdentity and the evidence lines that back it. The tests check
 * which source wins, how values turn into titles, the confidence each source reports, and that
 * unusable or hostile files give no identity.
 */
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/IdentityResolver.h"

#include <map>
#include <mutex>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Answers from a table and notes every identifier it is asked about.
class TableBundleResolver final : public BundleResolving {
public:
    // The transparent comparator lets find take the string_view identifier directly.
    std::map<std::string, BundleResolution, std::less<>> answers;
    // Answer for any identifier not in the table; tests switch it to unknown to change the
    // fallback.
    BundleResolution otherwise = BundleResolution::notInstalled();
    // Mutable because resolve is const. It records every identifier in order, so tests can prove a
    // lookup happened or was skipped.
    mutable std::vector<std::string> asked;

    BundleResolution resolve(std::string_view identifier) const override
    {
        asked.emplace_back(identifier);
        const auto found = answers.find(identifier);
        return found == answers.end() ? otherwise : found->second;
    }
};

// The match criteria are fixed and resolve receives the path and name directly, so only identify
// varies between tests.
HeuristicRule identityRule(IdentitySpec identify)
{
    auto rule = HeuristicRule {};
    rule.id = "test.rule";
    rule.title = "Test";
    rule.match.directoryNames = std::vector<std::string> {"Containers"};
    rule.identify = std::move(identify);
    return rule;
}

// Builds an evidence line with source "identity" and kind identity, so expectations spell out only
// the label, value and optional detail.
Evidence identityLine(std::string label, std::string value, std::optional<std::string> detail = std::nullopt)
{
    return Evidence {"identity", EvidenceKind::identity, std::move(label), std::move(value), std::move(detail)};
}

// A binary property list of exactly 230 bytes. The explicit length keeps the embedded zero bytes
// that a C-string constructor would stop at.
const std::string binaryInfo(
    "\x62\x70\x6c\x69\x73\x74\x30\x30\xda\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x13"
    "\x14\x15\x16\x55\x42\x75\x69\x6c\x64\x5c\x43\x46\x42\x75\x6e\x64\x6c\x65\x4e\x61\x6d\x65\x5f\x10\x1a\x43"
    "\x46\x42\x75\x6e\x64\x6c\x65\x53\x68\x6f\x72\x74\x56\x65\x72\x73\x69\x6f\x6e\x53\x74\x72\x69\x6e\x67\x55"
    "\x45\x6d\x70\x74\x79\x54\x46\x6c\x61\x67\x54\x4c\x69\x73\x74\x58\x4e\x65\x67\x61\x74\x69\x76\x65\x55\x52"
    "\x61\x74\x69\x6f\x54\x54\x69\x6e\x79\x56\x56\x65\x6e\x64\x6f\x72\x10\x0c\x57\x53\x6b\x65\x74\x63\x68\x79"
    "\x53\x32\x2e\x35\x50\x09\xa2\x11\x12\x10\x01\x10\x02\x13\xff\xff\xff\xff\xff\xff\xff\xf9\x23\x40\x04\x00"
    "\x00\x00\x00\x00\x00\x23\x3e\xe4\xf8\xb5\x88\xe3\x68\xf1\x54\x41\x63\x6d\x65\x08\x1d\x23\x30\x4d\x53\x58"
    "\x5d\x66\x6c\x71\x78\x7a\x82\x86\x87\x88\x8b\x8d\x8f\x98\xa1\xaa\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00"
    "\x00\x00\x00\x00\x00\x17\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xaf",
    230);

// One value of each kind (string, integer, whole and huge reals, array, empty string, boolean), so
// tests can see which kinds become titles.
constexpr const char* xmlInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>Name</key><string>Widget Maker</string>
  <key>Count</key><integer>12</integer>
  <key>Whole</key><real>3.0</real>
  <key>Huge</key><real>1e300</real>
  <key>Items</key><array><string>a</string></array>
  <key>Empty</key><string></string>
  <key>Flag</key><true/>
</dict></plist>)";

// Each test gets a fresh file system holding the descriptors under /c/App and a resolver whose
// bundle lookup answers notInstalled by default.
class IdentityFiles : public ::testing::Test {
protected:
    InMemoryFileSystem fileSystem = VirtualFSBuilder("/", 1)
                                        .textFile("/c/App/Info.plist", xmlInfo)
                                        .textFile("/c/App/Info.bin", binaryInfo)
                                        .textFile("/c/App/list.plist", "<plist><array/></plist>")
                                        .textFile("/c/App/broken.plist", "<plist><dict><key>Name</key>")
                                        .textFile("/c/App/package.json",
                                            R"({"name":"left-pad","version":"1.3.0","description":"","tags":["x"],
                                                "size":2.5,"tiny":1e-05,"big":18446744073709551615,"on":true})")
                                        .textFile("/c/App/array.json", R"(["name"])")
                                        .textFile("/c/App/broken.json", R"({"name":)")
                                        .build();
    TableBundleResolver bundles;
    IdentityResolver resolver {fileSystem, bundles};

    IdentityResolver::Result plist(IdentitySpec::PlistSource source) const
    {
        return resolver.resolve(
            identityRule(IdentitySpec {{}, {}, std::vector {std::move(source)}, {}}), "/c/App", "App");
    }
    IdentityResolver::Result json(IdentitySpec::JSONSource source) const
    {
        return resolver.resolve(
            identityRule(IdentitySpec {{}, {}, {}, std::vector {std::move(source)}}), "/c/App", "App");
    }
    // Reads only a title from Info.plist under the given key; nullopt means that value kind gives
    // no title.
    std::optional<std::string> plistTitle(const std::string& key) const
    {
        const auto result = plist({"Info.plist", key, {}, {}, {}});
        return result.identity ? std::optional(result.identity->title) : std::nullopt;
    }
};

TEST_F(IdentityFiles, ARuleWithoutIdentityPartFindsNothing)
{
    // identityRule({}) sets an empty identity part; resetting it leaves none, and resolve then
    // returns an empty Result.
    auto rule = identityRule({});
    rule.identify.reset();
    EXPECT_EQ(resolver.resolve(rule, "/c/App", "App"), IdentityResolver::Result {});
}

TEST_F(IdentityFiles, TheContainerARuleStandsForIsNotAnItem)
{
    auto rule
        = identityRule(IdentitySpec {{}, {}, std::vector<IdentitySpec::PlistSource> {{"Info.plist", "Name"}}, {}});
    rule.match = MatchSpec {};
    rule.match.pathPrefixes = std::vector<std::string> {"/c"};
    // With representsChildren set, the folder the rule matched ("/c") gets no identity although
    // its Info.plist exists, while its child folder is resolved.
    rule.representsChildren = true;
    const auto fs
        = VirtualFSBuilder("/", 1).textFile("/c/Info.plist", xmlInfo).textFile("/c/App/Info.plist", xmlInfo).build();
    const IdentityResolver local(fs, bundles);
    EXPECT_FALSE(local.resolve(rule, "/c", "c").identity);
    EXPECT_EQ(local.resolve(rule, "/c/App", "App").identity->title, "Widget Maker");
}

TEST_F(IdentityFiles, ReadsTitlesOfPropertyLists)
{
    // The format replaces every {name} with the title value. Count gives the subtitle "12", and
    // the evidence records the file and the key that was read.
    const auto result = plist({"Info.plist", "Name", "Count", "Empty", "Made by {name}, really {name}"});
    ASSERT_TRUE(result.identity);
    EXPECT_EQ(*result.identity,
        (ResolvedIdentity {"Made by Widget Maker, really Widget Maker", "12", "", std::nullopt, 0.95}));
    EXPECT_EQ(result.evidence, (std::vector {identityLine("Read from", "Info.plist", "Name = Widget Maker")}));

    EXPECT_EQ(plistTitle("Count"), "12");
    // A whole real prints as "3" and 1e300 in exponent form. Lists, empty strings, booleans and
    // missing keys give no title.
    EXPECT_EQ(plistTitle("Whole"), "3");
    EXPECT_EQ(plistTitle("Huge"), "1e+300");
    EXPECT_EQ(plistTitle("Items"), std::nullopt); // a list is no title
    EXPECT_EQ(plistTitle("Empty"), std::nullopt);
    EXPECT_EQ(plistTitle("Flag"), std::nullopt);
    EXPECT_EQ(plistTitle("Missing"), std::nullopt);

    // A format without {name} is not applied, so the title stays the raw value. A missing subtitle
    // key leaves no subtitle.
    const auto unformatted = plist({"Info.plist", "Name", "Missing", {}, "A fixed title"});
    EXPECT_EQ(unformatted.identity->title, "Widget Maker");
    EXPECT_FALSE(unformatted.identity->subtitle);
}

TEST_F(IdentityFiles, ReadsBinaryPropertyLists)
{
    // The binary list yields the same shape of identity and the same 0.95 confidence as the XML
    // list.
    const auto result = plist({"Info.bin", "CFBundleName", "CFBundleShortVersionString", "Vendor", {}});
    ASSERT_TRUE(result.identity);
    EXPECT_EQ(*result.identity, (ResolvedIdentity {"Sketchy", "2.5", "Acme", std::nullopt, 0.95}));
    // Integers, reals and a negative integer all print as plain decimal text.
    for (const auto& [key, title] : std::vector<std::pair<std::string, std::string>> {
             {"Build", "12"}, {"Ratio", "2.5"}, {"Tiny", "1e-05"}, {"Negative", "-7"}}) {
        EXPECT_EQ(plist({"Info.bin", key, {}, {}, {}}).identity->title, title) << key;
    }
}

TEST_F(IdentityFiles, ReadsTitlesAndDetailsOfJsonDescriptors)
{
    // JSON sources report 0.9, below the 0.95 of property lists. The detail value is joined to the
    // evidence with an em dash.
    const auto result = json({"package.json", "name", "version", "version", {}});
    ASSERT_TRUE(result.identity);
    EXPECT_EQ(*result.identity, (ResolvedIdentity {"left-pad", "1.3.0", std::nullopt, std::nullopt, 0.9}));
    EXPECT_EQ(
        result.evidence, (std::vector {identityLine("Read from", "package.json", "name = left-pad \u2014 1.3.0")}));

    // An empty detail value still adds the dash; a missing detail key drops it.
    EXPECT_EQ(json({"package.json", "name", {}, "description", {}}).evidence[0].detail, "name = left-pad \u2014 ");
    EXPECT_EQ(json({"package.json", "name", {}, "missing", {}}).evidence[0].detail, "name = left-pad");
    EXPECT_EQ(json({"package.json", "size", {}, {}, {}}).identity->title, "2.5");
    EXPECT_EQ(json({"package.json", "tiny", {}, {}, {}}).identity->title, "1e-05");
    // The 64-bit maximum prints as a double in exponent form. Arrays, booleans and empty strings
    // give no title.
    EXPECT_EQ(json({"package.json", "big", {}, {}, {}}).identity->title, "1.8446744073709552e+19");
    EXPECT_FALSE(json({"package.json", "tags", {}, {}, {}}).identity);
    EXPECT_FALSE(json({"package.json", "on", {}, {}, {}}).identity);
    EXPECT_FALSE(json({"package.json", "description", {}, {}, {}}).identity);
}

TEST_F(IdentityFiles, UnusableDescriptorsGiveWayToTheNextSource)
{
    // Each entry fails a different way before Info.plist's Name: missing file, truncated XML, an
    // array root, a JSON file read as a property list, and a key holding a list.
    const std::vector<IdentitySpec::PlistSource> plists {{"missing.plist", "Name"}, {"broken.plist", "Name"},
        {"list.plist", "Name"}, {"package.json", "name"}, {"Info.plist", "Items"}, {"Info.plist", "Name"},
        {"Info.bin", "CFBundleName"}};
    const auto fromPlists = resolver.resolve(identityRule(IdentitySpec {{}, {}, plists, {}}), "/c/App", "App");
    ASSERT_TRUE(fromPlists.identity);
    EXPECT_EQ(fromPlists.identity->title, "Widget Maker"); // the first that yields a title wins

    const std::vector<IdentitySpec::JSONSource> jsons {{"missing.json", "name"}, {"broken.json", "name"},
        {"array.json", "name"}, {"Info.plist", "Name"}, {"package.json", "name"}};
    const std::vector<IdentitySpec::PlistSource> missingPlist {{"missing.plist", "Name"}};
    // When every plist source fails, the JSON sources are tried in order. The evidence holds one
    // line, for the winner only.
    const auto fromJson = resolver.resolve(identityRule(IdentitySpec {{}, {}, missingPlist, jsons}), "/c/App", "App");
    ASSERT_TRUE(fromJson.identity);
    EXPECT_EQ(fromJson.identity->title, "left-pad");
    EXPECT_EQ(fromJson.evidence.size(), 1U);

    const auto nothing = resolver.resolve(
        identityRule(IdentitySpec {{}, {}, std::vector<IdentitySpec::PlistSource> {{"broken.plist", "Name"}},
            std::vector<IdentitySpec::JSONSource> {{"array.json", "name"}}}),
        "/c/App", "App");
    EXPECT_EQ(nothing, IdentityResolver::Result {});
}

TEST_F(IdentityFiles, UsesNoFileLargerThanOneMebibyte)
{
    const std::string object = R"({"name":"padded"})";
    // fits.json is exactly markerFileLimit bytes and is read. larger.json goes past the limit and
    // is refused whole. cut.json places its object beyond the limit, so it is not parsed from a
    // partial read either.
    const auto fs
        = VirtualFSBuilder("/", 1)
              .textFile("/d/fits.json", object + std::string(FileSystem::markerFileLimit - object.size(), ' '))
              .textFile("/d/larger.json", object + std::string(FileSystem::markerFileLimit, ' '))
              .textFile("/d/cut.json", std::string(FileSystem::markerFileLimit, ' ') + object)
              .build();
    const IdentityResolver local(fs, bundles);
    const auto titleOf = [&](const char* file) {
        const auto result = local.resolve(
            identityRule(IdentitySpec {{}, {}, {}, std::vector<IdentitySpec::JSONSource> {{file, "name"}}}), "/d", "d");
        return result.identity ? std::optional(result.identity->title) : std::nullopt;
    };
    EXPECT_EQ(titleOf("fits.json"), "padded");
    EXPECT_EQ(titleOf("larger.json"), std::nullopt);
    EXPECT_EQ(titleOf("cut.json"), std::nullopt);
}

TEST_F(IdentityFiles, SurvivesHostileDescriptors)
{
    std::string deepPlist = "<plist>";
    std::string deepJson;
    // A hundred thousand levels of nesting in both formats, a binary list with 40 bytes
    // overwritten with 0xff, and a valid header followed only by 0xff bytes.
    for (int level = 0; level < 100000; ++level) {
        deepPlist += "<array>";
        deepJson += "[";
    }
    const auto fs
        = VirtualFSBuilder("/", 1)
              .textFile("/h/deep.plist", deepPlist)
              .textFile("/h/deep.json", deepJson)
              .textFile("/h/binary.plist", binaryInfo.substr(0, 120) + std::string(40, '\xff') + binaryInfo.substr(160))
              .textFile("/h/garbage.plist", std::string("bplist00") + std::string(64, '\xff'))
              .build();
    const IdentityResolver local(fs, bundles);
    const auto rule = identityRule(IdentitySpec {{}, {},
        std::vector<IdentitySpec::PlistSource> {
            {"deep.plist", "Name"}, {"binary.plist", "CFBundleName"}, {"garbage.plist", "Name"}},
        std::vector<IdentitySpec::JSONSource> {{"deep.json", "name"}}});
    const auto result = local.resolve(rule, "/h", "h");
    // Any outcome passes as long as resolve returns; an identity it does find must rest on exactly
    // one evidence line.
    if (result.identity) {
        EXPECT_EQ(result.evidence.size(), 1U);
    }
}

TEST(IdentityBundles, NamesTheInstalledApplication)
{
    const InMemoryFileSystem fileSystem;
    TableBundleResolver bundles;
    bundles.answers.emplace("com.example.Editor",
        BundleResolution::installed(
            ResolvedBundle {"Editor", "/usr/share/applications/com.example.Editor.desktop", "4.2", true}));
    const IdentityResolver resolver(fileSystem, bundles);
    // Turns bundle lookup on, with suffixes to strip from the folder name before asking.
    const auto rule
        = identityRule(IdentitySpec {true, std::vector<std::string> {".savedState", ".State", "State"}, {}, {}});

    const auto result = resolver.resolve(rule, "/c/com.example.Editor.savedState", "com.example.Editor.savedState");
    ASSERT_TRUE(result.identity);
    // An installed bundle gives confidence 0.97 and three evidence lines; the true flag in
    // ResolvedBundle adds the software-store line.
    EXPECT_EQ(*result.identity, (ResolvedIdentity {"Editor", "4.2", "Editor", std::nullopt, 0.97}));
    EXPECT_EQ(result.evidence,
        (std::vector {identityLine("Bundle ID", "com.example.Editor"),
            identityLine("App", "Editor", "/usr/share/applications/com.example.Editor.desktop"),
            Evidence {"identity", EvidenceKind::space, "Re-downloadable", "Yes \u2014 software store",
                "The application was installed from a software store, so it can be reinstalled without a separate "
                "download source."}}));

    // Only the first strip suffix that ends the name is removed: ".State" before "State".
    bundles.asked.clear();
    (void)resolver.resolve(rule, "/c/com.example.Editor.State", "com.example.Editor.State");
    EXPECT_EQ(bundles.asked, (std::vector<std::string> {"com.example.Editor"}));

    // With no version and the flag false, there is no subtitle and the store line is dropped,
    // leaving two evidence lines.
    bundles.answers.clear();
    bundles.answers.emplace("org.example.Viewer",
        BundleResolution::installed(ResolvedBundle {"Viewer", "/opt/viewer", std::nullopt, false}));
    const auto plain = resolver.resolve(rule, "/c/org.example.Viewer", "org.example.Viewer");
    EXPECT_EQ(*plain.identity, (ResolvedIdentity {"Viewer", std::nullopt, "Viewer", std::nullopt, 0.97}));
    EXPECT_EQ(plain.evidence.size(), 2U);
}

TEST(IdentityBundles, CallsDataOfAnUninstalledApplicationLeftover)
{
    const InMemoryFileSystem fileSystem;
    TableBundleResolver bundles;
    const IdentityResolver resolver(fileSystem, bundles);
    // Called with std::nullopt as its first argument, a notInstalled answer is reported as
    // leftover data, usuallySafe, at confidence 0.8.
    const auto result = resolver.bundleIdentity(std::nullopt, "com.gone.App");
    ASSERT_TRUE(result.identity);
    EXPECT_EQ(*result.identity,
        (ResolvedIdentity {
            "Leftover data from com.gone.App", std::nullopt, "com.gone.App", SafetyClass::usuallySafe, 0.8}));
    EXPECT_EQ(result.evidence,
        (std::vector {identityLine("Bundle ID", "com.gone.App"),
            identityLine("App", "Not installed",
                "No installed application claims the identifier com.gone.App. This is most likely data left behind "
                "by an app that has since been removed.")}));
}

TEST(IdentityBundles, AResolverThatCannotTellLeavesItToTheDescriptors)
{
    const auto fs = VirtualFSBuilder("/", 1).textFile("/c/com.gone.App/Info.plist", xmlInfo).build();
    TableBundleResolver bundles;
    bundles.otherwise = BundleResolution::unknown();
    const IdentityResolver resolver(fs, bundles);
    // An unknown answer gives an empty Result, unlike notInstalled, so the descriptors decide.
    EXPECT_EQ(resolver.bundleIdentity(std::nullopt, "com.gone.App"), IdentityResolver::Result {});

    auto identify = IdentitySpec {true, {}, std::vector<IdentitySpec::PlistSource> {{"Info.plist", "Name"}}, {}};
    const auto result = resolver.resolve(identityRule(identify), "/c/com.gone.App", "com.gone.App");
    ASSERT_TRUE(result.identity);
    EXPECT_EQ(result.identity->title, "Widget Maker");
    EXPECT_EQ(result.evidence.size(), 1U); // no bundle lines

    // With no descriptors left and an unknown bundle, nothing is found.
    identify.plist.reset();
    EXPECT_EQ(resolver.resolve(identityRule(identify), "/c/com.gone.App", "com.gone.App"), IdentityResolver::Result {});
}

TEST(IdentityBundles, ANameThatIsNoBundleIdentifierSkipsTheLookup)
{
    const auto fs = VirtualFSBuilder("/", 1).textFile("/c/My Stuff/Info.plist", xmlInfo).build();
    TableBundleResolver bundles;
    const IdentityResolver resolver(fs, bundles);
    const auto identify = IdentitySpec {true, {}, std::vector<IdentitySpec::PlistSource> {{"Info.plist", "Name"}}, {}};
    const auto result = resolver.resolve(identityRule(identify), "/c/My Stuff", "My Stuff");
    EXPECT_EQ(result.identity->title, "Widget Maker");
    // "My Stuff" is never sent to the resolver. The default notInstalled answer would have made
    // "com.example" a leftover, so its empty Result shows that lookup was skipped too.
    EXPECT_TRUE(bundles.asked.empty());
    EXPECT_EQ(resolver.bundleIdentity(std::nullopt, "com.example"), IdentityResolver::Result {});
}

} // namespace
} // namespace bytemere
