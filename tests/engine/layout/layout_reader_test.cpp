// The layout reader: the tree it builds, the root-class registry, selector and callback binding,
// the loaded hook and hostile files.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "engine/layout/layout_reader.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/nine_slice_sprite.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/testing/harness.h"
#include "tests/engine/layout/layout_test_support.h"

namespace engine {
namespace {

using testing::fakeImage;
using testing::RecordingRoot;

// Gives each test an empty loader registry apart from TestRoot, and a texture cache that holds
// just the fake images.
class LayoutReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before the fakeImage() calls, or it would drop the images they add. TearDown()
        // clears the cache again so that they do not reach other tests.
        textures().removeAllTextures();
        LayoutReader::clearLoaders();
        LayoutReader::registerLoader("TestRoot", [] { return makeRef<RecordingRoot>(); });
        // Tests depend on these sizes: 100 by 40 becomes a sprite's content size, and 110 by 15
        // holds ten glyphs of 11 by 15.
        fakeImage("a.png", 100, 40);
        fakeImage("a_down.png", 100, 40);
        fakeImage("nine.png", 90, 60);
        fakeImage("digits.png", 110, 15);
    }
    void TearDown() override {
        LayoutReader::clearLoaders();
        textures().removeAllTextures();
    }
    // Reads a layout text with the log cleared first.
    LayoutResult read(const std::string& text, const std::string& name = "test.ccbi") {
        // Lets a test count the captured lines of this read alone, whatever earlier reads logged.
        clearCapturedLogLines();
        return LayoutReader::readFromText(text, name);
    }
    // The root as the recording class.
    static RecordingRoot* owner(const LayoutResult& r) { return dynamic_cast<RecordingRoot*>(r.root.get()); }

    Harness harness;
};

// Used whole by the next test and cut to its first 300 characters as the truncated case further
// down. The cut works because the layout and layer elements are closed only at the very end.
constexpr const char* kEveryKind = R"(<layout class="TestRoot" version="1">
  <layer size="800,480" tag="77">
    <node tag="1" z="3" position="10,20" anchor="0.25,0.75" scale="2,-1" rotation="30" visible="false"
          opacity="128" color="255,0,0" size="5,6"/>
    <colorlayer tag="2" color="20,20,20" opacity="230" size="800,480"/>
    <sprite tag="3" image="a.png" flipX="true" position="400,240"/>
    <nineslice tag="4" image="nine.png" insets="10,15,10,30" size="300,62"/>
    <label tag="5" text="Hello" font="Arial" fontSize="20" dimensions="240,40" alignH="left" alignV="center"/>
    <bmfontlabel tag="6" text="+2000" font="gift/font.fnt" fontSize="24"/>
    <atlaslabel tag="7" text="123" image="digits.png" glyphSize="11,15" firstChar="/"/>
    <menu tag="8" priority="-200" enabled="false">
      <menuitem tag="1" normal="a.png" pressed="a_down.png" disabled="a.png" enabled="false" position="50,60"/>
      <toggle tag="2" selector="On3" selectedIndex="1">
        <menuitem normal="a.png"/>
        <menuitem normal="a_down.png"/>
      </toggle>
    </menu>
    <scrollview tag="9" viewSize="700,280" direction="horizontal" bounce="false">
      <container size="2000,280">
        <menu tag="100"><menuitem tag="0" normal="a.png" selector="OnStart"/></menu>
      </container>
    </scrollview>
  </layer>
</layout>)";

