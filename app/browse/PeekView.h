// The content of the peek panel for one item: a header with icon, name, facts and the reason there is
// no system preview; the preview area (the folder peek, the file's text or hex dump, or a placeholder);
// and a bar of actions. What it shows comes from PeekPresentation; the item's disk facts come from a
// PeekLoader, so the view never waits for or asks the disk itself.
#pragma once

#include "app/model/browse/FolderPeek.h"
#include "app/model/browse/PeekPresentation.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace bytemere {

class FolderPeekView;
class PeekLoader;
class WrappingText;

// What a peek view needs of the application, handed in by whoever creates it.
struct PeekServices {
    PeekLoader* loader = nullptr; // must outlive the view
    bool demonstrationMode = false; // never touch the disk
    bool systemPreviewAvailable = false;
    // The scanned entries of a folder item.
    std::function<std::vector<FolderPeekEntry>(const PeekItem&)> folderEntries;
    std::function<void(const std::string& path)> reveal;
    std::function<void(const std::string& path, const DefaultApplication& application)> openWith;
    std::function<void(const PeekItem& item)> tryPreview;
};

class PeekView final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize minimumContentSize {380, 300};

    explicit PeekView(PeekServices services, QWidget* parent = nullptr);

    // Shows `item`; a different item (any field) starts a new load and drops the old one's result.
    void setItem(const PeekItem& item);
    [[nodiscard]] const PeekState& state() const { return state_; }
    // Loads the current item again (it is shown anew after the panel was closed).
    void reload();

    // Lists the folder's entries again: the scanned tree changed.
    void refreshFolder();

    [[nodiscard]] PeekArea area() const { return peekArea(state_); }
    // The text or dump shown in the preview area.
    [[nodiscard]] QString previewText() const;
    // The title of the placeholder in the preview area ("Empty file", "Can't read this file").
    [[nodiscard]] QString unavailableTitle() const;

signals:
    // The load of the current item finished (or was skipped) and the view shows its result.
    void loaded();

private:
    // The icon, the name, the facts and the message above the preview area.
    [[nodiscard]] QHBoxLayout* buildHeader();
    // A text file's page: its caption over the text.
    [[nodiscard]] QWidget* buildTextPage(QWidget* areaHost);
    // Reveal, Try Preview and Open With, none of which takes the keyboard.
    [[nodiscard]] QHBoxLayout* buildActions();
    void startLoad();
    void apply(PeekFacts facts);
    void render();

    PeekServices services_;
    PeekState state_;
    std::uint64_t generation_ = 0;
    bool hasItem_ = false;

    QLabel* icon_ = nullptr;
    WrappingText* name_ = nullptr;
    QGridLayout* rows_ = nullptr;
    QLabel* message_ = nullptr;
    QStackedLayout* area_ = nullptr;
    FolderPeekView* folder_ = nullptr;
    QWidget* textPage_ = nullptr;
    QLabel* caption_ = nullptr;
    QWidget* captionDivider_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QWidget* loadingPage_ = nullptr;
    QWidget* unavailablePage_ = nullptr;
    QPushButton* reveal_ = nullptr;
    QPushButton* tryPreview_ = nullptr;
    QPushButton* open_ = nullptr;
};

} // namespace bytemere
