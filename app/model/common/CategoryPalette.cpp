/*
 * Looks up each file category's colour and symbol in one table indexed by the category's raw
 * value. Per-folder colours come from a folder id: it is offset into a seed, its bits are mixed,
 * and 24 of them are taken as a fraction. nodeColor combines that jitter, or for grey categories
 * the grey hue, with the base colour and clamps the result. hatchPath builds the stripe lines for
 * a rectangle. No state is kept between calls.
 */
#include "app/model/common/CategoryPalette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bytemere {

namespace {

struct CategoryStyle {
    HsbColor color;
    const char* symbol;
};

// In the order of the FileCategory cases.
constexpr std::array<CategoryStyle, fileCategoryCount> styles {{
    {{0.09, 0.75, 0.90}, "hammer"},
    {{0.12, 0.70, 0.85}, "shippingbox"},
    {{0.14, 0.65, 0.80}, "cpu"},
    {{0.55, 0.55, 0.80}, "wrench.and.screwdriver"},
    {{0.33, 0.60, 0.70}, "arrow.triangle.branch"},
    {{0.78, 0.65, 0.85}, "brain"},
    {{0.85, 0.55, 0.80}, "macwindow"},
    {{0.58, 0.70, 0.85}, "cube.box"},
    {{0.16, 0.55, 0.85}, "clock.arrow.circlepath"},
    {{0.10, 0.30, 0.70}, "doc.text"},
    {{0.60, 0.40, 0.75}, "folder.badge.gearshape"},
    {{0.62, 0.60, 0.85}, "app"},
    {{0.95, 0.55, 0.85}, "photo"},
    {{0.92, 0.45, 0.85}, "camera.viewfinder"},
    {{0.52, 0.45, 0.80}, "doc"},
    {{0.07, 0.60, 0.80}, "archivebox"},
    {{0.50, 0.50, 0.78}, "envelope"},
    {{0.47, 0.50, 0.75}, "externaldrive.badge.timemachine"},
    {{0.02, 0.40, 0.65}, "trash"},
    {{0.00, 0.00, 0.55}, "gearshape.2"},
    {{0.00, 0.00, 0.45}, "eye.slash"},
    {{0.00, 0.00, 0.60}, "questionmark.folder"},
}};

constexpr std::uint64_t seedBase = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t mixingMultiplier = 0xFF51AFD7ED558CCDULL;
constexpr std::uint64_t greyHueMultiplier = 0x2545F4914F6CDD1DULL;
constexpr std::uint64_t mask24 = 0xFFFFFFULL;
constexpr double divisor24 = 16777215.0;

const CategoryStyle& styleOf(FileCategory category) noexcept
{
    // A raw value outside the table (a corrupt cast) falls back to `other` instead of reading past it.
    const auto raw = rawValue(category);
    return styles[raw < styles.size() ? raw : rawValue(FileCategory::other)];
}

std::uint64_t seedOf(std::optional<std::uint32_t> nodeID) noexcept
{
    return seedBase + static_cast<std::uint64_t>(nodeID.value_or(0)); // wraps modulo 2^64
}

// Folds the high bits into the low ones and keeps the low 24 bits, divided by 2^24 − 1, so the
// result runs from 0 to 1 inclusive.
double unitFromMix(std::uint64_t mixed) noexcept
{
    return static_cast<double>((mixed ^ (mixed >> 33)) & mask24) / divisor24;
}

} // namespace

HsbColor categoryColor(FileCategory category) noexcept
{
    return styleOf(category).color;
}

QString categorySymbol(FileCategory category)
{
    return QString::fromLatin1(styleOf(category).symbol);
}

HsbColor aggregateColor() noexcept
{
    return {0, 0, 0.38, 1};
}

HsbColor baseHSB(FileCategory category) noexcept
{
    HsbColor color = categoryColor(category);
    color.opacity = 1;
    return color;
}

double nodeJitter(std::optional<std::uint32_t> nodeID) noexcept
{
    const std::uint64_t seed = seedOf(nodeID);
    const std::uint64_t j = (seed ^ (seed >> 33)) * mixingMultiplier;
    // Maps the fraction from 0..1 onto -1..1: 0 gives -1 and 1 gives 1.
    return 2 * (unitFromMix(j) - 0.5);
}

double greyNodeHue(std::optional<std::uint32_t> nodeID) noexcept
{
    std::uint64_t k = seedOf(nodeID) * greyHueMultiplier;
    k = (k ^ (k >> 33)) * mixingMultiplier;
    return unitFromMix(k);
}

HsbColor nodeColor(FileCategory category, std::optional<std::uint32_t> nodeID) noexcept
{
    const HsbColor base = baseHSB(category);
    const double r = nodeJitter(nodeID);
    // A base brightness of 0.90 with r = 1 gives 1.06, which is clamped to 0.95; with r = -1 it
    // gives 0.74.
    double brightness = base.brightness + 0.16 * r;
    if (brightness <= 0.3) {
        brightness = 0.3;
    }
    if (brightness > 0.95) {
        brightness = 0.95;
    }
    // A grey base has no hue worth shifting, so it gets a hue from the id at a fixed saturation of
    // 0.16 instead of a scaled saturation.
    if (base.saturation < greySaturationLimit) {
        return {greyNodeHue(nodeID), 0.16, brightness, 1};
    }
    // Saturation scales by up to 14% either way: 0.75 with r = 1 becomes 0.855.
    double saturation = base.saturation * (1 + 0.14 * r);
    if (saturation <= 0.12) {
        saturation = 0.12;
    }
    if (saturation > 1) {
        saturation = 1;
    }
    return {base.hue, saturation, brightness, 1};
}

QList<QLineF> hatchPath(const QRectF& rect)
{
    QList<QLineF> lines;
    const double height = rect.height();
    if (!rect.isValid() || !std::isfinite(rect.left()) || !std::isfinite(rect.right()) || !std::isfinite(rect.top())
        || !std::isfinite(height)) {
        return lines;
    }
    // Step by index rather than adding 7 repeatedly, so a far-off rect gets no drift and a count bound.
    const double start = rect.left() - height;
    for (int index = 0;; ++index) {
        const double x = start + index * hatchSpacing;
        if (x >= rect.right()) {
            break;
        }
        lines.append(QLineF(x, rect.bottom(), x + height, rect.top()));
    }
    return lines;
}

} // namespace bytemere