// Reads one layout with a node of each kind and checks each by its tag. The selector list at the
// end names only the toggle and the scrolled item, since the first menu item has no selector and
// so is not asked about.
TEST_F(LayoutReaderTest, BuildsEveryKindWithItsTagsAndProperties) {
    auto r = read(kEveryKind);
    ASSERT_TRUE(r);
    Node* root = r.root.get();
    // The root comes from the registered class, yet the attributes of the layer element, its tag
    // and size, are applied to it all the same.
    EXPECT_NE(owner(r), nullptr);
    EXPECT_EQ(root->tag(), 77);
    EXPECT_EQ(root->contentSize(), Size(800, 480));

    Node* n = root->getChildByTag(1);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->zOrder(), 3);
    EXPECT_EQ(n->position(), Vec2(10, 20));
    EXPECT_EQ(n->anchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_EQ(n->scaleX(), 2);
    EXPECT_EQ(n->scaleY(), -1);
    EXPECT_EQ(n->rotation(), 30);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->opacity(), 128);
    EXPECT_EQ(n->color(), Color3B(255, 0, 0));
    EXPECT_EQ(n->contentSize(), Size(5, 6));

    auto* colour = dynamic_cast<ColorLayer*>(root->getChildByTag(2));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->color(), Color3B(20, 20, 20));
    EXPECT_EQ(colour->opacity(), 230);
    EXPECT_EQ(colour->contentSize(), Size(800, 480));

    auto* sprite = dynamic_cast<Sprite*>(root->getChildByTag(3));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->imageName(), "a.png");
    // The element gives no size, so this one comes from the image.
    EXPECT_EQ(sprite->contentSize(), Size(100, 40));
    EXPECT_TRUE(sprite->isFlipX());

    auto* nine = dynamic_cast<NineSliceSprite*>(root->getChildByTag(4));
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->imageName(), "nine.png");
    // The size attribute sets the preferred size, which differs here from the image's own 90 by
    // 60.
    EXPECT_EQ(nine->preferredSize(), Size(300, 62));
    // The insets read 10,15,10,30: the first value is the left one, the second the top and the
    // fourth the bottom.
    EXPECT_EQ(nine->insetLeft(), 10);
    EXPECT_EQ(nine->insetTop(), 15);
    EXPECT_EQ(nine->insetBottom(), 30);

    auto* label = dynamic_cast<TextLabel*>(root->getChildByTag(5));
    ASSERT_NE(label, nullptr);
    // The cast alone would also accept a class derived from TextLabel; the kind settles that it is
    // the class itself.
    EXPECT_EQ(label->kind(), std::string("TextLabel"));
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_EQ(label->fontName(), "Arial");
    EXPECT_EQ(label->fontSize(), 20);
    EXPECT_EQ(label->dimensions(), Size(240, 40));
    EXPECT_EQ(label->horizontalAlignment(), TextAlignH::Left);
    EXPECT_EQ(label->verticalAlignment(), TextAlignV::Center);

    auto* bm = dynamic_cast<BitmapFontLabel*>(root->getChildByTag(6));
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->text(), "+2000");
    EXPECT_EQ(bm->fontFile(), "gift/font.fnt");

    auto* atlas = dynamic_cast<AtlasLabel*>(root->getChildByTag(7));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->firstChar(), '/');
    // Three characters of width 11 make 33, by one row of 15. The first character '/' stands just
    // before '0' in ASCII, so '0' is the second cell of the image and '1' the third.
    EXPECT_EQ(atlas->contentSize(), Size(33, 15));

    auto* menu = dynamic_cast<Menu*>(root->getChildByTag(8));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->touchPriority(), -200);
    EXPECT_FALSE(menu->isEnabled());
    auto* item = dynamic_cast<ImageItem*>(menu->getChildByTag(1));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(item->position(), Vec2(50, 60));
    // The cast is unchecked and needs an item built from image names to hold a Sprite for its
    // pressed state.
    EXPECT_EQ(static_cast<Sprite*>(item->pressedImage())->imageName(), "a_down.png");
    auto* toggle = dynamic_cast<ToggleItem*>(menu->getChildByTag(2));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->subItemCount(), 2);
    // Counted from 0, so 1 is the second of the two states.
    EXPECT_EQ(toggle->selectedIndex(), 1);

    auto* scroll = dynamic_cast<ScrollView*>(root->getChildByTag(9));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->viewSize(), Size(700, 280));
    EXPECT_EQ(scroll->direction(), ScrollDirection::Horizontal);
    EXPECT_FALSE(scroll->isBounceable());
    ASSERT_NE(scroll->container(), nullptr);
    EXPECT_EQ(scroll->container()->contentSize(), Size(2000, 280));
    // The lowest offset is the view size less the container size: 700 - 2000 = -1300 across and
    // 280 - 280 = 0 down.
    EXPECT_EQ(scroll->minContainerOffset(), Vec2(-1300, 0));
    // The search starts at the container, so the path holds only the menu's tag and the item's.
    // Tag 0 works like any other tag.
    Node* inner = Harness::find(scroll->container(), {100, 0});
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(dynamic_cast<MenuItem*>(inner), nullptr);

    // Selectors were asked for in file order.
    EXPECT_EQ(owner(r)->selectorsAsked, (std::vector<std::string>{"On3", "OnStart"}));
}

