// The shipped layout files: each reads cleanly with its class, holds the tagged nodes, selectors,
// timelines and callbacks the screens reach for, keeps overlays hidden in their base pose, plays
// every timeline to its end, and names only images the placeholder art manifest has.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/file_system.h"
#include "engine/core/scene.h"
#include "engine/layout/layout_reader.h"
#include "engine/nodes/sprite.h"
#include "engine/testing/harness.h"
#include "tests/engine/layout/layout_test_support.h"

namespace engine {
namespace {

using testing::RecordingRoot;

// A node to look for, given by the tags on the way down from the root: {3, 11, 4} is the child
// tagged 4 of the child tagged 11 of the root's child tagged 3. Without a kind only its presence
// is checked.
struct Tagged {
    std::vector<int> path;
    const char* kind = nullptr;  // null: any kind
};

// What one layout file must hold. Selectors, timelines and callbacks are compared whole, so an
// extra name in the file fails as well as a missing one, and callbacks must also match in order.
// The nodes are only a minimum: others in the file go unnoticed.
struct Expected {
    const char* file;
    const char* rootClass;
    std::vector<Tagged> nodes;
    std::set<std::string> selectors;
    std::set<std::string> timelines;
    std::vector<std::string> callbacks;
    // False means the visibility is not checked, not that the root must be visible.
    bool hiddenBase = false;
    // The timeline that must be running straight after the read; only the 26.ccbi row names one.
    const char* autoplay = "";
};

// Four cards with three sprites and a label each give 16 entries, from {3, 11, 1} to {3, 14, 4}.
std::vector<Tagged> cards() {
    std::vector<Tagged> out;
    for (int card = 11; card <= 14; ++card) {
        for (int face = 1; face <= 3; ++face) out.push_back({{3, card, face}, "Sprite"});
        out.push_back({{3, card, 4}, "TextLabel"});
    }
    return out;
}

// Ten sprites: the one at {2} and those from {1, 21} to {1, 29}.
std::vector<Tagged> waves() {
    std::vector<Tagged> out{{{2}, "Sprite"}};
    for (int n = 1; n <= 9; ++n) out.push_back({{1, 20 + n}, "Sprite"});
    return out;
}

// Takes the first list by value, so it can be extended and returned while the second stays
// untouched. For gamel.ccbi it makes 11 + 16 = 27 entries.
std::vector<Tagged> join(std::vector<Tagged> a, const std::vector<Tagged>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Built on the first call and then shared by reference. A new row is enough to bring a layout into
// the table-driven tests, since SetUp() registers a loader for each root class listed here.
const std::vector<Expected>& expectations() {
    static const std::vector<Expected> table = {
        {"loading.ccbi",
         "ccbGameLoadingMenu",
         {{{1}, "NineSliceSprite"}, {{2}, "TextLabel"}},
         {},
         {"inTimeline", "loadTimeline", "outTimeline"},
         {}},
        {"fight.ccbi",
         "ccbControlMenu",
         {{{9999}}, {{9999, 1}}, {{9999, 2}}, {{9999, 3}}, {{100, 1}, "ImageItem"}, {{100, 2}, "ImageItem"}},
         {"OnPause", "OnStore"},
         {"Default Timeline"},
         {}},
        {"pause.ccbi",
         "ccbPauseMenu",
         {{{5, 1}, "ToggleItem"}, {{5, 2}, "ToggleItem"}, {{5, 3}, "ImageItem"}, {{5, 4}, "ImageItem"}},
         {"On1", "On3", "On4"},
         {"showTimeline", "backTimeline"},
         {},
         true},
        {"store.ccbi",
         "StoreLayer",
         {{{1, 1}, "Sprite"},
          {{1, 2}, "Menu"},
          {{1, 2, 1}, "ImageItem"},
          {{1, 3}, "TextLabel"},
          {{1, 5}, "Sprite"},
          {{1, 6}, "Sprite"},
          {{4}, "Menu"},
          {{4, 1}, "ImageItem"},
          {{5}, "Menu"},
          {{5, 1}},
          {{6}, "Menu"},
          {{7, 2}, "Menu"},
          {{10}, "Menu"}},
         {"OnOk", "OnGoodsOk", "OnBack", "ChangeTable", "OnTS"},
         {"giftshow", "giftshow1", "exitshow", "Default Timeline"},
         {},
         true},
        {"gamel.ccbi",
         "ccbGameoverBtnMenu",
         join({{{1, 2}, "TextLabel"},
               {{2}, "Sprite"},
               {{3, 7}, "Sprite"},
               {{3, 0}, "Menu"},
               {{3, 0, 1}, "ImageItem"},
               {{3, 0, 2}, "ImageItem"},
               {{4, 1}, "ImageItem"},
               {{4, 2}, "ImageItem"},
               {{5}},
               {{6, 1}, "ImageItem"},
               {{6, 2}, "ImageItem"}},
              cards()),
         {"OnWinContinue", "On2", "On3", "On4"},
         {"winTimeline", "loseTimeline", "flipTimeline"},
         {},
         true},
        {"gift.ccbi",
         "GiftLayer",
         {{{0}, "Menu"},
          {{3, 1}, "Sprite"},
          {{3, 2}, "TextLabel"},
          {{3, 3}, "BitmapFontLabel"},
          {{3, 4}, "Menu"},
          {{3, 4, 1}, "ImageItem"},
          {{3, 4, 2}, "ImageItem"},
          {{3, 4, 3}, "ImageItem"},
          {{4, 6}, "Menu"},
          {{5, 6}, "Menu"},
          {{6, 0}, "Sprite"},
          {{6, 6, 1}, "ImageItem"},
          {{6, 6, 2}, "ImageItem"}},
         {"OnNewGet", "OnNewClose", "OnDjGet", "OnDjClose", "OnBjGet", "OnBjClose", "OnWqGet", "OnWqClose",
          "OnWqTry", "OnCallPhone"},
         {"newTimeline", "newcloseTimeline", "djTimeline", "djcloseTimeline", "bjTimeline", "bjcloseTimeline",
          "wqTimeline", "wqcloseTimeline", "Default Timeline"},
         {},
         true},
        {"14.ccbi", "ccbGameStart", waves(), {}, {"Default Timeline", "Default Timeline1"}, {}, true},
        {"12.ccbi", "ccbGameBossMenu", {}, {}, {"Default Timeline"}, {}},
        {"26.ccbi", "ccbBossBox", {}, {}, {"Default Timeline"}, {"over"}, false, "Default Timeline"},
    };
    return table;
}

// Gives null as soon as a tag on the path has no child. The check at the top of the loop catches a
// miss at an earlier step; a miss at the last step is returned as it is. An empty path gives the
// starting node.
Node* walk(Node* from, const std::vector<int>& path) {
    for (int tag : path) {
        if (!from) return nullptr;
        from = from->getChildByTag(tag);
    }
    return from;
}

std::string pathText(const std::vector<int>& path) {
    std::string s;
    for (int t : path) s += (s.empty() ? "" : "/") + std::to_string(t);
    return s;
}

class LayoutContentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The file system is shared by the process, so the old search paths are kept here and put
        // back in TearDown().
        saved = files().searchPaths();
        files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets/", std::string(OUTBREAK_GENERATED_ASSETS) + "/"});
        LayoutReader::clearLoaders();
        // Every root class is stood in for by a fresh recording root, so the files are tested
        // without the real screens, and what the reader asks of its root can be inspected.
        for (const auto& e : expectations())
            LayoutReader::registerLoader(e.rootClass, [] { return makeRef<RecordingRoot>(); });
    }
    void TearDown() override {
        LayoutReader::clearLoaders();
        files().setSearchPaths(saved);
    }
    std::vector<std::string> saved;
    Harness harness;
};

TEST_F(LayoutContentTest, EveryLayoutHasItsNodesSelectorsTimelinesAndBasePose) {
    for (const auto& e : expectations()) {
        SCOPED_TRACE(e.file);
        // Has to come before the read, so that the lines examined below belong to this layout
        // alone.
        clearCapturedLogLines();
        auto r = LayoutReader::read(e.file);
        ASSERT_TRUE(r);
        for (const auto& line : capturedLogLines())  // image logs are the art's business, not the layout's
            EXPECT_EQ(line.find("layout "), std::string::npos) << line;
        // The cast also shows that the registered loader was used: the plain layer that replaces
        // an unknown class would give null.
        auto* root = dynamic_cast<RecordingRoot*>(r.root.get());
        ASSERT_NE(root, nullptr) << "root class " << e.rootClass;
        EXPECT_EQ(root->loadedCalls, 1);

        for (const auto& n : e.nodes) {
            Node* node = walk(r.root.get(), n.path);
            ASSERT_NE(node, nullptr) << "tag path " << pathText(n.path);
            // Turned into a std::string so that the text is compared and not two pointers.
            if (n.kind) EXPECT_EQ(std::string(node->kind()), n.kind) << "tag path " << pathText(n.path);
        }
        // A selector may be asked for once per item that names it. The set drops repeats and
        // order, leaving only which names the file uses.
        EXPECT_EQ(std::set<std::string>(root->selectorsAsked.begin(), root->selectorsAsked.end()),
                  e.selectors);
        auto names = r.player->timelineNames();
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), e.timelines);
        EXPECT_EQ(r.player->callbackNames(), e.callbacks);
        EXPECT_EQ(r.player->runningName(), e.autoplay);
        if (e.hiddenBase) EXPECT_FALSE(r.root->isVisible()) << "an overlay must be hidden until opened";
    }
}

