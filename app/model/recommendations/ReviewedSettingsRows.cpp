/*
 * Builds the rows of the reviewed-folders settings list from the stored review marks: a sorted
 * copy of the marks, one detail line per mark, and removal of a mark through the app model.
 */
#include "app/model/recommendations/ReviewedSettingsRows.h"

#include "app/model/app/AppModel.h"
#include "app/model/common/SizeText.h"
#include "core/platform/LocaleFormat.h"

#include <algorithm>

namespace bytemere {

std::vector<ReviewMark> sortedReviewMarks(const ReviewMarksFile& file)
{
    std::vector<ReviewMark> marks = file.marks;
    // Stable, so marks with the same stored path keep their order in the file; std::string's
    // less-than compares byte values.
    std::stable_sort(
        marks.begin(), marks.end(), [](const ReviewMark& a, const ReviewMark& b) { return a.path < b.path; });
    return marks;
}

QString reviewedDetailLine(const ReviewMark& mark)
{
    // A reviewedAt below 1 counts as having no review time.
    const QString date = mark.reviewedAt >= 1
        ? QString::fromStdString(platform::abbreviatedDate(static_cast<double>(mark.reviewedAt)))
        : QStringLiteral("—");
    QString line = QStringLiteral("Reviewed ") + date + QStringLiteral(" at ") + sizeText(mark.bytesAtReview);
    if (mark.note && !mark.note->empty()) {
        line += QStringLiteral(" — ") + QString::fromStdString(*mark.note);
    }
    return line;
}

void removeReviewMark(AppModel& app, const std::string& storedPath)
{
    app.removeReviewMarks({storedPath});
}

} // namespace bytemere
