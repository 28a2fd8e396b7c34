// What a screen reader is told of changes the focus doesn't show: items staged or unstaged by the user,
// items marked reviewed or their marks taken away, the end of a scan and the outcome of a removal ("Moved 2 items
// (156.4 MB) to the Trash.", and its failures), each as one short sentence.
#pragma once

#include "app/model/app/StagingModel.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace bytemere {

class AppModel;

class ChangeAnnouncements final : public QObject {
    Q_OBJECT

public:
    // What a removal's report comes to, as the staged summary writes it ("Moved 2 items (156.4 MB) to the
    // Trash." and its failures); empty: nothing to tell.
    using RemovalText = std::function<QString(const StagingModel::Report&)>;

    // `app` must outlive this.
    ChangeAnnouncements(AppModel& app, RemovalText removalText, QObject* parent = nullptr);

    // "Staged “node_modules”", "Staged 3 items"; "Unstaged …" as well.
    [[nodiscard]] static QString stagingText(bool staged, const std::vector<std::string>& paths);
    // "Marked “node_modules” as reviewed", "Marked 3 items as reviewed"; "Removed the review mark of
    // “node_modules”", "Removed 3 review marks".
    [[nodiscard]] static QString reviewText(bool marked, const std::vector<std::string>& paths);

signals:
    void announced(const QString& message);

private:
    void scanEnded();
    void removalEnded();

    AppModel& app_;
    RemovalText removalText_;
};

} // namespace bytemere
