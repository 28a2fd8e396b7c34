// What a screen reader is told of changes the focus doesn't show: items staged or unstaged by the user,
// the end of a scan and the outcome of a removal ("Moved 2 items (156.4 MB) to the Trash.", and its
// failures), each as one short sentence.
#pragma once

#include <QObject>
#include <QString>

#include <string>
#include <vector>

namespace bytemere {

class AppModel;

class ChangeAnnouncements final : public QObject {
    Q_OBJECT

public:
    // `app` must outlive this.
    explicit ChangeAnnouncements(AppModel& app, QObject* parent = nullptr);

    // "Staged “node_modules”", "Staged 3 items"; "Unstaged …" as well.
    [[nodiscard]] static QString stagingText(bool staged, const std::vector<std::string>& paths);

signals:
    void announced(const QString& message);

private:
    void scanEnded();
    void removalEnded();

    AppModel& app_;
};

} // namespace bytemere
