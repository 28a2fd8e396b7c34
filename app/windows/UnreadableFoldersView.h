// The sheet listing every folder of the scan that could not be opened, with "Copy Paths" and "Done".
// It shows the list it is given; the main window refreshes it while the scan goes on.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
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

    [[nodiscard]] QLabel* headerLabel() const { return header_; }
    [[nodiscard]] QListWidget* list() const { return list_; }
    [[nodiscard]] QPushButton* copyButton() const { return copyButton_; }
    [[nodiscard]] QPushButton* doneButton() const { return doneButton_; }

private:
    std::string home_;
    std::vector<std::string> paths_;
    QLabel* header_;
    QListWidget* list_;
    QPushButton* copyButton_;
    QPushButton* doneButton_;
};

} // namespace bytemere
