/*
 * Turns staging counts, risk groups and removal reports into the inspector summary's texts and bar
 * widths; each function reads only its arguments. reportAnnouncement builds on reportLines and
 * joins its success and failure lines for speech, leaving out the Trash note.
 */
#include "app/model/staging/StagedSummary.h"

#include "app/model/common/SizeText.h"

#include <QStringList>

#include <algorithm>

namespace bytemere {

QString stagedCountLine(std::size_t entryCount)
{
    if (entryCount == 0) {
        return QStringLiteral("Nothing left to act on");
    }
    return itemCountText(static_cast<std::int64_t>(entryCount));
}

std::vector<double> compositionWidths(const std::vector<StagedRiskGroup>& groups, std::int64_t total, double barWidth)
{
    constexpr double gap = 2;
    constexpr double narrowest = 3;
    std::vector<double> widths;
    widths.reserve(groups.size());
    // The room is the bar width less one 2-point gap between each pair of segments, and never
    // below 0: three groups on a 100-point bar leave 96 points.
    const double room = std::max(0.0, barWidth - static_cast<double>(groups.empty() ? 0 : groups.size() - 1) * gap);
    for (const StagedRiskGroup& group : groups) {
        const double fraction = total >= 1 ? static_cast<double>(group.bytes) / static_cast<double>(total) : 0.0;
        // Each segment is its share of the room, but at least 3 points, so a tiny group stays
        // visible; because of that minimum, the widths can add up to more than the room. With a
        // total below one byte, every segment is 3 points.
        widths.push_back(std::max(narrowest, fraction * room));
    }
    return widths;
}

QString groupCaption(const StagedRiskGroup& group)
{
    return itemCountText(group.count) + QStringLiteral(". ") + explanation(group.risk);
}

RemovalReportLines reportLines(const StagingModel::Report& report)
{
    RemovalReportLines lines;
    if (report.removedCount >= 1) {
        QString lead = QStringLiteral("Deleted ");
        QString ending = QStringLiteral(".");
        if (report.method == RemovalMethod::moveToTrash) {
            // With the Trash method, when every removed item was also emptied from the Trash, the
            // line reads "Deleted … from the Trash."; otherwise it reads "Moved … to the Trash."
            // and adds the note.
            if (report.emptiedFromTrash == report.removedCount) {
                ending = QStringLiteral(" from the Trash.");
            } else {
                lead = QStringLiteral("Moved ");
                ending = QStringLiteral(" to the Trash.");
                lines.trashNote = QStringLiteral("The space comes back when you empty the Trash.");
            }
        }
        lines.success = lead + itemCountText(report.removedCount) + QStringLiteral(" (") + sizeText(report.removedBytes)
            + QStringLiteral(")") + ending;
    }
    if (!report.failures.empty()) {
        // The verb follows the count: exactly one failure reads "is", any other count reads "are".
        const auto count = static_cast<std::int64_t>(report.failures.size());
        lines.failure = itemCountText(count) + QStringLiteral(" couldn\u2019t be removed and ")
            + (count == 1 ? QStringLiteral("is") : QStringLiteral("are")) + QStringLiteral(" still staged.");
    }
    return lines;
}

QString reportAnnouncement(const StagingModel::Report& report)
{
    const RemovalReportLines lines = reportLines(report);
    QStringList said;
    for (const std::optional<QString>& line : {lines.success, lines.failure}) {
        if (line) {
            said << *line;
        }
    }
    return said.join(QLatin1Char(' '));
}

} // namespace bytemere