TEST_F(LayoutContentTest, EveryTimelinePlaysToItsEnd) {
    auto scene = Scene::create();
    harness.run(scene);
    for (const auto& e : expectations()) {
        auto r = LayoutReader::read(e.file);
        ASSERT_TRUE(r) << e.file;
        scene->addChild(r.root);
        for (const auto& name : r.player->timelineNames()) {
            SCOPED_TRACE(std::string(e.file) + " " + name);
            ASSERT_TRUE(r.player->run(name));
            // Rounds to the nearest whole frame at 60 per second: 2.5 s gives 150. Without the
            // added half, a product just under 150 would be cut to 149 and the timeline would look
            // a frame late.
            const int frames = int(r.player->duration(name) * 60 + 0.5f);
            if (frames > 1) {
                // Stops one frame short and expects the timeline still to run, so one that ends
                // early fails here and one that ends late fails after the next step. Lengths of 0
                // or 1 frame have no such point and go straight to the final step.
                harness.step(frames - 1);
                EXPECT_TRUE(r.player->isRunning());
            }
            harness.step();  // the last frame (or the only one, for a pose of length 0)
            EXPECT_FALSE(r.player->isRunning());
        }
        // Taken out before the next file is read, so the scene holds one layout at a time.
        r.root->removeFromParent();
    }
}

