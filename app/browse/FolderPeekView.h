// The folder peek on screen: "Largest items inside" with a proportional bar and the size of each, or
// "No contents scanned". Thin over FolderPeek; it asks its source for entries, never the disk.
#pragma once

#include "app/model/browse/FolderPeek.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QStackedLayout;

namespace bytemere {

class FolderPeekView final : public QWidget {
    Q_OBJECT

public:
    using Source = std::function<std::vector<FolderPeekEntry>()>;

    explicit FolderPeekView(QWidget* parent = nullptr);

    // Shows the entries of `source` now and on every refresh.
    void setSource(Source source);
    // Asks the source again: the scanned tree changed.
    void refresh();

    [[nodiscard]] const std::vector<FolderPeekEntry>& entries() const { return entries_; }
    [[nodiscard]] bool showsNoContents() const;

private:
    Source source_;
    std::vector<FolderPeekEntry> entries_;
    QStackedLayout* pages_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QWidget* listPage_ = nullptr;
    QListWidget* list_ = nullptr;
};

} // namespace bytemere
