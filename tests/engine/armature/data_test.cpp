// The file format's checks and the registry: register, unregister, look up, reject broken files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/armature/armature_fixtures.h"

namespace engine {
namespace {

// A minimal valid file with a replaceable armature body.
std::string file(const std::string& armatures) {
    // The text is pasted between the brackets as it is: empty for a file without armatures, one
    // object, or several that the caller has joined with commas.
    return R"({"format": "outbreak-armature", "version": 1, "armatures": [)" + armatures + "]}";
}
// A fragment without outer braces, to be placed inside an armature object next to its name. It
// supplies the movement an armature must have, so a case can break something else.
const std::string kOneMovement = R"("movements": [{"name": "m", "frames": 10}])";

// Each text goes through the registry as a file would, and the refusal is checked from three
// sides: the result is false, nothing stays registered, and the log holds a single line with the
// file name and the reason.
TEST(ArmatureFile, BrokenOrHostileFilesAreRejectedWithOneLineNamingTheFile) {
    struct Case {
        std::string text;
        // A part of the expected message, not the whole of it, searched for anywhere in the logged
        // line.
        std::string says;
    };
    // Several cases sit right at a limit. A movement of 10 frames takes events at 0..10, so 11 is
    // the first one refused. One display allows indices -1..0, and a bone without displays allows
    // only -1, hence the range "-1..-1". The frame count 18446744073709551615 is the largest
    // unsigned 64-bit value and would turn into -1 if it were forced into a signed one.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"format\": \"outbreak-armature\", ", "not valid JSON"},
        {"[]", "the top level is not an object"},
        {R"({"format": "other", "version": 1, "armatures": []})", "\"format\" is not"},
        {R"({"format": "outbreak-armature", "version": 2, "armatures": []})", "\"version\" = 2 is outside"},
        {file(""), "holds no armature"},
        {file(R"({"name": "x"})"), "missing \"movements\""},
        {file(R"({"name": "x", "movements": []})"), "has no movements"},
        {file(R"({"name": "", )" + kOneMovement + "}"), "\"name\" is empty"},
        {file(R"({"name": 5, )" + kOneMovement + "}"), "\"name\" is not a string"},
        {file(R"({"name": "x", "movements": [{"name": "m", "frames": 0}]})"), "\"frames\" = 0 is outside"},
        {file(R"({"name": "x", "movements": [{"name": "m", "frames": 10.5}]})"),
         "\"frames\" is not an integer"},
        {file(R"({"name": "x", "movements": [{"name": "m", "frames": 18446744073709551615}]})"),
         "is outside"},
        {file(R"({"name": "x", "movements": [{"name": "m", "frames": 10}, {"name": "m", "frames": 5}]})"),
         "movement \"m\" appears twice"},
        {file(R"({"name": "x", "size": [1e300, 1], )" + kOneMovement + "}"), "out of range"},
        {file(R"({"name": "x", "size": [1], )" + kOneMovement + "}"), "not a pair of numbers"},
        {file(R"({"name": "x", "bones": [{"name": "b", "parent": "later"}, {"name": "later"}], )" +
              kOneMovement + "}"),
         "parent \"later\" is not an earlier bone"},
        {file(R"({"name": "x", "bones": [{"name": "b"}, {"name": "b"}], )" + kOneMovement + "}"),
         "bone \"b\" appears twice"},
        {file(R"({"name": "x", "bones": [{"name": "b", "displays": [{"frame": "a.png"}], "display": 1}], )" +
              kOneMovement + "}"),
         "\"display\" = 1 is outside -1..0"},
        {file(R"({"name": "x", "bones": [{"name": "b", "displays": [{"frame": "a", "image": "b"}]}], )" +
              kOneMovement + "}"),
         "exactly one of"},
        {file(
             R"({"name": "x", "movements": [{"name": "m", "frames": 10, "events": [{"frame": 11, "name": "e"}]}]})"),
         "\"frame\" = 11 is outside 0..10"},
        {file(
             R"({"name": "x", "movements": [{"name": "m", "frames": 10, "events": [{"frame": 1, "name": "e", "bone": "nope"}]}]})"),
         "no bone \"nope\""},
        {file(
             R"({"name": "x", "bones": [{"name": "b"}], "movements": [{"name": "m", "frames": 10, "tracks": [{"bone": "b", "keys": [{"frame": 5}, {"frame": 5}]}]}]})"),
         "frames must increase"},
        {file(
             R"({"name": "x", "bones": [{"name": "b"}], "movements": [{"name": "m", "frames": 10, "tracks": [{"bone": "b", "keys": []}]}]})"),
         "\"keys\" is empty"},
        {file(
             R"({"name": "x", "bones": [{"name": "b"}], "movements": [{"name": "m", "frames": 10, "tracks": [{"bone": "b", "keys": [{"frame": 0, "display": 0}]}]}]})"),
         "\"display\" = 0 is outside -1..-1"},
        {file(R"({"name": "x", )" + kOneMovement + R"(}, {"name": "x", )" + kOneMovement + "}"),
         "armature \"x\" appears twice"},
    };
    for (const auto& c : cases) {
        // A new harness for each case, so that the count of one line below is about this text
        // alone.
        Harness h;
        armatureData().clear();
        EXPECT_FALSE(armatureData().addText("bad/file.json", c.text)) << c.says;
        EXPECT_FALSE(armatureData().hasFile("bad/file.json"));
        // Also covers files whose first armature is fine: where "x" appears twice, the first "x"
        // must not be left behind.
        EXPECT_EQ(armatureData().find("x"), nullptr);
        auto lines = h.logLines();
        // Fatal, because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << c.says;
        EXPECT_NE(lines[0].find("armature file bad/file.json: "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0] << "\n  expected: " << c.says;
    }
}

// Calls the parser directly, without the registry, and compares the result with the tester file
// field by field, including the values filled in where the file says nothing.
TEST(ArmatureFile, ParsesEverythingTheFormatDescribes) {
    Harness h;
    auto data = parseArmatureFile(testing::kTesterFile, "tester.json");
    ASSERT_TRUE(data);
    ASSERT_EQ(data->armatures.size(), 1u);
    const ArmatureData& a = *data->armatures[0];
    EXPECT_EQ(a.size, (Size{40, 80}));
    EXPECT_EQ(a.anchor, (Vec2{0.5f, 0}));
    ASSERT_EQ(a.bones.size(), 3u);
    // The file names the parent "root"; the parsed bone holds its index, 0.
    EXPECT_EQ(a.bones[1].parent, 0);
    EXPECT_EQ(a.bones[1].displays[1].anchor, (Vec2{0.2f, 0.8f}));
    // The file gives arm no "display", so it starts with its first one, 0. The next bone has a
    // display too but asks for -1, which shows none.
    EXPECT_EQ(a.bones[1].display, 0);
    EXPECT_EQ(a.bones[2].display, -1);
    EXPECT_EQ(a.bones[2].displays[0].kind, DisplayData::Kind::Image);
    const MovementData& once = a.movements[0];
    ASSERT_EQ(once.events.size(), 2u);  // sorted by frame
    // The file lists "end" at frame 30 before "a" at frame 10, so finding "a" first proves the
    // sorting.
    EXPECT_EQ(once.events[0].name, "a");
    EXPECT_EQ(once.events[1].bone, "arm");
    EXPECT_EQ(a.movements[2].transition, 4);
    EXPECT_EQ(a.movements[2].tracks[0].keys[1].display, 1);
    // The key at frame 0 names no display. It gets a marker of its own, since -1 already means
    // that no display is shown.
    EXPECT_EQ(a.movements[2].tracks[0].keys[0].display, kKeepDisplay);
    EXPECT_TRUE(h.logLines().empty());
}

TEST(ArmatureRegistry, RegisteringIsIdempotentAndKeyedByFileName) {
    Harness h;
    armatureData().clear();
    const std::string two =
        file(R"({"name": "first", )" + kOneMovement + R"(}, {"name": "second", )" + kOneMovement + "}");
    EXPECT_TRUE(armatureData().addText("Monster/pair.json", two));
    // Kept to compare with after the second registration: the same object must come back, not an
    // equal one parsed again.
    auto first = armatureData().find("first");
    EXPECT_TRUE(armatureData().addText("Monster/pair.json", two));  // again: nothing changes
    EXPECT_EQ(armatureData().files(), (std::vector<std::string>{"Monster/pair.json"}));
    EXPECT_EQ(armatureData().find("first"), first);
    EXPECT_NE(armatureData().find("second"), nullptr);
    EXPECT_EQ(armatureData().find("Monster/pair.json"), nullptr);  // the file name is no armature name

    // An armature made before unregistering keeps playing on the shared data.
    auto scene = Scene::create();
    h.run(scene);
    auto made = Armature::create("second");
    ASSERT_TRUE(made);
    scene->addChild(made);
    // Playback starts before the file is removed, so the three steps further down run on data the
    // registry has let go. Frame 3 shows that they still advance it.
    made->animation().playByIndex(0, 0, -1, kLoopForever);
    EXPECT_TRUE(armatureData().removeFile("Monster/pair.json"));
    EXPECT_FALSE(armatureData().removeFile("Monster/pair.json"));  // twice: nothing to do
    EXPECT_EQ(armatureData().find("first"), nullptr);
    h.step(3);
    EXPECT_EQ(made->animation().currentFrame(), 3);

    EXPECT_EQ(Armature::create("first"), nullptr);
    EXPECT_TRUE(h.logContains("armature first: no registered data file defines it"));
    armatureData().clear();
}

// Both files define "same", and the movement name tells which one answers. Removing b.json must
// bring a.json's armature back, so the registry may not drop the earlier one when a later file
// takes over its name.
TEST(ArmatureRegistry, TheLatestRegistrationOfANameWinsUntilItIsRemoved) {
    Harness h;
    armatureData().clear();
    armatureData().addText("a.json",
                           file(R"({"name": "same", "movements": [{"name": "from_a", "frames": 1}]})"));
    armatureData().addText("b.json",
                           file(R"({"name": "same", "movements": [{"name": "from_b", "frames": 1}]})"));
    EXPECT_EQ(armatureData().find("same")->movements[0].name, "from_b");
    armatureData().removeFile("b.json");
    EXPECT_EQ(armatureData().find("same")->movements[0].name, "from_a");
    armatureData().clear();
}

// Records what the registry asks of the sheet loader.
struct RecordingSheets : SheetLoader {
    // calls keeps the requests in order for the tests to compare, while loaded is the state that
    // isLoaded() answers from. A test can put a name into loaded directly to act as the game
    // having loaded that sheet.
    std::vector<std::string> calls;
    std::vector<std::string> loaded;
    bool isLoaded(const std::string& plist) const override {
        return std::find(loaded.begin(), loaded.end(), plist) != loaded.end();
    }
    bool load(const std::string& plist, const std::string& image) override {
        // The image follows after a space, so a load without an image leaves a trailing space in
        // the entry.
        calls.push_back("load " + plist + " " + image);
        loaded.push_back(plist);
        return true;
    }
    void unload(const std::string& plist) override {
        calls.push_back("unload " + plist);
        loaded.erase(std::remove(loaded.begin(), loaded.end(), plist), loaded.end());
    }
};

// The file lists two sheets, one of which is already loaded. The registry must load and later
// unload only own.plist; unloading shared.plist would take it away from the game, which still uses
// it.
TEST(ArmatureRegistry, SheetsComeAndGoWithTheRegistrationThatLoadedThem) {
    Harness h;
    armatureData().clear();
    RecordingSheets sheets;
    setSheetLoader(&sheets);
    sheets.loaded.push_back("shared.plist");  // loaded by the game itself
    const std::string text = R"({"format": "outbreak-armature", "version": 1,
        "sheets": ["own.plist", "shared.plist"], "armatures": [{"name": "s", )" +
                             kOneMovement + "}]}";
    ASSERT_TRUE(armatureData().addText("s.json", text));
    // The trailing space stands for the empty image name: a sheet listed inside the file comes
    // with its plist only.
    EXPECT_EQ(sheets.calls, (std::vector<std::string>{"load own.plist "}));
    armatureData().removeFile("s.json");
    EXPECT_EQ(sheets.calls, (std::vector<std::string>{"load own.plist ", "unload own.plist"}));
    EXPECT_EQ(sheets.loaded, (std::vector<std::string>{"shared.plist"}));
    // The loader is a local object, so the pointer to it must be withdrawn before the test
    // returns.
    setSheetLoader(nullptr);
}

TEST(ArmatureRegistry, FilesAreReadThroughTheSearchPaths) {
    Harness h;
    armatureData().clear();
    auto dir = std::filesystem::path(OUTBREAK_BINARY_DIR) / "armature-test-files";
    std::filesystem::create_directories(dir / "Monster");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the registry reads it.
    std::ofstream(dir / "Monster" / "ok.json") << file(R"({"name": "ok", )" + kOneMovement + "}");
    std::ofstream(dir / "Monster" / "broken.json") << "{\"format\": ";
    auto saved = files().searchPaths();
    // With this folder as the only search path, "Monster/ok.json" can be found nowhere else.
    files().setSearchPaths({dir.string()});
    RecordingSheets sheets;
    setSheetLoader(&sheets);
    // This form takes image, plist and data file in that order; the loader is then asked with the
    // plist first, and the registration is kept under the data file's name.
    EXPECT_TRUE(armatureData().addFile("Monster/ok.png", "Monster/ok.plist", "Monster/ok.json"));
    EXPECT_NE(armatureData().find("ok"), nullptr);
    EXPECT_EQ(sheets.calls, (std::vector<std::string>{"load Monster/ok.plist Monster/ok.png"}));
    setSheetLoader(nullptr);
    EXPECT_FALSE(armatureData().addFile("Monster/broken.json"));
    EXPECT_TRUE(h.logContains("armature file Monster/broken.json: not valid JSON"));
    // The log already holds the line about broken.json, so the missing file is measured by what it
    // adds.
    size_t before = h.logLines().size();
    EXPECT_FALSE(armatureData().addFile("Monster/missing.json"));
    ASSERT_EQ(h.logLines().size(), before + 1);  // one line, naming the file
    EXPECT_NE(h.logLines().back().find("Monster/missing.json"), std::string::npos);
    // The two failed files leave no entry behind, and the good one is not disturbed by them.
    EXPECT_EQ(armatureData().files(), (std::vector<std::string>{"Monster/ok.json"}));
    files().setSearchPaths(saved);
    armatureData().clear();
}

}  // namespace
}  // namespace engine
