// The content check: on a small folder made for it (every kind of file, good and bad), and on
// the shipped content with its generated placeholder art, which must pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/file_system.h"
#include "engine/assets/texture_cache.h"
#include "hosts/headless/asset_paths.h"
#include "hosts/headless/check_assets.h"
#include "hosts/render/image.h"

namespace {

namespace fs = std::filesystem;

const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
<key>a.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{4,4}}</string><key>sourceSize</key><string>{4,4}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>ok.png</string></dict>
</dict></plist>
)";

const char* kParticles = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>maxParticles</key><integer>10</integer>
<key>textureFileName</key><string>spark.png</string></dict></plist>
)";

class CheckAssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("outbreak-check-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "ui");
        ASSERT_TRUE(
            hosts::writePng((dir / "ui/ok.png").string(), hosts::Image::filled(8, 8, {1, 2, 3, 255})));
        write("ui/ok.plist", kSheet);
        // The configuration comes from the shipped content.
        engine::files().setSearchPaths({dir.string(), std::string(OUTBREAK_SOURCE_DIR) + "/assets"});
    }
    void TearDown() override {
        engine::files().setSearchPaths({});
        engine::textures().removeAllTextures();
        fs::remove_all(dir);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    fs::path dir;
};

TEST_F(CheckAssetsTest, GoodContentPasses) {
    write("notes.json", R"({"not": "an armature"})");  // other JSON is not judged
    const auto report = hosts::checkAssets({dir.string()});
    EXPECT_TRUE(report.ok()) << report.problems.front();
    std::ostringstream out;
    hosts::printAssetReport(report, out);
    EXPECT_EQ(out.str(), "checked " + std::to_string(report.checked) + " files: all good\n");
    EXPECT_EQ(report.checked, 1 + 1 + 12);  // the sheet, the JSON file, the configuration tables
}

TEST_F(CheckAssetsTest, ReportsMissingAndBrokenFilesOncePerProblem) {
    write("ui/particle.plist", kParticles);
    write("ui/junk.plist", "<plist><dict><key>x</key><integer>1</integer></dict></plist>");
    write("bad.tmx", "this is not a map");
    write(
        "screen.ccbi",
        R"(<layout><layer><sprite image="ui/ok.png"/><sprite image="ui/gone.png"/><sprite image="ui/gone.png"/></layer></layout>)");
    write("broken.ccbi", "<layout><layer>");
    write("hero.ExportJson",
          R"({"format":"outbreak-armature","version":1,"sheets":["ui/none.plist"],
              "armatures":[{"name":"hero","size":[10,10],"bones":[{"name":"b"}],
                            "movements":[{"name":"m","frames":1}]}]})");
    const auto report = hosts::checkAssets({dir.string()});
    ASSERT_FALSE(report.ok());
    auto has = [&](const std::string& prefix) {
        return std::count_if(report.problems.begin(), report.problems.end(),
                             [&](const std::string& p) { return p.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(has("broken: bad.tmx: "), 1);
    EXPECT_EQ(has("broken: broken.ccbi: "), 1);
    EXPECT_EQ(has("broken: ui/junk.plist: neither a sprite sheet"), 1);
    EXPECT_EQ(has("missing: image ui/gone.png (needed by screen.ccbi)"), 1);
    EXPECT_EQ(has("missing: image spark.png (needed by ui/particle.plist)"), 1);
    EXPECT_EQ(has("missing: sheet ui/none.plist (needed by hero.ExportJson)"), 1);
    EXPECT_EQ(report.problems.size(), 6u) << ::testing::PrintToString(report.problems);
    std::ostringstream out;
    hosts::printAssetReport(report, out);
    EXPECT_NE(out.str().find("files: 6 problems\n"), std::string::npos);
}

TEST(ShippedContent, EveryFileLoadsAndEveryNameItNeedsExists) {
    hosts::installSearchPaths({});
    const auto report = hosts::checkAssets(hosts::contentFolders({}));
    engine::files().setSearchPaths({});
    engine::textures().removeAllTextures();
    EXPECT_GT(report.checked, 100);
    EXPECT_TRUE(report.ok()) << report.problems.size() << " problems, the first: " << report.problems.front();
}

}  // namespace
