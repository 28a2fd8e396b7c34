// One recognizer rule presented to the user: its title and origin, safety and category capsules,
// explanation, details and "Learn more" link, the criteria it recognizes paths by and what it matched
// in the current scan (following the scan as it runs). RecognizerDetailView scrolls the content;
// RecognizerDetailSheet is the sheet around it with "Done". They change nothing.
#pragma once

#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/HeuristicRule.h"

#include <QDialog>
#include <QScrollArea>
#include <QUrl>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace bytemere {

class AppModel;

class RecognizerDetailContent final : public QWidget {
    Q_OBJECT

public:
    // `app` must outlive the view.
    RecognizerDetailContent(AppModel& app, HeuristicRule rule, QWidget* parent = nullptr);

    [[nodiscard]] const HeuristicRule& rule() const noexcept { return rule_; }

signals:
    // "Learn more" was clicked; the address is always http or https. Opened in the browser unless the
    // owner disconnects it.
    void learnMoreRequested(const QUrl& address);

private:
    // The category tile, the title and where the recognizer comes from.
    [[nodiscard]] QHBoxLayout* makeHeader();
    [[nodiscard]] QToolButton* makeLearnMoreLink(const QString& address);
    // "Recognized by" and the lines of the recognizer's match.
    [[nodiscard]] QVBoxLayout* makeCriteria();
    void refreshScanSection();

    AppModel& app_;
    HeuristicRule rule_;
    QWidget* scanSection_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QVBoxLayout* scanHolder_ = nullptr;
};

class RecognizerDetailView final : public QScrollArea {
    Q_OBJECT

public:
    RecognizerDetailView(AppModel& app, HeuristicRule rule, QWidget* parent = nullptr);

    [[nodiscard]] RecognizerDetailContent& content() const noexcept { return *content_; }

private:
    RecognizerDetailContent* content_;
};

// A fixed 460 × 540 sheet: the detail view, a divider and "Done" (the default button), which closes it.
class RecognizerDetailSheet final : public QDialog {
    Q_OBJECT

public:
    RecognizerDetailSheet(AppModel& app, HeuristicRule rule, QWidget* parent = nullptr);

    [[nodiscard]] RecognizerDetailView& view() const noexcept { return *view_; }

private:
    RecognizerDetailView* view_;
};

// The category's symbol in its colour on a 40-point rounded tile of the colour at 0.15.
[[nodiscard]] QWidget* makeCategoryTile(FileCategory category, QWidget* parent);

// Opens the sheet window-modal over `parent`'s window and returns it; it frees itself when closed.
RecognizerDetailSheet* openRecognizerDetailSheet(QWidget* parent, AppModel& app, const HeuristicRule& rule);

} // namespace bytemere
