#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/BundleResolving.h"
#include "core/taxonomy/IdentityResolver.h"
#include "core/taxonomy/PlistLimits.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Writes binary property lists object by object, with four-byte references and offsets.
class BinaryPlist {
public:
    using Ref = std::uint32_t;

    Ref ascii(const std::string& text) { return add(marker(0x50, text.size()) + text); }
    Ref array(const std::vector<Ref>& items) { return add(marker(0xA0, items.size()) + refs(items)); }
    Ref dictionary(const std::vector<Ref>& keys, const std::vector<Ref>& values)
    {
        return add(marker(0xD0, keys.size()) + refs(keys) + refs(values));
    }
    // Where the next object will go, for lists that refer forwards or to themselves.
    [[nodiscard]] Ref next() const { return static_cast<Ref>(objects_.size()); }

    [[nodiscard]] std::string bytes(Ref top) const
    {
        std::string out = "bplist00";
        std::vector<Ref> offsets;
        for (const auto& object : objects_) {
            offsets.push_back(static_cast<Ref>(out.size()));
            out += object;
        }
        const auto table = static_cast<std::uint64_t>(out.size());
        out += refs(offsets);
        out += std::string(6, '\0');
        out += '\x04';
        out += '\x04';
        out += bigEndian(objects_.size(), 8) + bigEndian(top, 8) + bigEndian(table, 8);
        return out;
    }

private:
    static std::string bigEndian(std::uint64_t value, int size)
    {
        std::string out;
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
            out += static_cast<char>((value >> shift) & 0xFF);
        }
        return out;
    }
    static std::string marker(unsigned type, std::size_t count)
    {
        if (count < 15) {
            return std::string(1, static_cast<char>(type | count));
        }
        return std::string(1, static_cast<char>(type | 0x0F)) + '\x12' + bigEndian(count, 4);
    }
    static std::string refs(const std::vector<Ref>& items)
    {
        std::string out;
        for (Ref item : items) {
            out += bigEndian(item, 4);
        }
        return out;
    }
    Ref add(std::string object)
    {
        objects_.push_back(std::move(object));
        return static_cast<Ref>(objects_.size() - 1);
    }

    std::vector<std::string> objects_;
};

// `depth` one-element arrays around a string, the outermost first: answers the outermost.
BinaryPlist::Ref nestedArrays(BinaryPlist& plist, std::size_t depth)
{
    const BinaryPlist::Ref top = plist.next();
    for (std::size_t level = 0; level < depth; ++level) {
        plist.array({plist.next() + 1});
    }
    plist.ascii("bottom");
    return top;
}

// `levels` arrays, each referring twice to the next: 2^levels strings once every reference is copied.
BinaryPlist::Ref doublingArrays(BinaryPlist& plist, std::size_t levels)
{
    const BinaryPlist::Ref top = plist.next();
    for (std::size_t level = 0; level < levels; ++level) {
        plist.array({plist.next() + 1, plist.next() + 1});
    }
    plist.ascii("leaf");
    return top;
}

std::string nested(std::size_t depth)
{
    BinaryPlist plist;
    return plist.bytes(nestedArrays(plist, depth));
}

std::string doubling(std::size_t levels)
{
    BinaryPlist plist;
    return plist.bytes(doublingArrays(plist, levels));
}

TEST(PlistLimitsTest, TurnsAwayBinaryListsTheReaderCannotTake)
{
    BinaryPlist cycle;
    const auto loop = cycle.array({cycle.next()});
    BinaryPlist dangling;
    const auto pointsOutside = dangling.array({7});
    BinaryPlist bigCount;
    const auto bigTop = bigCount.array(std::vector<BinaryPlist::Ref>(20, 1));
    bigCount.ascii("x");

    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"not binary", "<plist><array><array/></array></plist>", true},
        {"empty", "", true},
        {"nested to the limit", nested(plistNestingLimit), true},
        {"nested one deeper", nested(plistNestingLimit + 1), false},
        {"a long count", bigCount.bytes(bigTop), true},
        {"shared objects within the limit", doubling(16), true},
        {"shared objects beyond the limit", doubling(21), false},
        {"a cycle", cycle.bytes(loop), false},
        {"a reference outside the list", dangling.bytes(pointsOutside), false},
        {"no trailer", "bplist00\xA0", false},
        {"cut short", nested(3).substr(0, 20), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plistWithinReaderLimits(c.bytes), c.accepted) << c.what;
    }
}

class NoBundles final : public BundleResolving {
public:
    BundleResolution resolve(std::string_view) const override { return BundleResolution::notInstalled(); }
};

// A dictionary {"Name": "Deep", "Extra": <extra>} as the descriptor of an application folder.
std::optional<std::string> titleWithExtra(const std::function<BinaryPlist::Ref(BinaryPlist&)>& extra)
{
    BinaryPlist plist;
    const auto top = plist.next();
    plist.dictionary({top + 1, top + 2}, {top + 3, top + 4});
    plist.ascii("Name");
    plist.ascii("Extra");
    plist.ascii("Deep");
    extra(plist);
    const auto fs = VirtualFSBuilder("/", 1).textFile("/c/App/Info.plist", plist.bytes(top)).build();
    const NoBundles bundles;
    const IdentityResolver resolver(fs, bundles);
    HeuristicRule rule;
    rule.id = "test.rule";
    rule.title = "Test";
    rule.identify = IdentitySpec {{}, {}, std::vector<IdentitySpec::PlistSource> {{"Info.plist", "Name"}}, {}};
    const auto result = resolver.resolve(rule, "/c/App", "App");
    return result.identity ? std::optional(result.identity->title) : std::nullopt;
}

TEST(PlistLimitsTest, AHostileDescriptorGivesNoIdentityInsteadOfACrashOrAHang)
{
    EXPECT_EQ(titleWithExtra([](BinaryPlist& plist) { return nestedArrays(plist, 200); }), "Deep");
    // Deep enough to overflow the reader's stack, and still under the descriptor size limit.
    EXPECT_EQ(titleWithExtra([](BinaryPlist& plist) { return nestedArrays(plist, 100'000); }), std::nullopt);
    EXPECT_EQ(titleWithExtra([](BinaryPlist& plist) { return doublingArrays(plist, 40); }), std::nullopt);
}

} // namespace
} // namespace bytemere
