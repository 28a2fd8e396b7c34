#include "core/scan/ScanFixture.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace bytemere {

std::string ScanFixture::rootURL() const
{
    return QUrl::fromLocalFile(QString::fromStdString(rootPath)).toString(QUrl::FullyEncoded).toStdString();
}

namespace Fixtures {

std::vector<ScanFixture> all()
{
    std::vector<ScanFixture> fixtures;
    fixtures.reserve(3);
    fixtures.push_back(busyDeveloper());
    fixtures.push_back(mostlySystem());
    fixtures.push_back(longTailHeavy());
    return fixtures;
}

std::optional<ScanFixture> named(std::string_view name)
{
    std::vector<ScanFixture> fixtures = all();
    const auto found = std::find_if(
        fixtures.begin(), fixtures.end(), [name](const ScanFixture& fixture) { return fixture.name == name; });
    if (found == fixtures.end())
        return std::nullopt;
    return std::move(*found);
}

} // namespace Fixtures

} // namespace bytemere
