// The floating tool window that hosts the peek view. It never takes the keyboard focus, so the main
// window keeps it while the panel follows the selection; closing it only hides it.
#pragma once

#include <QWidget>

namespace bytemere {

class PeekView;
class Settings;

class PeekPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize initialSize {560, 520};
    static constexpr QSize minimumPanelSize {380, 300};
    // The settings key of the saved frame.
    static constexpr const char* autosaveName = "BytemerePeekPanel";

    // Takes ownership of `view`. `owner` is the window the panel floats above (may be null); the frame
    // is restored from and saved to `settings` when given.
    PeekPanel(PeekView* view, QWidget* owner, Settings* settings);
    ~PeekPanel() override;

    [[nodiscard]] PeekView* view() const { return view_; }

    // Hides the panel for good: it does not come back when the application is activated again.
    void dismiss();

signals:
    void hidden();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void saveFrame();

    PeekView* view_;
    Settings* settings_;
    // Hidden while another application is active, to be shown again when this one is.
    bool hiddenByDeactivation_ = false;
};

} // namespace bytemere
