/*
 * Builds the two sets of part factories that the main window is assembled from. placeholderParts
 * fills each slot with a PlaceholderView titled after that slot. defaultMainWindowParts starts
 * from that set and overwrites slots with the real views, so any slot it does not assign keeps its
 * placeholder. The helpers in the anonymous namespace give views their shared wiring:
 * itemListActions bundles the preview, staging and reveal callbacks that lists receive,
 * namedAfterScope keeps an accessible name in step with the scope, and mapPart points a map's keys
 * at its canvas. Window extensions are appended here in a fixed order and run by the window once
 * it is built.
 */
#include "app/windows/MainWindowParts.h"

#include "app/browse/CategoryListView.h"
#include "app/browse/InspectorView.h"
#include "app/browse/QuickLookController.h"
#include "app/browse/TreeListView.h"
#include "app/maps/BlockTreemapView.h"
#include "app/maps/IcicleView.h"
#include "app/maps/VoronoiMapView.h"
#include "app/model/app/AppCommands.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/Settings.h"
#include "app/model/app/StagingCommands.h"
#include "app/model/common/PlainText.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/model/staging/StagedSummary.h"
#include "app/model/windows/ChangeAnnouncements.h"
#include "app/platform/FileRevealer.h"
#include "app/recommendations/CreateRecognizerSheet.h"
#include "app/recommendations/RecognizerDetailView.h"
#include "app/recommendations/RecommendationSummaryView.h"
#include "app/recommendations/RecommendationsView.h"
#include "app/recommendations/SettingsView.h"
#include "app/staging/StagedItemsView.h"
#include "app/staging/StagedSummaryInspector.h"
#include "app/widgets/Announcer.h"
#include "app/widgets/PlaceholderView.h"
#include "app/windows/MainWindow.h"
#include "app/windows/MenuCommands.h"
#include "app/windows/ScopeBar.h"
#include "app/windows/SidebarView.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace bytemere {
namespace {

// The title is captured by value, so each call of the returned factory builds a fresh
// PlaceholderView showing it, whatever the context.
PartFactory placeholder(const QString& title)
{
    return [title](const MainWindowContext&, QWidget* parent) { return new PlaceholderView(title, parent); };
}

// Space, Delete, the preview menu item and revealing in the file manager, as every list has them.
ItemListActions itemListActions(QWidget& window, AppModel& app)
{
    ItemListActions actions;
    // The lambdas capture the window and the model by reference, so the actions hold only while
    // both live. On each press previewController finds the window's controller, or makes it on
    // first use.
    actions.quickLookKey = [&window, &app] { return toggleQuickLook(previewController(window, app), app); };
    actions.stageSubject = [&app] { toggleStagingSubject(app); };
    actions.quickLookPaths = [&window, &app](const std::vector<std::string>& paths) {
        // When the paths give no menu item, nothing happens; otherwise any open preview is
        // replaced by the item's entries rather than toggled.
        if (std::optional<PreviewMenuItem> item = previewMenuItem(app, paths)) {
            previewInstead(previewController(window, app), app, item->items);
        }
    };
    actions.reveal = [](const std::vector<std::string>& paths) { desktopRevealer().reveal(paths); };
    return actions;
}

// A map's canvas takes the keyboard's focus for the whole map, so it says what it is: "Treemap of dev";
// the outline is the scope's "Contents of dev".
void namedAfterScope(QWidget& view, AppModel& app, const QString& kind)
{
    // The name is recomputed on each call: once now and again on every scope or root change, so it
    // never lags the folder shown.
    const auto name = [&view, &app, kind] {
        const DirNode* scope = app.scopeNode();
        // With no scope node, the name is the bare kind, e.g. "Treemap".
        if (scope == nullptr) {
            view.setAccessibleName(kind);
            return;
        }
        // A node with an empty name is named by its path instead, passed through shownName as a
        // name would be.
        const QString folder
            = plainText::shownName(scope->name().empty() ? std::string_view(scope->path()) : scope->name());
        view.setAccessibleName(kind + QStringLiteral(" of ") + folder);
    };
    // The view is the connection's context, so the lambda, which holds a reference to the view,
    // stops being called once the view is destroyed, though the model lives on.
    QObject::connect(&app, &AppModel::scopeNodeIDChanged, &view, name);
    QObject::connect(&app.session(), &ScanSessionModel::rootChanged, &view, name);
    name();
}

// A screen reader hears what the user staged or unstaged and how a scan ended.
void announcesChanges(MainWindow& window, const MainWindowContext& context)
{
    // The announcer is parented to the window; the ChangeAnnouncements' announced signal is routed
    // to it.
    auto* announcer = new Announcer(&window);
    auto* announcements = new ChangeAnnouncements(context.app, &reportAnnouncement, announcer);
    QObject::connect(announcements, &ChangeAnnouncements::announced, announcer, &Announcer::announce);
}

// A map: Delete and Space act on the selection while its canvas has the focus, which the view hands it
// when shown, so that the keys reach it and its ring shows.
template <typename View>
QWidget* mapPart(const MainWindowContext& context, QWidget* parent, const QString& kind)
{
    // Staging keys go on the canvas rather than the view, because the canvas is what holds the
    // keyboard.
    auto* view = new View(context.app, parent);
    stagesOnDelete(&view->canvas(), context.app);
    // Focusing the view, as the window does when it shows the part, moves the focus on to the
    // canvas.
    view->setFocusProxy(&view->canvas());
    namedAfterScope(view->canvas(), context.app, kind);
    return view;
}

} // namespace

