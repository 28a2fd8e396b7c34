// The sheet listing every folder of the scan that could not be opened, with "Copy Paths" and "Done";
// one row's full path is copied with Ctrl+C or its menu's "Copy Path". It shows the list it is given;
// the main window refreshes it while the scan goes on.
#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace bytemere {

class UnreadableFoldersView : public QDialog {
    Q_OBJECT

public:
    // `home` is written as "~" in the rows.
    explicit UnreadableFoldersView(std::string home, QWidget* parent = nullptr);

    // The folders' absolute paths, in the order they are listed, and the count for the header.
    void setFolders(std::vector<std::string> paths, std::int64_t count);
    [[nodiscard]] const std::vector<std::string>& folders() const { return paths_; }

    // Writes the full paths, one per line, to the clipboard.
    void copyPaths() const;
    // The full path of the selected row; absent when no row is selected.
    [[nodiscard]] std::optional<std::string> selectedPath() const;
    // Writes the selected row's full path to the clipboard; nothing without a selected row.
    void copySelectedPath() const;
    // The menu of the selected row ("Copy Path"); nullptr when no row is selected. The caller owns it.
    [[nodiscard]] QMenu* makeRowMenu();

    [[nodiscard]] QLabel* headerLabel() const { return header_; }
    [[nodiscard]] QListWidget* list() const { return list_; }
    [[nodiscard]] QPushButton* copyButton() const { return copyButton_; }
    [[nodiscard]] QPushButton* doneButton() const { return doneButton_; }

protected:
    // Ctrl+C in the list copies the selected row's full path, not the "~" form it shows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string home_;
    std::vector<std::string> paths_;
    QLabel* header_;
    QListWidget* list_;
    QPushButton* copyButton_;
    QPushButton* doneButton_;
};

} // namespace bytemere
