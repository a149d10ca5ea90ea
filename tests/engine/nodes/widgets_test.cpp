// Progress bars, scroll views, text fields, clipping nodes and motion streaks inside a running scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/nodes/clipping_node.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/motion_streak.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/text_field.h"

namespace engine {
namespace {

class WidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::reset();
        scene = Scene::create();
        director().runWithScene(scene);
    }
    void TearDown() override { Director::reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director().stepFrame();
    }
    RefPtr<Scene> scene;
};

RefPtr<Sprite> blankSprite(float w, float h) {
    auto s = Sprite::create();
    s->setContentSize({w, h});
    return s;
}

TEST_F(WidgetTest, ProgressBarFollowsTheProgressActionAndFillsFromTheLeft) {
    auto bar = ProgressBar::create(blankSprite(200, 20));
    ASSERT_TRUE(bar);
    bar->setType(ProgressType::Bar);
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    scene->addChild(bar);
    bar->runAction(progressFromTo(2, 0, 100));
    frames(30);
    EXPECT_FLOAT_EQ(bar->percentage(), 25);
    EXPECT_EQ(bar->visibleRect(), Rect(0, 0, 50, 20));
    frames(90);
    EXPECT_FLOAT_EQ(bar->percentage(), 100);
    EXPECT_EQ(bar->numberOfRunningActions(), 0);

    bar->setPercentage(140);
    EXPECT_FLOAT_EQ(bar->percentage(), 100);
    bar->setPercentage(-3);
    EXPECT_FLOAT_EQ(bar->percentage(), 0);
    bar->setPercentage(60);
    bar->setReverseDirection(true);
    Rect right = bar->visibleRect();  // from the right now
    EXPECT_NEAR(right.minX(), 80, 1e-3);
    EXPECT_NEAR(right.size.width, 120, 1e-3);

    auto dial = ProgressBar::create(blankSprite(64, 64));
    EXPECT_EQ(dial->type(), ProgressType::Radial);
    EXPECT_EQ(dial->midpoint(), Vec2(0.5f, 0.5f));
    dial->setPercentage(25);
    EXPECT_FLOAT_EQ(dial->sweepDegrees(), 90);
    dial->setOpacity(100);
    EXPECT_EQ(dial->sprite()->opacity(), 100);
    EXPECT_FALSE(ProgressBar::create(nullptr));
}

TEST_F(WidgetTest, ScrollViewClaimsWithoutSwallowingSoButtonsInsideWork) {
    auto view = ScrollView::create({730, 290});
    view->setPosition(35, 94);
    view->setDirection(ScrollDirection::Vertical);
    view->setTouchPriority(-150);
    view->setContentSize({730, 3250});
    int fired = 0;
    auto img = makeRef<Node>();
    img->setContentSize({100, 40});
    auto item = ImageItem::create(img, nullptr, nullptr, [&](Ref*) { ++fired; });
    item->setPosition(100, 3200);
    auto menu = Menu::create({item});
    menu->setTouchPriority(-100);
    view->container()->addChild(menu);
    scene->addChild(view);

    view->setContentOffset({0, -2960});  // the top of the list
    EXPECT_EQ(view->contentOffset(), Vec2(0, -2960));
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -2960));
    // The item sits at 94 + 3200 − 2960 = 334 on screen.
    director().postTouchBegan(1, {135 + 0, 334});
    director().postTouchEnded(1, {135, 334});
    frames(1);
    EXPECT_EQ(fired, 1) << "the scroll view at −150 must not swallow what it claims";
    EXPECT_FALSE(view->isDragging());

    // A drag moves the content (vertically only) and sets the dragging flag. It ends off the button
    // (which moved with the content); ending on it would fire it, which is why screens disable their
    // buttons while a drag runs.
    director().postTouchBegan(2, {135, 334});
    director().postTouchMoved(2, {135, 330});
    frames(1);
    EXPECT_FALSE(view->isDragging()) << "a 4-point wobble is not yet a drag";
    director().postTouchMoved(2, {300, 234});
    frames(1);
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(view->contentOffset(), Vec2(0, -2960 - 100));  // past the bottom limit: bouncing
    director().postTouchEnded(2, {300, 234});
    frames(1);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(fired, 1);
    frames(9);  // 0.15 s spring back
    EXPECT_EQ(view->contentOffset(), Vec2(0, -2960));

    // Touches outside the view are not claimed; without bounce the offset is clamped.
    director().postTouchBegan(3, {10, 10});
    frames(1);
    EXPECT_FALSE(view->isTouching());
    director().postTouchEnded(3, {10, 10});
    view->setBounceable(false);
    view->setContentOffset({0, 50});
    EXPECT_EQ(view->contentOffset(), Vec2(0, 0));
    view->setContentOffset({0, -5000});
    EXPECT_EQ(view->contentOffset(), Vec2(0, -2960));
    view->setContentOffset({0, -1000}, true);
    frames(9);
    EXPECT_EQ(view->contentOffset(), Vec2(0, -1000));
}

