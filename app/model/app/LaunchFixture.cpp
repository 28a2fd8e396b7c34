/*
 * Drives a demonstration launch from the settings AppModel holds: runLaunchFixture starts a scan
 * of the fixture's root and leaves everything else to that scan's completion. On completion,
 * applyLaunchOptions stages paths, then applyLaunchView selects a view, then the scope is set.
 * launchStagePaths splits the stage setting into the paths to stage.
 */
#include "app/model/app/LaunchFixture.h"

#include "app/model/app/AppModel.h"
#include "app/model/session/ScanSessionModel.h"

#include <QPointer>

namespace bytemere {

void runLaunchFixture(AppModel& app)
{
    const std::optional<ScanFixture>& fixture = app.launchFixture();
    if (!fixture) {
        return;
    }
    const std::optional<std::string> scope = app.launchScope();
    // The QPointer becomes null if the AppModel is destroyed before the scan completes, and the
    // callback then does nothing; the scope is copied into the capture when the scan starts.
    app.session().scanWithCompletion(fixture->rootPath, [model = QPointer<AppModel>(&app), scope] {
        if (!model.isNull()) {
            applyLaunchOptions(*model, scope);
        }
    });
}

void applyLaunchOptions(AppModel& app, const std::optional<std::string>& scopePath)
{
    ScanSessionModel& session = app.session();
    if (const std::optional<std::string>& stage = app.launchStage()) {
        // One piece at a time, as the user would stage them: a refusal sets the staging notice and a
        // later refusal replaces it.
        for (const std::string& path : launchStagePaths(*stage)) {
            // A path naming a scanned folder stages its node; otherwise it is tried as a file the
            // session knows, and a path that is neither is skipped without a notice.
            if (const DirNode* node = session.nodeForPath(path)) {
                app.stageNodes({node});
            } else if (const std::optional<CategoryInstance> file = session.fileInstanceForPath(path)) {
                app.stageInstances({*file});
            }
        }
    }
    applyLaunchView(app, app.launchView());
    if (scopePath) {
        // A scope path that is not a scanned folder leaves the scope as it is.
        if (const DirNode* node = session.nodeForPath(*scopePath)) {
            app.setScopeNodeID(node->id());
        }
    }
}

void applyLaunchView(AppModel& app, const std::optional<std::string>& view)
{
    if (!view) {
        return;
    }
    const std::string_view name = *view;
    const auto placesIn = [&app](MainMode mode) {
        app.setSidebarSelection(SidebarItem::places());
        app.setMainMode(mode);
    };
    if (name == "map" || name == "voronoi" || name == "strata") {
        placesIn(MainMode::map);
    } else if (name == "blocks" || name == "treemap") {
        placesIn(MainMode::blocks);
    } else if (name == "icicle") {
        placesIn(MainMode::icicle);
    } else if (name == "tree") {
        placesIn(MainMode::tree);
    } else if (name == "recommendations") {
        app.setSidebarSelection(SidebarItem::recommendations());
    } else if (name == "staged") {
        app.setSidebarSelection(SidebarItem::staged());
    } else if (name.starts_with("recommendation:")) {
        // substr(15) skips the 15 characters of "recommendation:", so "recommendation:abc" selects
        // the recommendation with id "abc".
        app.setSidebarSelection(SidebarItem::forRecommendation(std::string(name.substr(15))));
    } else if (name.starts_with("category:")) {
        // substr(9) skips "category:"; a name fileCategoryNamed does not recognize selects
        // nothing.
        if (const std::optional<FileCategory> category = fileCategoryNamed(name.substr(9))) {
            app.setSidebarSelection(SidebarItem::forCategory(*category));
        }
    }
}

std::vector<std::string> launchStagePaths(std::string_view value)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    // Trace for "a,,b,": "a" is kept, the empty piece between the commas is dropped, "b" is kept,
    // and after the last comma start equals the size, so end equals start, nothing is added and
    // the loop breaks, giving {"a", "b"}; an empty value gives no paths.
    while (start <= value.size()) {
        const std::size_t comma = value.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? value.size() : comma;
        if (end > start) {
            paths.emplace_back(value.substr(start, end - start));
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return paths;
}

} // namespace bytemere
