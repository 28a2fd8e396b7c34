/*
 * Turns user actions and finished runs into short texts and sends each one out through the
 * announced signal. The constructor subscribes to staging, unstaging, marking and unmarking by the
 * user; their path lists are worded with a quoted name for exactly one path and a locale-grouped
 * count otherwise. It also subscribes to the end of a scan and of a removal run, which read their
 * summary or report back from the app model. The removal wording comes from the removalText
 * function passed in, and an empty result from it is not announced.
 */
#include "app/model/windows/ChangeAnnouncements.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/ReviewMarksModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/PlainText.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/platform/FileAccess.h"
#include "core/platform/LocaleFormat.h"

namespace bytemere {

// `removalText` is stored and called once for each finished removal that leaves a report.
ChangeAnnouncements::ChangeAnnouncements(AppModel& app, RemovalText removalText, QObject* parent)
    : QObject(parent)
    , app_(app)
    , removalText_(std::move(removalText))
{
    connect(&app.staging(), &StagingModel::stagedByUser, this,
        [this](const std::vector<std::string>& paths) { emit announced(stagingText(true, paths)); });
    connect(&app.staging(), &StagingModel::unstagedByUser, this,
        [this](const std::vector<std::string>& paths) { emit announced(stagingText(false, paths)); });
    connect(&app.reviewMarksModel(), &ReviewMarksModel::markedByUser, this,
        [this](const std::vector<std::string>& paths) { emit announced(reviewText(true, paths)); });
    connect(&app.reviewMarksModel(), &ReviewMarksModel::unmarkedByUser, this,
        [this](const std::vector<std::string>& paths) { emit announced(reviewText(false, paths)); });
    connect(&app.session(), &ScanSessionModel::scanFinished, this, &ChangeAnnouncements::scanEnded);
    connect(&app.staging(), &StagingModel::removalFinished, this, &ChangeAnnouncements::removalEnded);
}

QString ChangeAnnouncements::stagingText(bool staged, const std::vector<std::string>& paths)
{
    const QString verb = staged ? QStringLiteral("Staged") : QStringLiteral("Unstaged");
    // Exactly one path is announced by its last component in curly quotes, such as “Caches”; an
    // empty list or several paths fall through to the count wording.
    if (paths.size() == 1) {
        return verb + QStringLiteral(" “") + plainText::shownName(platform::lastComponent(paths.front()))
            + QStringLiteral("”");
    }
    return verb + QLatin1Char(' ')
        + plainText::fromBytes(platform::groupedInteger(static_cast<std::int64_t>(paths.size())))
        + QStringLiteral(" items");
}

QString ChangeAnnouncements::reviewText(bool marked, const std::vector<std::string>& paths)
{
    if (paths.size() == 1) {
        const QString name
            = QStringLiteral("“") + plainText::shownName(platform::lastComponent(paths.front())) + QStringLiteral("”");
        return marked ? QStringLiteral("Marked ") + name + QStringLiteral(" as reviewed")
                      : QStringLiteral("Removed the review mark of ") + name;
    }
    // With any number of paths other than one, the count is grouped for the locale and the wording
    // names items or review marks.
    const QString count = plainText::fromBytes(platform::groupedInteger(static_cast<std::int64_t>(paths.size())));
    return marked ? QStringLiteral("Marked ") + count + QStringLiteral(" items as reviewed")
                  : QStringLiteral("Removed ") + count + QStringLiteral(" review marks");
}

void ChangeAnnouncements::scanEnded()
{
    const std::optional<ScanSummary>& summary = app_.session().summary();
    // A finished scan that left no summary is not announced.
    if (!summary) {
        return;
    }
    // A cancelled scan still reports its count and size, only with "stopped" in place of
    // "finished".
    const QString said = summary->wasCancelled ? QStringLiteral("Scan stopped: ") : QStringLiteral("Scan finished: ");
    const std::string count = platform::groupedInteger(summary->totalCount);
    // Only a total of exactly one reads "item"; 0 and every other count read "items".
    emit announced(said + plainText::fromBytes(count)
        + (summary->totalCount == 1 ? QStringLiteral(" item, ") : QStringLiteral(" items, "))
        + plainText::fromBytes(platform::fileSizeText(summary->totalBytes)));
}

void ChangeAnnouncements::removalEnded()
{
    const std::optional<StagingModel::Report>& report = app_.staging().lastReport();
    if (!report) {
        return;
    }
    // An empty text from removalText_ means there is nothing to say, as with reportAnnouncement
    // for a report that has neither a success nor failures.
    if (const QString said = removalText_(*report); !said.isEmpty()) {
        emit announced(said);
    }
}

} // namespace bytemere
