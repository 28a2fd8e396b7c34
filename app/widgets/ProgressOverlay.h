// A rounded, lightly translucent panel with a progress bar and a line of text under it, centred over
// its parent while long work runs there.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace bytemere {

class ProgressOverlay final : public QWidget {
    Q_OBJECT

public:
    explicit ProgressOverlay(QWidget* parent);

    // Shows `fraction` (0 to 1) and `text`, centred over the parent and above its other children.
    void showProgress(double fraction, const QString& text);
    // Centres the panel over its parent; the parent calls it as it is resized.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QProgressBar* bar_;
    QLabel* text_;
};

} // namespace bytemere
