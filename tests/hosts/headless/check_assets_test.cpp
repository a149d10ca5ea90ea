// The content check: on a small folder made for it (every kind of file, good and bad, and names
// the code refers to), and on the shipped content through the program, which must report exactly
// the gaps listed in tests/content/asset_gaps.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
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
    // The sheet, its image, the JSON file, the configuration tables.
    EXPECT_EQ(report.checked, 1 + 1 + 1 + 12);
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

// Every name the code refers to must exist, and load when it is of a kind that loads; a picture
// may be a file or a frame of one of the content's sheets. Each missing name is reported once,
// with everyone who refers to it.
TEST_F(CheckAssetsTest, NamesTheCodeRefersToMustExistAndLoad) {
    write("screen.ccbi", R"(<layout><layer><sprite image="ui/ok.png"/></layer></layout>)");
    write("broken.ccbi", "<layout><layer>");
    write("hero.ExportJson",
          R"({"format":"outbreak-armature","version":1,"sheets":["ui/ok.plist"],
              "armatures":[{"name":"hero","size":[10,10],
                            "bones":[{"name":"arm","displays":[{"frame":"a.png"},{"frame":"gun_9.png"}]}],
                            "movements":[{"name":"m","frames":1}]}]})");
    write("click.mp3", "not checked beyond being there");
    const std::vector<hosts::AssetReference> refs = {
        {"screen.ccbi", "menu.cpp:1"},
        {"gone.ccbi", "menu.cpp:2"},
        {"gone.ccbi", "shop.cpp:7"},
        {"broken.ccbi", "pause.cpp:3"},
        {"a.png", "hero.cpp:4"},
        {"ui/ok.png", "hud.cpp:5"},
        {"nope.png", "hud.cpp:6"},
        {"click.mp3", "audio.cpp:1"},
        {"MS/boom.mp3", "audio.cpp:2"},
        {"Tile/99_0.tmx", "level table"},
        {"/nonexistent/font.ttf", "text.cpp"},
        {"hero.ExportJson", "hero.cpp:9"},
    };
    const auto report = hosts::checkAssets({dir.string()}, refs);
    EXPECT_EQ(report.referenced, 11);
    const std::vector<std::string> expected = {
        "broken: broken.ccbi: ",  // found by the folder walk and named by the code: reported once
        "missing: frame gun_9.png (needed by hero.ExportJson, bone arm; no sprite sheet of the content has "
        "it)",
        "missing: font /nonexistent/font.ttf (needed by text.cpp)",  // then in name order
        "missing: audio MS/boom.mp3 (needed by audio.cpp:2)",
        "missing: map Tile/99_0.tmx (needed by level table)",
        "missing: layout gone.ccbi (needed by menu.cpp:2, shop.cpp:7)",
        "missing: image nope.png (needed by hud.cpp:6)",
    };
    ASSERT_EQ(report.problems.size(), expected.size()) << ::testing::PrintToString(report.problems);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(report.problems[i].rfind(expected[i], 0), 0u) << report.problems[i];
    EXPECT_NE(report.problems[0].find("(needed by pause.cpp:3)"), std::string::npos) << report.problems[0];
    std::ostringstream out;
    hosts::printAssetReport(report, out);
    EXPECT_NE(out.str().find("(11 names the code refers to): 7 problems\n"), std::string::npos) << out.str();
}

// The shipped content, checked by the program as a user runs it: it reports exactly the gaps the
// gap list names (content still to come), fails (exit code 1) while there are any, and a gap that
// is filled must leave the list.
TEST(ShippedContent, TheCheckReportsExactlyTheListedGaps) {
    const fs::path gapFile = fs::path(OUTBREAK_SOURCE_DIR) / "tests/content/asset_gaps.txt";
    std::set<std::string> gaps;
    {
        std::ifstream in(gapFile);
        ASSERT_TRUE(in) << gapFile;
        std::string line;
        while (std::getline(in, line)) {
            line = line.substr(0, line.find('#'));
            line.erase(0, line.find_first_not_of(" \t\r"));
            line.erase(line.find_last_not_of(" \t\r") + 1);
            if (!line.empty()) EXPECT_TRUE(gaps.insert(line).second) << line << " is listed twice";
        }
    }
    const fs::path out =
        fs::temp_directory_path() / ("outbreak-check-" + std::to_string(::getpid()) + ".txt");
    const int status =
        std::system((std::string(OUTBREAK_PROGRAM) + " --check-assets >" + out.string() + " 2>&1").c_str());
    std::ifstream in(out);
    std::map<std::string, std::string> reported;  // name -> the report line
    std::string line, summary;
    while (std::getline(in, line)) {
        static const std::regex missing(R"(^missing: \S+ (\S+) \(needed by .*\)$)"),
            broken(R"(^broken: ([^:]+): .*$)");
        std::smatch m;
        if (std::regex_match(line, m, missing) || std::regex_match(line, m, broken))
            reported.emplace(m[1], line);
        else if (line.rfind("checked ", 0) == 0)
            summary = line;
        else
            ADD_FAILURE() << "unexpected output: " << line;
    }
    fs::remove(out);
    ASSERT_FALSE(summary.empty()) << "no summary line";
    for (const auto& [name, report] : reported)
        EXPECT_TRUE(gaps.count(name))
            << report << "\n  -> add the content, or list " << name << " in " << gapFile;
    for (const auto& name : gaps)
        EXPECT_TRUE(reported.count(name))
            << name << " is no longer missing or broken: remove it from the gap list " << gapFile;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), reported.empty() ? 0 : 1) << summary;
    // The check looked at the whole content and at every name the code refers to.
    static const std::regex counts(R"(^checked (\d+) files \((\d+) names the code refers to\): .*)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(summary, m, counts)) << summary;
    EXPECT_GT(std::stoi(m[1]), 300) << summary;
    EXPECT_GT(std::stoi(m[2]), 200) << summary;
}

}  // namespace
