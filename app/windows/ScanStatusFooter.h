// The panel at the foot of the sidebar: while a scan runs, a spinner, the running counts, the folder
// being read and "Stop"; afterwards the totals, whether the scan was stopped, and "Rescan"; whenever
// folders could not be read, an orange button that opens their list. It shows a State and reports
// its buttons through signals; the main window binds both to the scan session.
#pragma once

#include "app/model/windows/ScanStatusTexts.h"
#include "core/scan/ScanEvent.h"

#include <QFrame>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace bytemere {

class BusyIndicator;

class ScanStatusFooter : public QFrame {
    Q_OBJECT

public:
    struct State {
        bool isScanning = false;
        std::optional<ScanProgress> progress {};
        std::optional<ScanSummary> summary {};
        std::optional<ScanStatusTexts::Totals> root {};
        std::int64_t inaccessibleCount = 0;
        // Why the last scan could not start, shown in place of empty totals.
        std::optional<std::string> failureMessage {};

        bool operator==(const State&) const = default;
    };

    // `home` is written as "~" in the path popover.
    explicit ScanStatusFooter(std::string home, QWidget* parent = nullptr);

    void setState(const State& state);
    [[nodiscard]] const State& state() const { return state_; }

    // The parts, for tests.
    [[nodiscard]] QLabel* progressLabel() const { return progressLabel_; }
    [[nodiscard]] QLabel* pathLabel() const { return pathLabel_; }
    [[nodiscard]] QLabel* summaryLabel() const { return summaryLabel_; }
    [[nodiscard]] QLabel* stoppedLabel() const { return stoppedLabel_; }
    [[nodiscard]] QPushButton* stopButton() const { return stopButton_; }
    [[nodiscard]] QPushButton* rescanButton() const { return rescanButton_; }
    [[nodiscard]] QPushButton* unreadableButton() const { return unreadableButton_; }
    [[nodiscard]] QWidget* pathPopover() const { return popover_; }

signals:
    void stopRequested();
    void rescanRequested();
    void unreadableRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Scanning: spinner and counts, the folder being read, "Stop".
    [[nodiscard]] QWidget* buildScanningBlock();
    // Finished: totals, whether it was stopped, "Rescan".
    [[nodiscard]] QWidget* buildFinishedBlock();
    void showPopover(bool show);

    std::string home_;
    State state_;
    QWidget* scanningBlock_;
    QWidget* finishedBlock_;
    BusyIndicator* spinner_;
    QLabel* progressLabel_;
    QLabel* pathLabel_;
    QLabel* summaryLabel_;
    QLabel* stoppedLabel_;
    QPushButton* stopButton_;
    QPushButton* rescanButton_;
    QPushButton* unreadableButton_;
    QWidget* popover_;
    QLabel* popoverLabel_;
};

} // namespace bytemere
