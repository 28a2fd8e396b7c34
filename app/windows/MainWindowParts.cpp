#include "app/windows/MainWindowParts.h"

#include "app/windows/PlaceholderView.h"

namespace bytemere {
namespace {

PartFactory placeholder(const QString& title)
{
    return [title](const MainWindowContext&, QWidget* parent) { return new PlaceholderView(title, parent); };
}

} // namespace

MainWindowParts placeholderParts()
{
    MainWindowParts parts;
    parts.sidebar = [](const MainWindowContext&, QWidget* parent) { return new PlaceholderView({}, parent); };
    parts.inspector = placeholder(QStringLiteral("Inspector"));
    for (MainMode mode : allMainModes) {
        const std::string_view name = title(mode);
        parts.modes[mode] = placeholder(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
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
    return parts;
}

MainWindowParts defaultMainWindowParts()
{
    MainWindowParts parts = placeholderParts();
    // Each view built later replaces its placeholder here, one line each.
    return parts;
}

} // namespace bytemere