TEST_F(LayoutContentTest, TheBossBoxTimelineEndsWithItsOverCallback) {
    auto scene = Scene::create();
    harness.run(scene);
    auto r = LayoutReader::read("26.ccbi");
    ASSERT_TRUE(r);
    // Relies on SetUp() having registered the recording root for this file's class.
    auto* root = static_cast<RecordingRoot*>(r.root.get());
    scene->addChild(r.root);
    int frames = 0;
    // The timeline was started by the read itself. The limit of 1000 keeps a timeline that never
    // ends from hanging the test, and the check before each step shows that the callback comes in
    // the last one and no sooner.
    while (r.player->isRunning() && frames < 1000) {
        EXPECT_TRUE(root->callbackCalls.empty()) << "frame " << frames;
        harness.step();
        ++frames;
    }
    EXPECT_EQ(frames, 150);  // 2.5 s
    EXPECT_EQ(root->callbackCalls, std::vector<std::string>{"over"});
}

TEST_F(LayoutContentTest, LayoutsNameOnlyImagesOfTheArtManifest) {
    std::ifstream in(std::string(OUTBREAK_SOURCE_DIR) + "/assets/art/manifest.txt");
    ASSERT_TRUE(in) << "assets/art/manifest.txt is missing";
    std::set<std::string> images;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, name;
        // Keeps the second word of lines that start with "image". Blank lines and lines of one
        // word fail the extraction and are skipped.
        if (words >> kind >> name && kind == "image") images.insert(name);
    }
    // Gives one clear failure if nothing was read, in place of one for each image named in the
    // layouts.
    ASSERT_FALSE(images.empty());
    for (const auto& e : expectations()) {
        auto layout = layout::loadLayout(e.file);
        ASSERT_TRUE(layout) << e.file;
        // Walks the parsed description with an explicit stack, not the built nodes, so each
        // failure can name the line in the layout file. The pointers lead into layout, which
        // outlives the walk; the visiting order does not matter.
        std::vector<const layout::NodeDesc*> todo{&layout->root};
        while (!todo.empty()) {
            const auto* d = todo.back();
            todo.pop_back();
            for (const auto* image : {&d->image, &d->pressed, &d->disabled})
                if (!image->empty())
                    EXPECT_TRUE(images.count(*image)) << e.file << " line " << d->line << ": " << *image;
            for (const auto& c : d->children) todo.push_back(&c);
        }
    }
}

}  // namespace
}  // namespace engine
