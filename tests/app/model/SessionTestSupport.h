// Shared pieces of the session tests: a clock the tests move by hand, and small
// builders of scan records.
#pragma once

#include "app/model/ScanSessionModel.h"
#include "core/scan/ScanEvent.h"

#include "tests/support/QtEvents.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace bytemere::testing {

// A monotonic clock that moves only when a test says so.
class FakeClock {
public:
    [[nodiscard]] ScanSessionModel::Clock function()
    {
        return [now = now_] { return *now; };
    }
    void advance(std::chrono::milliseconds by) { *now_ += by; }

private:
    std::shared_ptr<std::chrono::steady_clock::time_point> now_
        = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::hours(1000));
};

inline DirRecord dirRecord(std::uint32_t id, std::optional<std::uint32_t> parentID, std::string path)
{
    const auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        name = path;
    }
    return DirRecord { id, parentID, std::move(name), std::move(path), NodeFlags {} };
}

} // namespace bytemere::testing