// Follows a tap from the director to the handler that the root supplied for the selector. The
// sender is compared by address, so the handler must get the very item that was tapped.
TEST_F(LayoutReaderTest, TapThroughTheDirectorCallsTheRootHandlerWithTheSender) {
    auto r = read(R"(<layout class="TestRoot"><layer>
        <menu tag="1">
          <menuitem tag="5" normal="a.png" pressed="a_down.png" position="100,100" selector="OnPause"/>
          <toggle tag="6" selector="On3" position="400,100">
            <menuitem normal="a.png"/><menuitem normal="a_down.png"/>
          </toggle>
        </menu></layer></layout>)");
    ASSERT_TRUE(r);
    auto scene = Scene::create();
    scene->addChild(r.root);
    harness.run(scene);

    // Taps the item at its position, where the 100 by 40 image lies, then steps a frame before
    // looking at the calls.
    harness.tap({100, 100});
    harness.step();
    auto* root = owner(r);
    Node* pause = Harness::find(r.root.get(), {1, 5});
    ASSERT_EQ(root->selectorCalls.size(), 1u);
    EXPECT_EQ(root->selectorCalls[0], (std::pair<std::string, Ref*>{"OnPause", pause}));

    harness.tap({400, 100});
    harness.step();
    auto* toggle = static_cast<ToggleItem*>(Harness::find(r.root.get(), {1, 6}));
    ASSERT_EQ(root->selectorCalls.size(), 2u);
    EXPECT_EQ(root->selectorCalls[1], (std::pair<std::string, Ref*>{"On3", toggle}));
    // The toggle started at 0, as the layout gives no index, and one tap moves it to the second
    // state.
    EXPECT_EQ(toggle->selectedIndex(), 1);

    harness.tap({700, 400});  // on no item
    harness.step();
    EXPECT_EQ(root->selectorCalls.size(), 2u);
}

// Names that cannot be resolved cost a log line each but not the layout. The first half has no
// registered class at all; the second has a class that refuses both names.
TEST_F(LayoutReaderTest, UnresolvedClassSelectorAndCallbackAreLoggedAndNotFatal) {
    // Serves as a printf format for the class name, so a literal percent sign added to this layout
    // would have to be doubled.
    constexpr const char* text = R"(<layout class="%s"><layer>
        <menu tag="1"><menuitem tag="5" normal="a.png" position="100,100" selector="OnNothing"/></menu></layer>
        <timeline name="t" autoplay="true"><callback time="0" name="nobody"/></timeline></layout>)";
    auto make = [&](const char* cls) {
        char buffer[1024];
        std::snprintf(buffer, sizeof buffer, text, cls);
        return std::string(buffer);
    };

    // An unknown class: a plain layer stands in, and nothing it lacks can be resolved.
    auto r = read(make("NoSuchClass"), "unknown.ccbi");
    ASSERT_TRUE(r);
    EXPECT_EQ(r.root->kind(), std::string("Layer"));
    EXPECT_TRUE(harness.logContains("layout unknown.ccbi: root class 'NoSuchClass' is not registered"));
    EXPECT_TRUE(harness.logContains("selector 'OnNothing'"));
    EXPECT_TRUE(harness.logContains("callback 'nobody'"));
    // One line each for the class, the selector and the callback.
    EXPECT_EQ(capturedLogLines().size(), 3u);

    // A known class that handles neither name.
    LayoutReader::registerLoader("Picky", [] {
        // With handlesAll off, the root still records the names it is asked for but supplies no
        // handler for them.
        auto root = makeRef<RecordingRoot>();
        root->handlesAll = false;
        return root;
    });
    r = read(make("Picky"), "picky.ccbi");
    ASSERT_TRUE(r);
    auto* root = owner(r);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->selectorsAsked, std::vector<std::string>{"OnNothing"});
    EXPECT_EQ(root->callbacksAsked, std::vector<std::string>{"nobody"});
    // The read cleared the log, and this time the class is known, so only the selector and the
    // callback are reported.
    EXPECT_EQ(capturedLogLines().size(), 2u);
    // An unresolved callback does not keep its timeline from starting.
    EXPECT_EQ(r.player->runningName(), "t");
    EXPECT_FALSE(r.player->hasCallback("nobody"));

    // The item does nothing when tapped; the callback keyframe passes without effect.
    auto scene = Scene::create();
    scene->addChild(r.root);
    harness.run(scene);
    harness.tap({100, 100});
    harness.step(3);
    EXPECT_TRUE(root->selectorCalls.empty());
    EXPECT_TRUE(root->callbackCalls.empty());
    // The only keyframe is at time 0, so the three steps are more than enough to end the timeline.
    EXPECT_FALSE(r.player->isRunning());
}