TEST_F(WidgetTest, TextFieldInsertHookCanSuppressTheDefaultInsertion) {
    auto field = TextField::create("Your Name", "Thonburi", 16);
    scene->addChild(field);
    EXPECT_EQ(field->text(), "Your Name");  // the placeholder shows while empty
    std::vector<std::string> offered;
    bool suppress = false;
    field->setInsertHook([&](const std::string& t) {
        offered.push_back(t);
        return suppress;
    });
    director().postText("lost");  // not attached: nobody receives it
    frames(1);
    EXPECT_TRUE(offered.empty());

    field->attachWithKeyboard();
    EXPECT_TRUE(field->isKeyboardOpen());
    director().postText("Ann");
    frames(1);
    EXPECT_EQ(field->string(), "Ann");
    suppress = true;
    director().postText("X");
    frames(1);
    EXPECT_EQ(field->string(), "Ann");
    EXPECT_EQ(offered, (std::vector<std::string>{"Ann", "X"}));
    suppress = false;
    director().postText("购");
    director().postDeleteBackward();  // removes the whole multi-byte character
    frames(1);
    EXPECT_EQ(field->string(), "Ann");
    field->setString("Bob");
    EXPECT_EQ(field->text(), "Bob");

    field->removeFromParent();  // leaving the scene closes the keyboard
    EXPECT_FALSE(field->isKeyboardOpen());
    EXPECT_EQ(director().textReceiver(), nullptr);
}

TEST_F(WidgetTest, ClippingStencilRunsWithTheNodeAndCanBeReplaced) {
    auto clip = ClippingNode::create();
    clip->setInverted(true);
    clip->setAlphaThreshold(0);
    auto pointer = makeRef<Node>();
    clip->setStencil(pointer);
    clip->addChild(ColorLayer::create(0, 0, 0, 180, 800, 480));
    scene->addChild(clip);
    EXPECT_TRUE(pointer->isRunning());
    pointer->runAction(moveBy(0.5f, {30, 0}));
    frames(30);
    EXPECT_EQ(pointer->position(), Vec2(30, 0));  // the stencil's actions run
    auto hole = makeRef<Node>();
    hole->setContentSize({50, 50});
    hole->setPosition(100, 100);
    clip->setStencil(hole);
    EXPECT_FALSE(pointer->isRunning());
    EXPECT_TRUE(hole->isRunning());
    clip->setPosition(10, 0);
    EXPECT_EQ(clip->stencilToWorldTransform().apply(Vec2(0, 0)), Vec2(110, 100));
    nlohmann::json j;
    clip->describe(j);
    EXPECT_EQ(j["inverted"], true);
    EXPECT_EQ(j["stencil"]["x"], 100);
    clip->removeFromParent();
    EXPECT_FALSE(hole->isRunning());
}

TEST_F(WidgetTest, MotionStreakKeepsRecentPointsAgingWithScaledTime) {
    auto streak = MotionStreak::create(0.5f, 1, 8, {255, 255, 0}, "bullet/21/sprite.png");
    scene->addChild(streak);
    for (int i = 0; i < 20; ++i) {
        streak->setPosition(10.0f * i, 0);
        frames(1);
    }
    // Points live 0.5 s = 30 frames: all 20 are still there; the oldest is 19 frames old.
    ASSERT_EQ(streak->points().size(), 20u);
    EXPECT_EQ(streak->points().front().age, 19 * kTicksPerFrame);
    frames(15);                               // standing still adds nothing; the old ones age out
    EXPECT_EQ(streak->points().size(), 15u);  // the 15 newest: younger than 30 frames
    director().setTimeScale(0.1f);            // slow motion slows the fading too
    frames(30);
    EXPECT_EQ(streak->points().size(), 12u);  // 30 frames at 0.1 age them 3 frames
    director().setTimeScale(1);
    frames(30);
    ASSERT_EQ(streak->points().size(), 1u);  // only where it stands now
    EXPECT_EQ(streak->points()[0].position, Vec2(190, 0));
    EXPECT_EQ(streak->textureFile(), "bullet/21/sprite.png");
}

}  // namespace
}  // namespace engine
