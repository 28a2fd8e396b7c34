#include "core/taxonomy/PlistLimits.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace bytemere {

namespace {

constexpr std::string_view binaryMagic = "bplist00";
constexpr std::size_t trailerSize = 32;

// An unsigned big-endian number of `size` bytes at `at`, or nullopt when it does not fit in the data.
std::optional<std::uint64_t> bigEndian(std::string_view bytes, std::uint64_t at, std::size_t size)
{
    if (size == 0 || size > 8 || at > bytes.size() || bytes.size() - at < size) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < size; ++index) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + index]);
    }
    return value;
}

// The object references of one container: where they start and how many there are (none for a
// value that holds no others).
struct References {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
};

class BinaryList {
public:
    explicit BinaryList(std::string_view bytes)
        : bytes_(bytes)
    {
    }

    // Reads the trailer; false when it does not describe objects inside the data.
    bool readTrailer()
    {
        if (bytes_.size() < binaryMagic.size() + trailerSize) {
            return false;
        }
        const std::uint64_t trailer = bytes_.size() - trailerSize;
        offsetSize_ = static_cast<unsigned char>(bytes_[trailer + 6]);
        referenceSize_ = static_cast<unsigned char>(bytes_[trailer + 7]);
        const auto count = bigEndian(bytes_, trailer + 8, 8);
        const auto top = bigEndian(bytes_, trailer + 16, 8);
        const auto table = bigEndian(bytes_, trailer + 24, 8);
        if (!count || !top || !table || offsetSize_ == 0 || offsetSize_ > 8 || referenceSize_ == 0
            || referenceSize_ > 8) {
            return false;
        }
        // Every object takes at least one byte, so a larger count cannot be true.
        if (*count == 0 || *count > bytes_.size() || *top >= *count || *table > trailer
            || (trailer - *table) / offsetSize_ < *count) {
            return false;
        }
        objectCount_ = *count;
        topObject_ = *top;
        offsetTable_ = *table;
        return true;
    }

    [[nodiscard]] std::uint64_t objectCount() const { return objectCount_; }
    [[nodiscard]] std::uint64_t topObject() const { return topObject_; }

    // The references held by object `index`, or nullopt when the object lies outside the data.
    [[nodiscard]] std::optional<References> references(std::uint64_t index) const
    {
        const auto offset = bigEndian(bytes_, offsetTable_ + index * offsetSize_, offsetSize_);
        if (!offset || *offset >= bytes_.size()) {
            return std::nullopt;
        }
        const auto marker = static_cast<unsigned char>(bytes_[*offset]);
        const unsigned type = marker >> 4;
        // Arrays, ordered sets and sets hold `count` references; dictionaries `count` keys and as many values.
        const bool isList = type == 0xA || type == 0xB || type == 0xC;
        const bool isDictionary = type == 0xD;
        if (!isList && !isDictionary) {
            return References {};
        }
        std::uint64_t first = *offset + 1;
        std::uint64_t count = marker & 0x0F;
        if (count == 0x0F) {
            // A larger count follows as an integer object: 0x1n, then 2^n bytes.
            const auto sizeMarker = bigEndian(bytes_, first, 1);
            if (!sizeMarker || (*sizeMarker >> 4) != 0x1 || (*sizeMarker & 0x0F) > 3) {
                return std::nullopt;
            }
            const std::size_t size = std::size_t {1} << (*sizeMarker & 0x0F);
            const auto larger = bigEndian(bytes_, first + 1, size);
            if (!larger) {
                return std::nullopt;
            }
            count = *larger;
            first += 1 + size;
        }
        if (isDictionary) {
            if (count > bytes_.size()) {
                return std::nullopt;
            }
            count *= 2;
        }
        if (first > bytes_.size() || (bytes_.size() - first) / referenceSize_ < count) {
            return std::nullopt;
        }
        return References {first, count};
    }

    [[nodiscard]] std::optional<std::uint64_t> reference(std::uint64_t at) const
    {
        const auto target = bigEndian(bytes_, at, referenceSize_);
        if (!target || *target >= objectCount_) {
            return std::nullopt;
        }
        return target;
    }

    [[nodiscard]] std::size_t referenceSize() const { return referenceSize_; }

private:
    std::string_view bytes_;
    std::size_t offsetSize_ = 0;
    std::size_t referenceSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t offsetTable_ = 0;
};

enum class Visit : std::uint8_t { unseen, open, done };

} // namespace

bool plistWithinReaderLimits(std::string_view bytes)
{
    if (!bytes.starts_with(binaryMagic)) {
        return true;
    }
    BinaryList list(bytes);
    if (!list.readTrailer()) {
        return false;
    }
    // Depth-first over the object graph with an explicit stack. An object shared by several
    // containers is walked once: its height (the deepest nesting below it) and its weight (the objects
    // the reader would make of it) are remembered, so this costs no more than the list's size.
    std::vector<Visit> visits(list.objectCount(), Visit::unseen);
    std::vector<std::uint32_t> heights(list.objectCount(), 0);
    std::vector<std::uint64_t> weights(list.objectCount(), 0);
    struct Frame {
        std::uint64_t object;
        References references;
        std::uint64_t next = 0;
        std::uint32_t height = 0;
        std::uint64_t weight = 1;
    };
    const std::size_t limit = plistNestingLimit;
    std::vector<Frame> stack;
    const auto enter = [&](std::uint64_t object) {
        const auto references = list.references(object);
        if (!references) {
            return false;
        }
        visits[object] = Visit::open;
        stack.push_back(Frame {object, *references});
        return stack.size() <= limit + 1;
    };
    if (!enter(list.topObject())) {
        return false;
    }
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.references.count) {
            const std::uint32_t height = frame.references.count == 0 ? 0 : frame.height + 1;
            const std::uint64_t weight = frame.weight;
            visits[frame.object] = Visit::done;
            heights[frame.object] = height;
            weights[frame.object] = weight;
            stack.pop_back();
            if (!stack.empty()) {
                stack.back().height = std::max(stack.back().height, height);
                stack.back().weight += weight;
                if (stack.back().weight > plistExpandedObjectLimit) {
                    return false;
                }
            }
            continue;
        }
        const auto child = list.reference(frame.references.first + frame.next * list.referenceSize());
        ++frame.next;
        if (!child || visits[*child] == Visit::open) {
            return false; // outside the data, or a cycle
        }
        if (visits[*child] == Visit::done) {
            frame.height = std::max(frame.height, heights[*child]);
            frame.weight += weights[*child];
            if (stack.size() + heights[*child] > limit || frame.weight > plistExpandedObjectLimit) {
                return false;
            }
            continue;
        }
        if (!enter(*child)) {
            return false;
        }
    }
    return heights[list.topObject()] <= limit;
}

} // namespace bytemere
