#include "app/browse/AnswerView.h"
#include "app/widgets/WrappingText.h"

#include "tests/support/QtWidgets.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

Explanation answer(std::string what, std::optional<std::string> origin, std::vector<std::string> factValues)
{
    Explanation result;
    result.whatItIs = std::move(what);
    result.whyItExists = "Kept so builds need not fetch it again.";
    result.origin = std::move(origin);
    for (std::string& value : factValues) {
        result.evidence.push_back({"identity", EvidenceKind::identity, "Tool", std::move(value), std::nullopt});
    }
    // Not among the facts shown.
    result.evidence.push_back({"usage", EvidenceKind::usage, "Last opened", "Yesterday", std::nullopt});
    return result;
}

QStringList texts(const AnswerView& view)
{
    QStringList shown;
    for (const WrappingText* text : view.findChildren<WrappingText*>()) {
        shown.append(text->text());
    }
    return shown;
}

// The explanation of an item the scan is still measuring is read again as its size grows: an answer of
// the same shape is shown in the same widgets, one of another shape needs a view of its own.
TEST(AnswerViewTest, AnAnswerOfTheSameShapeTakesThePlaceOfTheLast)
{
    testing::widgetApplication();
    AnswerView view(answer("A cache", "npm", {"npm", "pnpm"}));
    EXPECT_EQ(texts(view),
        (QStringList {"A cache", "Kept so builds need not fetch it again.", "Created by npm", "npm", "pnpm"}));
    const QList<WrappingText*> before = view.findChildren<WrappingText*>();

    const Explanation later = answer("A larger cache", "Yarn", {"Yarn", "npm"});
    ASSERT_TRUE(view.fits(later));
    view.setAnswer(later);
    EXPECT_EQ(view.findChildren<WrappingText*>(), before);
    EXPECT_EQ(texts(view),
        (QStringList {"A larger cache", "Kept so builds need not fetch it again.", "Created by Yarn", "Yarn", "npm"}));

    EXPECT_FALSE(view.fits(answer("A cache", std::nullopt, {"npm", "pnpm"})));
    EXPECT_FALSE(view.fits(answer("A cache", "npm", {"npm"})));
    EXPECT_FALSE(view.fits(answer("A cache", "npm", {"npm", "pnpm", "Yarn"})));
    // Three facts at most are shown.
    const AnswerView many(answer("A cache", std::nullopt, {"npm", "pnpm", "Yarn", "Bun"}));
    EXPECT_EQ(many.findChildren<QLabel*>().size(), 3);
    EXPECT_TRUE(many.fits(answer("A cache", std::nullopt, {"npm", "pnpm", "Yarn", "Bun", "Deno"})));
}

} // namespace
} // namespace bytemere
