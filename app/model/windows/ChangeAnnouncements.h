// What a screen reader is told of changes the focus doesn't show: items staged or unstaged by the user,
// and the end of a scan, each as one short sentence.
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

    AppModel& app_;
};

} // namespace bytemere
