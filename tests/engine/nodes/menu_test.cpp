/*
 * Checks how menus and their items take touches, by posting touch events to the director and
 * stepping a frame so that they are delivered. A recording layer in the same scene shows whether a
 * touch was swallowed by the menu or passed on. Between them the tests cover priority, hit areas,
 * disabled and hidden states, selection while a touch moves, and toggle items. One handler removes
 * its own menu while it runs. The director is global state, so the fixture resets it before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/nodes/menu.h"

namespace engine {
namespace {

// A layer that claims every touch at its priority and records what it saw.
class RecordingLayer : public Layer {
  public:
    // Lower priority numbers get a touch first. With swallowing on, a touch claimed here does not
    // reach receivers behind this layer.
    RecordingLayer(int priority, bool swallows) {
        setTouchMode(TouchMode::Targeted);
        setTouchPriority(priority);
        setSwallowsTouches(swallows);
        setTouchEnabled(true);
    }
    // Returning true claims the touch. The count tells a test whether the touch got this far.
    bool onTouchBegan(const Touch&) override {
        ++began;
        return true;
    }
    int began = 0;
};

// A plain node standing in for an image of a size.
RefPtr<Node> image(float w, float h) {
    auto n = makeRef<Node>();
    n->setContentSize({w, h});
    return n;
}

class MenuTest : public ::testing::Test {
  protected:
    // The reset comes first so that no scene or touch from an earlier test is left in the
    // director.
    void SetUp() override {
        Director::reset();
        scene = Scene::create();
        director().runWithScene(scene);
    }
    void TearDown() override { Director::reset(); }

    // A button of 100 × 50 centred at (x, y) counting its activations.
    RefPtr<ImageItem> button(float x, float y, int* fired) {
        // The three states get separate nodes, so a test can tell by pointer which one is shown.
        // The handler writes through `fired`, which must outlive the item.
        auto item =
            ImageItem::create(image(100, 50), image(100, 50), image(100, 50), [fired](Ref*) { ++*fired; });
        item->setPosition(x, y);
        return item;
    }
    // Both events are queued before the single step, so a whole tap is handled within one frame.
    void tap(Vec2 at, int id = 1) {
        director().postTouchBegan(id, at);
        director().postTouchEnded(id, at);
        director().stepFrame();
    }

    RefPtr<Scene> scene;
};

TEST_F(MenuTest, MenuAtDefaultPriorityTakesTheTouchBeforeALayerAndSwallowsIt) {
    auto layer = makeRef<RecordingLayer>(0, true);
    int fired = 0;
    auto menu = Menu::create({button(400, 240, &fired)});
    scene->addChild(layer);  // the layer registers first; priority still puts the menu ahead
    scene->addChild(menu);
    // The menu sits at the origin with a zero anchor, so item positions match scene coordinates
    // and a tap at (400, 240) hits the button.
    EXPECT_EQ(menu->touchPriority(), kMenuTouchPriority);
    EXPECT_EQ(menu->position(), Vec2(0, 0));
    EXPECT_EQ(menu->anchorPoint(), Vec2(0, 0));

    tap({400, 240});
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(layer->began, 0) << "a hit menu swallows the touch";
    tap({50, 50});  // no item there: the menu does not claim, the layer gets it
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(layer->began, 1);

    // A menu behind the layer (priority 10) never sees touches the layer swallows.
    menu->setTouchPriority(10);
    // With the menu at 10 and the layer at 0, the layer comes first and swallows the tap, so its
    // count rises to 2 while `fired` stays at 1.
    tap({400, 240});
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(layer->began, 2);
}

TEST_F(MenuTest, TransparentFullScreenItemCatchesAndSwallows) {
    auto layer = makeRef<RecordingLayer>(0, true);
    int backdrop = 0;
    auto item = ImageItem::create(image(40, 40), nullptr, nullptr, [&](Ref*) { ++backdrop; });
    // The factors are 20 and 12, so the 40 × 40 image covers 800 × 480. Hit testing has to take
    // the scale into account for the taps near the corners to land.
    item->setScale(800 / 40.0f, 480 / 40.0f);  // stretched to the screen, as modal backdrops are
    item->setPosition(400, 240);
    // Zero opacity does not take an item out of hit testing, whereas setVisible(false) does, as
    // the next test shows.
    item->setOpacity(0);
    scene->addChild(layer);
    scene->addChild(Menu::create({item}));
    tap({10, 470});
    tap({790, 5});
    EXPECT_EQ(backdrop, 2);
    EXPECT_EQ(layer->began, 0);
}

TEST_F(MenuTest, DisabledOrHiddenItemsAndMenusTakeNoTouches) {
    int fired = 0;
    auto item = button(400, 240, &fired);
    auto menu = Menu::create({item});
    // The extra parent lets one case hide an ancestor while the menu and the item stay visible
    // themselves.
    auto holder = makeRef<Node>();
    holder->addChild(menu);
    scene->addChild(holder);
    auto layer = makeRef<RecordingLayer>(0, true);
    scene->addChild(layer);

    // Calling set(true) applies the blocking state and set(false) undoes it.
    struct Case {
        const char* what;
        std::function<void(bool)> set;
    };
    for (const Case& c : {Case{"item disabled", [&](bool off) { item->setEnabled(!off); }},
                          Case{"item hidden", [&](bool off) { item->setVisible(!off); }},
                          Case{"menu hidden", [&](bool off) { menu->setVisible(!off); }},
                          Case{"ancestor hidden", [&](bool off) { holder->setVisible(!off); }},
                          Case{"menu disabled", [&](bool off) { menu->setEnabled(!off); }}}) {
        c.set(true);
        // The layer's count carries over from case to case, so it is compared with its value just
        // before the tap.
        int before = layer->began;
        tap({400, 240});
        EXPECT_EQ(fired, 0) << c.what;
        EXPECT_EQ(layer->began, before + 1) << c.what << ": the touch must pass on";
        // Undoing the state leaves one cause at a time under test. The tap after the loop confirms
        // that the button works again.
        c.set(false);
    }
    tap({400, 240});
    EXPECT_EQ(fired, 1);
}

TEST_F(MenuTest, SelectsOnBeganUnselectsWhenMovedOutActivatesOnlyWhenEndedInside) {
    int fired = 0;
    auto item = button(400, 240, &fired);
    scene->addChild(Menu::create({item}));
    // No end is posted yet, so the step leaves the touch held and the selected state can be seen.
    director().postTouchBegan(1, {400, 240});
    director().stepFrame();
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->shownImage(), item->pressedImage());
    // The button spans x from 350 to 450 and y from 215 to 265, so (600, 240) is outside and (420,
    // 250), used below, is inside.
    director().postTouchMoved(1, {600, 240});  // off the button
    director().stepFrame();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->shownImage(), item->normalImage());
    director().postTouchEnded(1, {600, 240});
    director().stepFrame();
    EXPECT_EQ(fired, 0);

    // Moving back on before the end re-selects, and the end activates.
    director().postTouchBegan(2, {400, 240});
    director().postTouchMoved(2, {600, 240});
    director().postTouchMoved(2, {420, 250});
    // The four events are handled in order within one step, so only the final outcome is visible:
    // one activation and no selection left.
    director().postTouchEnded(2, {420, 250});
    director().stepFrame();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(item->isSelected());

    item->setEnabled(false);
    EXPECT_EQ(item->shownImage(), item->disabledImage());
}

TEST_F(MenuTest, HandlerGetsTheItemAndMayRemoveTheMenu) {
    auto item = ImageItem::create(image(100, 50), nullptr, nullptr, nullptr);
    item->setPosition(400, 240);
    item->setTag(7);
    item->setUserObject(makeRef<RefText>("3|12|0"));
    auto menu = Menu::create({item});
    // A raw pointer lets the handler reach the menu without retaining it. It stays valid until the
    // handler removes the menu from the scene.
    Menu* raw = menu.get();
    scene->addChild(menu);
    menu = nullptr;  // only the scene holds it now
    Ref* sender = nullptr;
    std::string value;
    // The item is passed as a plain Ref, so the handler casts it to reach the user object. It
    // reads the value before removing the menu.
    item->setHandler([&](Ref* s) {
        sender = s;
        auto* it = static_cast<MenuItem*>(s);
        value = static_cast<RefText*>(it->userObject())->value;
        raw->removeFromParent();  // the menu goes while its touch handler runs
    });
    tap({400, 240});
    // The local reference still holds the item, so it can be inspected after its menu is gone.
    EXPECT_EQ(sender, item.get());
    EXPECT_EQ(static_cast<Node*>(item.get())->tag(), 7);
    EXPECT_EQ(value, "3|12|0");
    EXPECT_EQ(scene->childCount(), 0u);
    // The touch must be released even though the menu that claimed it left the scene during the
    // handler.
    EXPECT_TRUE(director().touchRouter().activeTouches().empty());
}

TEST_F(MenuTest, ToggleItemCyclesItsStatesAndReportsTheNewIndex) {
    auto off = ImageItem::create(image(60, 60));
    auto on = ImageItem::create(image(60, 60));
    std::vector<int> seen;
    RefPtr<ToggleItem> toggle;
    // The handler reads the index from its sender. The recorded 1 and then 0 show that the state
    // changes before the handler runs and wraps after the last one.
    toggle = ToggleItem::create(
        {off, on}, [&](Ref* s) { seen.push_back(static_cast<ToggleItem*>(s)->selectedIndex()); });
    ASSERT_TRUE(toggle);
    toggle->setPosition(100, 100);
    scene->addChild(Menu::create({toggle}));
    EXPECT_EQ(toggle->selectedIndex(), 0);
    EXPECT_TRUE(off->isVisible());
    EXPECT_FALSE(on->isVisible());
    tap({100, 100});
    tap({100, 100});
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
    toggle->setSelectedIndex(1);
    EXPECT_EQ(toggle->selectedSubItem(), on.get());
    // With two states the valid indices are 0 and 1, so 5 leaves the selection at 1.
    toggle->setSelectedIndex(5);  // out of range: ignored
    EXPECT_EQ(toggle->selectedIndex(), 1);
    EXPECT_EQ(toggle->contentSize(), Size(60, 60));
    // A null state makes create return null, so callers need to check the result.
    EXPECT_FALSE(ToggleItem::create({nullptr}));
}

}  // namespace
}  // namespace engine
