#include "app/browse/InspectorView.h"

#include "app/browse/DetailsSheet.h"
#include "app/browse/InspectorItemPanel.h"
#include "app/browse/InspectorWidgets.h"
#include "app/browse/MultiSelectionInspector.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/browse/InspectorExplanation.h"
#include "app/model/common/CategorySafety.h"
#include "app/model/recommendations/CreateRecognizerForm.h"
#include "app/model/session/DirNode.h"
#include "app/platform/FileRevealer.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/AccessibilityMute.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/Typography.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace bytemere {

using namespace inspector;

namespace {

constexpr int listedLimit = 8;

} // namespace

FileCategory suggestedCategory(const DirNode* node)
{
    if (node == nullptr) {
        return FileCategory::other;
    }
    return dominantCategory(node->bytesByCategory()).value_or(FileCategory::other);
}

InspectorView::InspectorView(AppModel& app, FileRevealer& revealer, QWidget* parent, Parts parts)
    : QWidget(parent)
    , app_(app)
    , revealer_(revealer)
    , parts_(std::move(parts))
    , explanation_(InspectorExplanation::attach(app, this))
    , scroll_(new QScrollArea(this))
{
    setObjectName(QStringLiteral("inspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of Tab, where it would show nothing: the controls in it are, and it scrolls to them.
    scroll_->setFocusPolicy(Qt::NoFocus);
    keepFocusInView(*scroll_);
    layout->addWidget(scroll_);

    // Once nothing more pressing waits (for a window built ahead, while the welcome window does).
    QTimer::singleShot(0, this, [this] { InspectorItemPanel::renderSymbolsAhead(*this); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && isAncestorOf(now)) {
            unheard_ = false;
        }
    });
    connect(&app_, &AppModel::sidebarSelectionChanged, this, &InspectorView::refresh);
    connect(&app_, &AppModel::multiSelectionChanged, this, [this] {
        ++selectionVersion_;
        refresh();
    });
    connect(&app_, &AppModel::targetChanged, this, &InspectorView::refresh);
    connect(&app_, &AppModel::reviewIndexChanged, this, &InspectorView::refresh);
    connect(&app_, &AppModel::heuristicsChanged, this, &InspectorView::refresh);
    connect(&app_.staging(), &StagingModel::fileChanged, this, &InspectorView::refresh);
    connect(explanation_, &InspectorExplanation::explanationChanged, this, &InspectorView::refresh);
    connect(explanation_, &InspectorExplanation::isEnrichingChanged, this, &InspectorView::refresh);
    connect(explanation_, &InspectorExplanation::modelUnavailableReasonChanged, this, &InspectorView::refresh);
    refresh();
}

QWidget* InspectorView::body() const
{
    return scroll_->widget();
}

void InspectorView::showDetails()
{
    if (!app_.target()) {
        return;
    }
    if (details_ == nullptr) {
        details_ = new DetailsSheet(app_, *explanation_, this, parts_.recognizerDetail);
        details_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Its window and its focus are told; the many texts showing with it are not, one by one: a reader
    // reads the sheet when it comes.
    {
        const AccessibilityMute mute;
        details_->open();
    }
    tellShown(*details_, true);
}

void InspectorView::showCreateRecognizer()
{
    const std::optional<InspectorTarget>& target = app_.target();
    if (!target || !parts_.createRecognizer) {
        return;
    }
    const RecognizerTarget location {target->path, target->name, target->isDirectory};
    parts_.createRecognizer(this, location, explanation_->explanation(), suggestedCategory(app_.targetNode(*target)),
        [this](const HeuristicRule& rule) {
            if (app_.target()) {
                app_.updateTarget([&rule](InspectorTarget& changed) { changed.ruleID = rule.id; });
            }
        });
}

std::string InspectorView::bodyKey() const
{
    // The staged summary stands in place of whatever is selected.
    if (app_.sidebarSelection() == SidebarItem::staged()) {
        return "staged";
    }
    std::string key;
    if (app_.multiSelection().size() >= 2) {
        key += "multiple:" + std::to_string(selectionVersion_);
    } else if (const std::optional<InspectorTarget>& target = app_.target()) {
        key += (target->isDirectory ? "folder:" : "file:") + target->path;
    } else {
        key += "empty";
    }
    return key;
}

void InspectorView::refresh()
{
    std::string key = bodyKey();
    if (key == bodyKey_) {
        // The same item: its panel shows the new values in place (unheard while no reader has been in it);
        // the other bodies follow their models.
        if (itemPanel_ != nullptr && unheard_) {
            const AccessibilityMute mute;
            itemPanel_->refresh();
        } else if (itemPanel_ != nullptr) {
            itemPanel_->refresh();
        }
        return;
    }
    bodyKey_ = std::move(key);

    // A button of the old body may be the sender of this change: it goes once its handler is done.
    // The old body leaves unheard: a screen reader would ask after its objects when they are gone. The new
    // body is built and shown unheard too: each of its texts and carets would otherwise tell its own news,
    // dozens for every row arrowed through in the outline, and a reader flooded with them drops some, the
    // row itself among them. Its show is not told either: an unnamed pane's news tells a reader nothing.
    // What it shows is read whole when the reader goes there.
    QWidget* body = nullptr;
    {
        const AccessibilityMute mute;
        if (QWidget* old = scroll_->takeWidget()) {
            old->hide();
            old->deleteLater();
        }
        itemPanel_ = nullptr;
        const bool staged = app_.sidebarSelection() == SidebarItem::staged();
        const bool multiple = app_.multiSelection().size() >= 2;
        if (staged) {
            body = stagedContent();
        } else if (multiple) {
            body = new MultiSelectionInspector(app_, revealer_, app_.multiSelection(), listedLimit);
        } else if (app_.target()) {
            body = itemPanel(nullptr);
        } else {
            body = emptyState();
        }
        scroll_->setWidget(body);
    }
    unheard_ = true;
}

QWidget* InspectorView::stagedContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("stagedContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (parts_.stagedSummary) {
        column->addWidget(parts_.stagedSummary(content));
    }
    column->addStretch(1);
    return content;
}

QWidget* InspectorView::emptyState()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("noSelection"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    column->addStretch(1);
    const int iconSize = QFontMetrics(typography::font(TextStyle::largeTitle)).height() * 3 / 2;
    auto* icon = new QLabel(empty);
    icon->setPixmap(symbolPixmap(QStringLiteral("sidebar.right"), iconSize,
        typography::foreground(Emphasis::secondary, empty->palette()), devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = boldLabel(QStringLiteral("No selection"), TextStyle::title3, empty);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel* description = typography::plainLabel(
        QStringLiteral("Select an item to see why it's here."), TextStyle::callout, Emphasis::secondary, empty);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    column->addWidget(description);
    column->addStretch(1);
    return empty;
}

QWidget* InspectorView::itemPanel(QWidget* parent)
{
    InspectorItemPanel::Actions actions;
    actions.showDetails = [this] { showDetails(); };
    actions.showCreateRecognizer = [this] { showCreateRecognizer(); };
    itemPanel_ = new InspectorItemPanel(app_, *explanation_, revealer_, std::move(actions), parent);
    return itemPanel_;
}

} // namespace bytemere
