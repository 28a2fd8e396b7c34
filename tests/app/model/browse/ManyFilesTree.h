// The tree of the outline tests for huge folders: /data/many holds more small files than the list is
// shown at once, and nothing else; /data/later holds one small file, so its row comes after all of many's.
#pragma once

#include "app/model/app/AppModel.h"
#include "app/model/browse/TreeOutlineModel.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace bytemere::testing {

struct ManyFilesTree {
    static constexpr std::size_t fileCount = TreeOutlineModel::rowsPerFetch + 500;

    // Files of one, two and three blocks in turn.
    [[nodiscard]] static std::string filePath(std::size_t index)
    {
        return "/data/many/f" + std::to_string(100000 + index);
    }

    // The app model with the tree scanned to its end, its state files in `home`.
    [[nodiscard]] static std::unique_ptr<AppModel> scanned(const TemporaryHome& home)
    {
        VirtualFSBuilder builder("/data", 1);
        for (std::size_t index = 0; index < fileCount; ++index) {
            builder.addFile(filePath(index), 4096 * static_cast<std::int64_t>(1 + index % 3));
        }
        builder.addFile("/data/later/one", 4096);
        std::filesystem::create_directories(home.folder() / "tmp");
        const EnvironmentMap environment {{"HOME", home.home()}, {"XDG_DATA_HOME", home.dataHome()},
            {"TMPDIR", home.folder() / "tmp"}, {"XDG_DATA_DIRS", home.folder() / "share"}};
        auto app = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment),
            std::make_shared<const InMemoryFileSystem>(std::move(builder).build()), 1'700'000'000);
        app->session().scanWithCompletion("/data");
        EXPECT_TRUE(waitForSignal(&app->session(), &ScanSessionModel::scanFinished));
        return app;
    }
};

} // namespace bytemere::testing