MainWindowParts placeholderParts()
{
    MainWindowParts parts;
    // The sidebar placeholder has an empty title.
    parts.sidebar = [](const MainWindowContext&, QWidget* parent) { return new PlaceholderView({}, parent); };
    parts.inspector = placeholder(QStringLiteral("Inspector"));
    // One placeholder per mode, titled with the mode's title converted from its bytes.
    for (MainMode mode : allMainModes) {
        const std::string_view name = title(mode);
        parts.modes[mode] = placeholder(plainText::fromBytes(name));
    }
    parts.recommendations = placeholder(QStringLiteral("Recommendations"));
    parts.staged = placeholder(QStringLiteral("Staged"));
    parts.category = [](const MainWindowContext&, FileCategory category, QWidget* parent) {
        const std::string name(displayName(category));
        return new PlaceholderView(QString::fromStdString(name), parent);
    };
    parts.recommendation = [](const MainWindowContext&, const std::string& ruleID, QWidget* parent) {
        return new PlaceholderView(QString::fromStdString(ruleID), parent);
    };
    // A working minimal settings window with one check box bound both ways: toggling writes the
    // setting, and a change made elsewhere updates the box. Because setChecked with the box's
    // current value emits no toggled signal, a round trip stops after one pass.
    parts.settingsWindow = [](AppModel&, Settings& settings) -> QWidget* {
        // The window has no parent: it is a top-level window and the caller owns it.
        auto* window = new QWidget;
        window->setWindowTitle(QStringLiteral("Settings"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(20, 20, 20, 20);
        auto* experimental = new QCheckBox(QStringLiteral("Show experimental views"), window);
        experimental->setChecked(settings.showExperimentalViews());
        QObject::connect(experimental, &QCheckBox::toggled, &settings, &Settings::setShowExperimentalViews);
        QObject::connect(&settings, &Settings::showExperimentalViewsChanged, experimental, &QCheckBox::setChecked);
        layout->addWidget(experimental);
        return window;
    };
    return parts;
}

MainWindowParts defaultMainWindowParts()
{
    // Starting from the placeholders means every slot holds a factory even before a real view is
    // assigned to it.
    MainWindowParts parts = placeholderParts();
    // Each view built later replaces its placeholder here, one line each.
    parts.sidebar
        = [](const MainWindowContext& context, QWidget* parent) { return new SidebarView(context.app, parent); };
    parts.scopeBar
        = [](const MainWindowContext& context, QWidget* parent) { return new ScopeBar(context.app, parent); };
    // The extensions are appended in this order: menu commands, then preview following, then
    // announcements.
    parts.extensions.push_back(installMenuCommands);
    parts.extensions.push_back(previewFollowsSelection);
    parts.extensions.push_back(announcesChanges);
    parts.category = [](const MainWindowContext& context, FileCategory category, QWidget* parent) -> QWidget* {
        // parent->window() is the top-level window holding the part, which is where the list's
        // preview controller lives; parent must not be null.
        return new CategoryListView(context.app, category, itemListActions(*parent->window(), context.app), parent);
    };
    parts.modes[MainMode::tree] = [](const MainWindowContext& context, QWidget* parent) -> QWidget* {
        auto* view = new TreeListView(context.app, itemListActions(*parent->window(), context.app), parent);
        // The name goes on the list inside the view, e.g. "Contents of dev" while dev is the
        // scope.
        namedAfterScope(view->list(), context.app, QStringLiteral("Contents"));
        return view;
    };
    parts.modes[MainMode::blocks] = [](const MainWindowContext& context, QWidget* parent) -> QWidget* {
        auto* view = new BlockTreemapView(context.app, parent);
        // The block treemap has no separate canvas, so the view itself takes the staging keys and
        // the name.
        stagesOnDelete(view, context.app);
        namedAfterScope(*view, context.app, QStringLiteral("Treemap"));
        return view;
    };
    parts.settingsWindow = [](AppModel& app, Settings& settings) { return makeSettingsWindow(app, settings); };
    parts.staged = [](const MainWindowContext& context, QWidget* parent) -> QWidget* {
        return new StagedItemsView(context.app, itemListActions(*parent->window(), context.app), parent);
    };
    parts.modes[MainMode::map] = [](const MainWindowContext& context, QWidget* parent) {
        return mapPart<VoronoiMapView>(context, parent, QStringLiteral("Voronoi"));
    };
    parts.modes[MainMode::icicle] = [](const MainWindowContext& context, QWidget* parent) {
        return mapPart<IcicleView>(context, parent, QStringLiteral("Icicle"));
    };
    parts.recommendations = [](const MainWindowContext& context, QWidget* parent) -> QWidget* {
        return new RecommendationsView(context.app, itemListActions(*parent->window(), context.app), parent);
    };
    parts.recommendation
        = [](const MainWindowContext& context, const std::string& ruleID, QWidget* parent) -> QWidget* {
        return new RecommendationSummaryView(
            context.app, ruleID, itemListActions(*parent->window(), context.app), parent);
    };
    // Only a pane that is a RecommendationSummaryView can switch in place; any other pane, such as
    // a placeholder, returns false so that a new pane is made.
    parts.showOtherRecommendation = [](QWidget& pane, const std::string& ruleID) {
        auto* summary = qobject_cast<RecommendationSummaryView*>(&pane);
        if (summary != nullptr) {
            summary->showRecommendation(ruleID);
        }
        return summary != nullptr;
    };
    parts.inspector = [](const MainWindowContext& context, QWidget* parent) -> QWidget* {
        InspectorView::Parts inspectorParts;
        // These lambdas capture the AppModel reference itself rather than `context`, a parameter
        // that may not outlive this call, so they stay valid after the factory returns.
        inspectorParts.stagedSummary
            = [&app = context.app](QWidget* holder) -> QWidget* { return new StagedSummaryInspector(app, holder); };
        inspectorParts.createRecognizer = [&app = context.app](QWidget* parent, const RecognizerTarget& target,
                                              const std::optional<Explanation>& explanation, FileCategory category,
                                              std::function<void(const HeuristicRule& rule)> onSaved) {
            // The save callback is moved into the sheet, which calls it with the rule once that
            // rule is saved.
            openCreateRecognizerSheet(parent, app, target, explanation, category, std::move(onSaved));
        };
        inspectorParts.recognizerDetail = [&app = context.app](const HeuristicRule& rule, QWidget* parent) -> QWidget* {
            return new RecognizerDetailContent(app, rule, parent);
        };
        return new InspectorView(context.app, desktopRevealer(), parent, std::move(inspectorParts));
    };
    return parts;
}

} // namespace bytemere
