// Every shipped armature file loads, and holds what the game plays by index, name and bone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/armature/armature_fixtures.h"

namespace engine {
namespace {

// Loads the game's own armature files from the source tree's assets folder and checks them against
// what the game relies on. A table pairs files with the armature they must define and its movement
// count, and the fixture registers the whole table afresh before each test. The tests then look
// armatures up by name, either to read movements by index from the shared data or to create an
// armature and check its bones, displays and playback. The registry, sheet loader and search paths
// are shared by the whole process, so what SetUp changes, TearDown has to put back.
struct Shipped {
    const char* file;
    const char* armature;
    int movements;
};

// Every data file the game registers, with the armature it defines and its movement count.
const Shipped kShipped[] = {
    {"zhujiao.ExportJson", "zhujiao", 44},
    {"qianghuo.ExportJson", "qianghuo", 10},
    {"Monster/js1dz.json", "js1dz", 6},
    {"Monster/js2dz.json", "js2dz", 6},
    {"Monster/js4dz.json", "js4dz", 6},
    {"Monster/js5dz.json", "js5dz", 11},
    {"Monster/js3dz.json", "js3dz", 11},
    {"Monster/jsboss1dz.json", "jsboss1dz", 9},
    {"Monster/js9dz.json", "js9dz", 5},
    {"Monster/js10dz.json", "js10dz", 5},
    {"Monster/jsboss2_main.json", "jsboss2_shenti", 4},
    {"Monster/js7dz.json", "js7dz", 6},
    {"Monster/js8dz.json", "js8dz", 5},
    {"Monster/js6dz.json", "js6dz", 5},
    {"Monster/jsboss3.json", "jsboss3", 13},
    {"Monster/jsboss4.json", "jsboss4", 13},
    {"Monster/jsboss5.json", "jsboss5", 11},
    {"Monster/js11dz.json", "js11dz", 7},
    {"Monster/jsboss5_fj.json", "jsboss5_feiji", 5},
    {"Monster/jsboss6.json", "jsboss6", 12},
    {"Monster/jsboss2_1.json", "jsboss2_du", 7},
    {"Monster/jsboss2_2.json", "jsboss2_zhu", 7},
    {"Monster/jsboss2_3.json", "jsboss2_hou", 7},
    {"Role/vip.json", "nvrenzhidongzuo", 3},
    {"Monster/shirenhua.json", "shirenhua", 1},
    {"Monster/js12dz.json", "js12dz", 2},
    {"startanim/NewAnimation2/NewAnimation2.ExportJson", "NewAnimation2", 1},
    {"startanim/NewAnimation3/NewAnimation3.ExportJson", "NewAnimation3", 1},
    {"startanim/NewAnimation4/NewAnimation4.ExportJson", "NewAnimation4", 1},
    {"startanim/NewAnimation/NewAnimation.ExportJson", "NewAnimation", 1},
    {"startanim/NewAnimation5/NewAnimation5.ExportJson", "NewAnimation5", 1},
    {"startanim/jryxdh/jryxdh.ExportJson", "jryxdh", 1},
};

// The art is not part of these checks: sheets are "loaded" without reading anything.
struct NoSheets : SheetLoader {
    // Answering false makes the registry go on to load() for the sheets a file lists, instead of
    // taking them as already there.
    bool isLoaded(const std::string&) const override { return false; }
    // Success is reported for any name, so a missing picture can neither fail a registration nor
    // add to the log.
    bool load(const std::string&, const std::string&) override { return true; }
    void unload(const std::string&) override {}
};

// savedPaths is filled when the fixture is constructed, which is before SetUp replaces the search
// paths, so it holds the paths to go back to. The loader is handed out as a plain pointer to the
// member sheets and must be reset before the fixture is destroyed.
struct ShippedContent : ::testing::Test {
    Harness harness;
    NoSheets sheets;
    std::vector<std::string> savedPaths = files().searchPaths();
    // The order matters: the registry is emptied first, because adding a name it already holds
    // changes nothing, and both the stub loader and the assets path must be in place before the
    // first addFile(). A file that fails to load ends SetUp and skips the test body, but TearDown
    // still runs.
    void SetUp() override {
        armatureData().clear();
        setSheetLoader(&sheets);
        files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/assets"});
        for (const auto& s : kShipped) ASSERT_TRUE(armatureData().addFile(s.file)) << s.file;
    }
    // The registry is cleared while the stub is still installed, so any sheet release this causes
    // goes to the loader that answered the loads.
    void TearDown() override {
        armatureData().clear();
        setSheetLoader(nullptr);
        files().setSearchPaths(savedPaths);
    }
    // The name must be a registered one, as find() gives null for others. The reference relies on
    // the registry keeping the data, so use it only until TearDown.
    static const ArmatureData& data(const char* name) { return *armatureData().find(name); }
};

TEST_F(ShippedContent, EveryFileLoadsWithItsArmatureAndMovementCount) {
    for (const auto& s : kShipped) {
        auto a = armatureData().find(s.armature);
        ASSERT_TRUE(a) << s.armature;
        EXPECT_EQ(static_cast<int>(a->movements.size()), s.movements) << s.armature;
        EXPECT_TRUE(Armature::create(s.armature)) << s.armature;
    }
    // Nothing may have been said while loading and creating.
    for (const auto& line : harness.logLines()) ADD_FAILURE() << line;
}

TEST_F(ShippedContent, TheHeroHasItsBonesAndGunSkins) {
    auto hero = Armature::create("zhujiao");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->animation().movementCount(), 44);
    ASSERT_TRUE(hero->bone("tou"));
    Bone* arm = hero->bone("shou1");
    ASSERT_TRUE(arm);
    // Fatal on a mismatch, because the loop below dereferences display(0) to display(14).
    ASSERT_EQ(arm->displayCount(), 15);
    for (int k = 0; k < 15; ++k) {
        EXPECT_EQ(arm->display(k)->name, "gun_" + std::to_string(k) + ".png");
        EXPECT_EQ(arm->display(k)->anchor, (Vec2{0.2f, 0.8f}));
    }
    // Movements the game plays by action id (index = id - 1) and their stored behaviour.
    const auto& m = data("zhujiao").movements;
    EXPECT_EQ(m[0].name, "stand");
    EXPECT_TRUE(m[0].loop);
    EXPECT_EQ(m[1].name, "run");
    // Index 14 is action id 15, index 36 is id 37, and index 43 is id 44, the last of the 44
    // movements.
    EXPECT_EQ(m[14].name, "throw");
    EXPECT_EQ(m[14].frames, 35);
    EXPECT_EQ(m[36].name, "knocked_down");
    EXPECT_EQ(m[36].frames, 30);
    EXPECT_FALSE(m[36].loop);
    EXPECT_EQ(m[43].name, "fire_b");
}

TEST_F(ShippedContent, TheMuzzleFireHasItsSixteenBonesInOrder) {
    const char* names[] = {"qhuohua11",   "qhuohua110", "qhuohua130",  "qhuohua131",
                           "qhuohua13",   "sdhuo 1",    "qhuohua14",   "qhuohua1402",
                           "qhuohua9",    "qhuohua8",   "qhuohua82",   "qhuohua148",
                           "qhuohua1408", "qhuohua",    "qhuoguang15", "qhuoguang150"};
    auto fire = Armature::create("qianghuo");
    // Fatal, so that the loop never indexes past the end of the bones.
    ASSERT_EQ(fire->bones().size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(fire->bones()[static_cast<size_t>(i)]->name(), names[i]);
    for (const auto& m : data("qianghuo").movements) EXPECT_FALSE(m.loop) << m.name;  // one flash per shot
}

TEST_F(ShippedContent, MonsterLoopFlagsFollowWhatEachMovementIs) {
    // Walk, idle, fly, aim and run movements loop; attacks, hits, deaths, get-ups, throws and
    // strikes do not (the game plays many of them "with the loop setting stored in the file").
    struct Case {
        const char* armature;
        int movement;
        bool loop;
        int frames;
    };
    // A row gives armature, movement index, loop flag and length: in js5dz movement 6 ends after
    // 30 frames, while its neighbour 7 loops over 60.
    for (auto c : {Case{"js1dz", 0, true, 60}, Case{"js1dz", 1, false, 30}, Case{"js1dz", 3, false, 30},
                   Case{"js5dz", 6, false, 30}, Case{"js5dz", 7, true, 60}, Case{"jsboss1dz", 0, true, 40},
                   Case{"jsboss1dz", 4, true, 40}, Case{"js9dz", 0, true, 50}, Case{"js10dz", 0, true, 18},
                   Case{"js8dz", 0, true, 60}, Case{"js8dz", 2, false, 60}, Case{"jsboss3", 7, true, 60},
                   Case{"jsboss5", 0, true, 30}, Case{"shirenhua", 0, false, 80}, Case{"js12dz", 0, true, 30},
                   Case{"nvrenzhidongzuo", 0, true, 30}, Case{"nvrenzhidongzuo", 1, false, 30}}) {
        // The index is used unchecked, so a row must stay below the armature's count in kShipped,
        // as 7 does for the 13 movements of jsboss3.
        const auto& m = data(c.armature).movements[static_cast<size_t>(c.movement)];
        EXPECT_EQ(m.loop, c.loop) << c.armature << " " << c.movement;
        EXPECT_EQ(m.frames, c.frames) << c.armature << " " << c.movement;
    }
}

TEST_F(ShippedContent, TheComicPartsHandOverOnTheirFrameEventBeforeTheyEnd) {
    // At the comic's time scale of 0.9 each part reports its event exactly once, then ends.
    struct Part {
        const char* armature;
        const char* movement;
        const char* event;
    };
    auto scene = Scene::create();
    harness.run(scene);
    director().setTimeScale(0.9f);
    for (auto p : {Part{"NewAnimation2", "startplay1", "111"}, Part{"NewAnimation3", "startplay2", "222"},
                   Part{"NewAnimation4", "startplay3", "333"}, Part{"NewAnimation", "startplay4", "444"},
                   Part{"NewAnimation5", "startplay5", "555"}}) {
        auto a = Armature::create(p.armature);
        ASSERT_TRUE(a);
        scene->addChild(a);
        std::vector<std::string> events;
        a->animation().setFrameEventCallback(
            [&](Armature&, const std::string&, const std::string& e, int, int) { events.push_back(e); });
        ASSERT_TRUE(a->animation().play(p.movement));
        bool endedBeforeEvent = false;
        // The limit of 1000 steps keeps a movement that never completes from hanging the test.
        for (int i = 0; i < 1000 && !a->animation().isComplete(); ++i) {
            harness.step();
            // Looked at after the step, so an event reported in the very step that completes the
            // movement still counts as in time.
            if (a->animation().isComplete() && events.empty()) endedBeforeEvent = true;
        }
        EXPECT_FALSE(endedBeforeEvent) << p.armature;
        // Comparing the whole list catches a missing event, a repeated one and a wrong name alike.
        EXPECT_EQ(events, (std::vector<std::string>{p.event})) << p.armature;
        // The callback refers to events, which ends with this pass, so the part must leave the
        // scene before the next one is stepped.
        a->removeFromParent();
    }
}

TEST_F(ShippedContent, TheTitleLoopsAnimation1) {
    auto title = Armature::create("jryxdh");
    ASSERT_TRUE(title);
    // Only the name is passed, so the looping has to come without the caller asking for it.
    ASSERT_TRUE(title->animation().play("Animation1"));
    EXPECT_TRUE(title->animation().loops());
}

}  // namespace
}  // namespace engine