// Fixes the order the root can count on: the tree is built, the player is handed over, the
// autoplay timeline starts, and then the hook runs, once.
TEST_F(LayoutReaderTest, LoadedHookRunsOnceAfterTheTreeIsCompleteAndThePlayerIsHanded) {
    auto r = read(R"(<layout class="TestRoot"><layer>
        <node tag="1"><node tag="2"><sprite tag="3" image="a.png"/></node></node><node tag="4"/></layer>
        <timeline name="intro" autoplay="true"><track node="1/2/3" property="opacity"><key time="0" value="0"/>
        <key time="1" value="255"/></track></timeline></layout>)");
    ASSERT_TRUE(r);
    auto* root = owner(r);
    EXPECT_EQ(root->loadedCalls, 1);
    EXPECT_TRUE(root->playerBeforeLoaded);
    EXPECT_EQ(root->player, r.player.get());
    // Counts the direct children, those tagged 1 and 4. The second comes last in the file, so
    // finding it shows that the hook did not run halfway through the build.
    EXPECT_EQ(root->childrenAtLoaded, 2u);
    EXPECT_EQ(root->runningAtLoaded, "intro");  // the autoplay timeline starts before the hook
    // No frame has been stepped yet, so starting the timeline must itself apply the key at time 0.
    EXPECT_EQ(Harness::find(r.root.get(), {1, 2, 3})->opacity(), 0);
    EXPECT_EQ(r.player->root(), r.root.get());
}

// Without a class attribute the registry is not needed, and the element's kind decides what the
// root is. A missing image is logged but costs no node, so lookups by tag still succeed.
TEST_F(LayoutReaderTest, RootWithoutClassIsMadeByItsKindAndMissingImagesKeepTheirNodes) {
    auto r = read(R"(<layout><sprite image="a.png"><sprite tag="1" image="missing.png"/>
        <nineslice tag="2" image="missing.png" size="40,30"/><menu tag="3"><menuitem tag="1" normal="gone.png"/></menu>
        </sprite></layout>)");
    ASSERT_TRUE(r);
    ASSERT_NE(dynamic_cast<Sprite*>(r.root.get()), nullptr);
    EXPECT_EQ(r.root->contentSize(), Size(100, 40));
    auto* missing = dynamic_cast<Sprite*>(r.root->getChildByTag(1));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->imageName(), "");
    auto* nine = dynamic_cast<NineSliceSprite*>(r.root->getChildByTag(2));
    ASSERT_NE(nine, nullptr);
    // Comes from the size attribute and so holds even without an image.
    EXPECT_EQ(nine->preferredSize(), Size(40, 30));
    EXPECT_NE(dynamic_cast<ImageItem*>(Harness::find(r.root.get(), {3, 1})), nullptr);
    EXPECT_TRUE(harness.logContains("missing.png"));
}

TEST_F(LayoutReaderTest, ReadsThroughTheSearchPathsAndReportsAMissingFile) {
    clearCapturedLogLines();
    auto r = LayoutReader::read("no/such/file.ccbi");
    EXPECT_FALSE(r);
    // A failed read gives neither a root nor a player, so the result has to be tested before
    // either is used.
    EXPECT_EQ(r.player, nullptr);
    ASSERT_EQ(capturedLogLines().size(), 1u);
    EXPECT_NE(capturedLogLines()[0].find("no/such/file.ccbi"), std::string::npos);
}

// Each text must fail as a whole, with no partial tree, and report one line, not one for each
// consequence of the fault.
TEST_F(LayoutReaderTest, HostileOrBrokenFilesGiveNullAndOneLogLineNamingTheFile) {
    // Every element is closed here, so the nesting depth is the only thing to object to.
    std::string deep = "<layout><node>";
    for (int i = 0; i < 60; ++i) deep += "<node>";
    for (int i = 0; i < 60; ++i) deep += "</node>";
    deep += "</node></layout>";
    std::string deeper = "<layout>";  // past the XML parser's own depth limit
    for (int i = 0; i < 5000; ++i) deeper += "<node>";
    // The length is given because the data contains zero bytes; without it the string would end at
    // the first one.
    std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    struct Case {
        const char* what;
        std::string text;
    };
    // Several cases sit just past a limit or step outside a type. Opacity 256 is one above 255,
    // index 2 is used with a single state, whose only index is 0, and tag 99999999999 exceeds the
    // 2147483647 of a 32-bit int. 1e30 still fits a float and must be refused by range, while
    // 1e99999 overflows even a double.
    const Case cases[] = {
        {"empty", ""},
        {"truncated", std::string(kEveryKind).substr(0, 300)},
        {"binary", binary},
        {"not a layout", "<scene><node/></scene>"},
        {"no root", "<layout/>"},
        {"two roots", "<layout><node/><node/></layout>"},
        {"deep nesting", deep},
        {"deeper than the parser allows", deeper},
        {"huge position", R"(<layout><node position="1e30,0"/></layout>)"},
        {"overflowing number", R"(<layout><node position="1e99999,0"/></layout>)"},
        {"nan", R"(<layout><node scale="nan"/></layout>)"},
        {"huge tag", R"(<layout><node tag="99999999999"/></layout>)"},
        {"opacity past 255", R"(<layout><node opacity="256"/></layout>)"},
        {"bad colour", R"(<layout><node color="1,2"/></layout>)"},
        {"unknown kind", R"(<layout><node><widget/></node></layout>)"},
        {"unknown attribute", R"(<layout><node image="a.png"/></layout>)"},
        {"item outside a menu", R"(<layout><node><menuitem normal="a.png"/></node></layout>)"},
        {"scroll view without container", R"(<layout><scrollview viewSize="1,1"/></layout>)"},
        {"toggle index past its states",
         R"(<layout><menu><toggle selectedIndex="2"><menuitem normal="a.png"/></toggle></menu></layout>)"},
        {"unresolved track path",
         R"(<layout><node/><timeline name="t"><track node="5" property="opacity"><key time="0" value="1"/></track></timeline></layout>)"},
        {"unknown track id",
         R"(<layout><node/><timeline name="t"><track id="x" property="opacity"><key time="0" value="1"/></track></timeline></layout>)"},
        {"keys out of order",
         R"(<layout><node/><timeline name="t"><track node="" property="rotation"><key time="1" value="1"/><key time="0.5" value="1"/></track></timeline></layout>)"},
        {"key past the length",
         R"(<layout><node/><timeline name="t" length="1"><callback time="2" name="x"/></timeline></layout>)"},
        {"negative time",
         R"(<layout><node/><timeline name="t"><callback time="-1" name="x"/></timeline></layout>)"},
        {"endless time",
         R"(<layout><node/><timeline name="t"><callback time="1e9" name="x"/></timeline></layout>)"},
        {"two timelines of one name", R"(<layout><node/><timeline name="t"/><timeline name="t"/></layout>)"},
        {"two autoplays",
         R"(<layout><node/><timeline name="a" autoplay="true"/><timeline name="b" autoplay="true"/></layout>)"},
        {"duplicate id", R"(<layout><node id="x"><node id="x"/></node></layout>)"},
    };
    for (const auto& c : cases) {
        clearCapturedLogLines();
        auto r = LayoutReader::readFromText(c.text, "hostile.ccbi");
        // Does not stop the test, so the other cases still run. The count check after it does
        // stop, because the last check reads lines[0].
        EXPECT_FALSE(r) << c.what;
        auto lines = capturedLogLines();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // line begins with the prefix.
        EXPECT_EQ(lines[0].rfind("layout hostile.ccbi", 0), 0u) << c.what << ": " << lines[0];
    }
}

}  // namespace
}  // namespace engine
