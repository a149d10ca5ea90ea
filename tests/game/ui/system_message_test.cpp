// Toasts and the confirmation box in a headless session with the shipped content: stacking, timing
// in frames, layout, taps on the box and what lies under it.

#include "game/ui/system_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/file_system.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/data/items_configs.h"

namespace {

// Design coordinates of the two items. They rest on the offsets that TheBoxLaysOutItsTextsByKind
// checks, so when the box's layout moves, these must move too or the taps below land beside the
// buttons.
constexpr engine::Vec2 kOkButton{400, 195};     // box (400, 240) + (0, −45)
constexpr engine::Vec2 kCloseButton{618, 290};  // box + (218, 50)

// Each test gets a fresh harness, a reset profile and an empty running scene. The toast layer
// hangs itself under the running scene, so the constructor has to end with h.run(scene) before a
// test may call GetInstance().
class SystemMessageTest : public ::testing::Test {
  protected:
    SystemMessageTest() {
        // The search paths are set before the language is initialised, so that the shipped content
        // is what gets found. Generated assets come second.
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
        ItemsConfigs::GetInstance()->initLanguage();
        GameApp::ResetProfile();
        scene = engine::Scene::create();
        h.run(scene);
    }

    /// Every toast of the layer, oldest first.
    static std::vector<SystemMessageInfo*> Toasts(SystemMessageLayer* layer) {
        std::vector<SystemMessageInfo*> out;
        // The cast leaves out children of other types. The pointers are borrowed from the layer,
        // and one may dangle as soon as its toast is removed.
        for (const auto& child : layer->children())
            if (auto* t = dynamic_cast<SystemMessageInfo*>(child.get())) out.push_back(t);
        return out;
    }
    // Lists the heights in the order of Toasts(), so one comparison of vectors checks the count,
    // the order and the places together.
    static std::vector<float> Heights(SystemMessageLayer* layer) {
        std::vector<float> out;
        for (SystemMessageInfo* t : Toasts(layer)) out.push_back(t->positionY());
        return out;
    }
    int Clicks() const {
        int n = 0;
        // Counts over everything the harness has recorded, not since the last call, so a test with
        // two clicks expects 2. The cast lets this const method reach audio(), which it only
        // reads.
        for (const auto& play : const_cast<engine::Harness&>(h).audio().effectPlays())
            if (play.file == SystemMessageBox::kClickSound) ++n;
        return n;
    }

    // Declared before the scene and so destroyed after it: the scene's last reference goes while
    // the harness still stands.
    engine::Harness h;
    engine::RefPtr<engine::Scene> scene;
};

TEST_F(SystemMessageTest, TheLayerBelongsToTheRunningSceneAndGoesWithIt) {
    SystemMessageLayer* layer = SystemMessageLayer::GetInstance();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->parent(), scene.get());
    EXPECT_EQ(layer->zOrder(), SystemMessageLayer::kZOrder);
    // A second call returns the layer that is already there instead of stacking another one on the
    // scene.
    EXPECT_EQ(SystemMessageLayer::GetInstance(), layer);

    engine::RefPtr<engine::Scene> next = engine::Scene::create();
    h.run(next);
    // The fixture's own reference has to go as well; while it is held, the old scene lives on and
    // its layer would not clear the static pointer.
    scene = nullptr;
    h.step();
    EXPECT_EQ(SystemMessageLayer::s_messageLayer, nullptr) << "cleared when the old scene died";
    SystemMessageLayer* fresh = SystemMessageLayer::GetInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->parent(), next.get());
}

TEST_F(SystemMessageTest, DuringATransitionToastsGoToTheIncomingScene) {
    SystemMessageLayer* old = SystemMessageLayer::GetInstance();
    engine::RefPtr<engine::Scene> next = engine::Scene::create();
    engine::director().replaceScene(next, 4, 1.0f);
    // One frame starts the transition. Only then do the running and the incoming scene differ,
    // which is the case under test.
    h.step();
    ASSERT_TRUE(engine::director().inTransition());
    SystemMessageLayer* layer = SystemMessageLayer::GetInstance();
    ASSERT_NE(layer, nullptr);
    // The existing layer is not simply handed back: GetInstance() has to notice that it belongs to
    // another scene than the one toasts should now go to.
    EXPECT_NE(layer, old);
    EXPECT_EQ(layer->parent(), next.get());
    // The transition lasts 1 s, which is 60 frames, so 61 more frames carry the test past its end.
    h.step(61);
    EXPECT_EQ(SystemMessageLayer::s_messageLayer, layer) << "the old layer dying leaves the new one";
}

TEST_F(SystemMessageTest, AFourthToastRemovesTheOldestAndTheStackEndsSeventyApart) {
    // Spaced out (each push finishes) and in quick succession (pushes overlap): the same stack.
    for (int gap : {15, 2, 0}) {
        SystemMessageLayer* layer = SystemMessageLayer::GetInstance();
        // The same layer serves all three gaps, so toasts left from the previous round would upset
        // the count.
        layer->removeAllChildren();
        std::vector<SystemMessageInfo*> added;
        for (int id : {1003, 1004, 1006, 1007}) {
            added.push_back(layer->addMessageInfo(id, ""));
            // A gap of 0 runs no frame, so all four toasts are added within the same one. A larger
            // gap must stay well below the toasts' life of 120 frames: with 15, the second toast
            // is 3 × 15 + 13 = 58 frames old when the heights are read.
            h.step(gap);
        }
        std::vector<SystemMessageInfo*> toasts = Toasts(layer);
        // With gap 0 no frame has passed since the fourth call, so the removal has to happen
        // inside addMessageInfo() and not in a later update.
        ASSERT_EQ(toasts.size(), 3u) << "gap " << gap;
        // Only addresses are compared. added[0] belongs to the removed toast and must not be
        // dereferenced.
        EXPECT_EQ(toasts[0], added[1]) << "the first one went at once";
        EXPECT_EQ(toasts[2], added[3]);
        // A push may still be under way after the last gap; 13 frames let it finish.
        h.step(13);
        // The newest toast stands at 240, the one before at 240 + 70 = 310 and the oldest at 310 +
        // 70 = 380. Overlapping pushes have to aim at these places: 70 added to a height reached
        // halfway through a move would end elsewhere.
        EXPECT_EQ(Heights(layer), (std::vector<float>{380, 310, 240})) << "gap " << gap;
        for (SystemMessageInfo* t : toasts) EXPECT_EQ(t->positionX(), 400);
    }
}

TEST_F(SystemMessageTest, AToastGrowsInAndIsGoneAfterTwoSeconds) {
    SystemMessageLayer* layer = SystemMessageLayer::GetInstance();
    SystemMessageInfo* toast = layer->addMessageInfo(1003, "");
    // The scale is 0 before the first frame, so the toast doesn't flash up at full size.
    EXPECT_EQ(toast->scale(), 0);
    h.step(6);
    EXPECT_GT(toast->scale(), 0);
    // After 6 of 12 frames a linear growth would stand at exactly 0.5, so a smaller value shows
    // the easing.
    EXPECT_LT(toast->scale(), 0.5f) << "eased in: slow at first";
    h.step(6);
    EXPECT_EQ(toast->scale(), 1) << "full size after 0.2 s = 12 frames";
    // The steps add up from the moment of adding: 6 + 6 + 107 = 119, and the one below makes 120
    // frames, or 2 s. From then on only the layer is asked, since the toast is gone.
    h.step(107);
    EXPECT_EQ(layer->ToastCount(), 1) << "still there after 119 frames";
    h.step();
    EXPECT_EQ(layer->ToastCount(), 0) << "gone in frame 120";
}

TEST_F(SystemMessageTest, ToastBackgroundsAndSizesFollowTheText) {
    SystemMessageLayer* layer = SystemMessageLayer::GetInstance();
    struct Case {
        int id;
        const char* image;
        float extraHeight;
    };
    // Ids 1001 and 1002 get the plain background with 20 of extra height. Others take the second
    // image with 40, and so does an id that has no text.
    for (const Case& c : {Case{1001, "shop/img_bg.png", 20}, Case{1002, "shop/img_bg.png", 20},
                          Case{1003, "shop/img_tsk.png", 40}, Case{987654, "shop/img_tsk.png", 40}}) {
        // Each toast is checked before the next is added, because the fourth removes the first. No
        // frame runs in between, so they are still at the entry place.
        SystemMessageInfo* toast = layer->addMessageInfo(c.id, "");
        EXPECT_EQ(toast->label()->text(), LanguageText(c.id));
        EXPECT_EQ(toast->label()->fontSize(), 24);
        EXPECT_EQ(toast->label()->color(), (engine::Color3B{255, 255, 255}));
        engine::NineSliceSprite* bg = toast->background();
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->imageName(), c.image) << c.id;
        engine::Size label = toast->label()->contentSize();
        // The background follows the measured label. One of 100 × 30 gives 180 × 50 for id 1001
        // and 180 × 70 for id 1003.
        EXPECT_EQ(bg->preferredSize(), (engine::Size{label.width + 80, label.height + c.extraHeight}))
            << c.id;
        EXPECT_EQ((std::vector<float>{bg->insetLeft(), bg->insetTop(), bg->insetRight(), bg->insetBottom()}),
                  (std::vector<float>{30, 25, 30, 25}));
        EXPECT_EQ(toast->zOrder(), SystemMessageLayer::kToastZOrder);
        EXPECT_EQ(toast->position(), (engine::Vec2{400, 240}));
    }
    EXPECT_EQ(LanguageText(1001), "Not enough gold");
    EXPECT_EQ(LanguageText(987654), "") << "a missing text still shows an (empty) toast";
}

TEST_F(SystemMessageTest, AnAchievementToastLaysItsRowOutLeftToRight) {
    // With a name given, the number is no longer a text id: 25 is shown as the reward, the toast's
    // own label stays empty, and a row of five nodes carries the content.
    SystemMessageInfo* toast = SystemMessageLayer::GetInstance()->addMessageInfo(25, "Sharpshooter");
    EXPECT_EQ(toast->label()->text(), "");
    engine::Node* row = toast->getChildByTag(SystemMessageLayer::kRowTag);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->childCount(), 5u);
    const auto& items = row->children();
    auto* icon = dynamic_cast<engine::Sprite*>(items[0].get());
    auto* prefix = dynamic_cast<engine::TextLabel*>(items[1].get());
    auto* name = dynamic_cast<engine::TextLabel*>(items[2].get());
    auto* medal = dynamic_cast<engine::Sprite*>(items[3].get());
    auto* reward = dynamic_cast<engine::TextLabel*>(items[4].get());
    // Stops here if a child is missing or of another type, before the pointers are used.
    ASSERT_TRUE(icon && prefix && name && medal && reward);
    EXPECT_EQ(icon->imageName(), "img_cjxx.png");
    EXPECT_EQ(prefix->text(), LanguageText(1027));
    EXPECT_EQ(name->text(), "Sharpshooter");
    EXPECT_EQ(name->color(), (engine::Color3B{0, 255, 0}));
    EXPECT_EQ(medal->imageName(), "shop/item_zs.png");
    EXPECT_EQ(reward->text(), "25");
    EXPECT_EQ(reward->color(), (engine::Color3B{255, 0, 0}));
    float w[5];
    // The widths come from the font and the images, so they are measured instead of written down.
    // The left-middle anchor makes each x the left edge of its item, on which the sums below
    // depend.
    for (int i = 0; i < 5; ++i) {
        w[i] = items[i]->contentSize().width;
        EXPECT_EQ(items[i]->anchorPoint(), (engine::Vec2{0, 0.5f}));
    }
    // The prefix and the name touch; the other neighbours are 10 apart. With widths 40, 60, 120,
    // 30 and 20, the prefix starts at 50, the name at 110, the medal at 240 and the reward at 280.
    EXPECT_EQ(prefix->positionX(), w[0] + 10);
    EXPECT_EQ(name->positionX(), w[0] + 10 + w[1]);
    EXPECT_EQ(medal->positionX(), w[0] + 10 + w[1] + w[2] + 10);
    EXPECT_EQ(reward->positionX(), w[0] + 10 + w[1] + w[2] + 10 + w[3] + 10);
    // Of the extra 100 in width, 30 are the three gaps and 70 are margin. The background below
    // takes exactly the same size.
    engine::Size size{w[0] + w[1] + w[2] + w[3] + w[4] + 100, icon->contentSize().height + 30};
    EXPECT_EQ(row->contentSize(), size);
    EXPECT_EQ(row->position(), (engine::Vec2{25, 35}));
    EXPECT_EQ(row->anchorPoint(), (engine::Vec2{0.5f, 0.5f}));
    ASSERT_NE(toast->background(), nullptr);
    EXPECT_EQ(toast->background()->imageName(), "shop/img_tsk.png");
    EXPECT_EQ(toast->background()->preferredSize(), size);
}

TEST_F(SystemMessageTest, TheBoxLaysOutItsTextsByKind) {
    struct Case {
        int kind;
        bool second;
        const char* tail;
        const char* icon;
        bool closeShown;
    };
    const std::string given = "Refill the ammunition?";
    // Kinds 0 and 2 bring their own tail text and ignore the given one; "*" marks the cases that
    // show it. For kind 1 the flag picks the icon, and kind 3 hides the close button.
    for (const Case& c :
         {Case{0, false, "Go ahead with the purchase?", "shop/item_zs.png", true},
          Case{2, false, "to open this slot?", "shop/item_zs.png", true},
          Case{1, true, "*", "shop/item_zs.png", true}, Case{1, false, "*", "shop/item_zb.png", true},
          Case{3, false, "*", "shop/item_zb.png", false}}) {
        // The box is never added to a scene here, so this reference alone keeps it alive.
        engine::RefPtr<SystemMessageBox> box =
            SystemMessageBox::createMessageBox(20, c.kind, c.second, given, nullptr);
        EXPECT_EQ(box->position(), (engine::Vec2{400, 240}));
        EXPECT_EQ(box->titleLabel()->text(), LanguageText(1008));
        EXPECT_EQ(box->priceLabel()->text(), "20");
        EXPECT_EQ(box->priceLabel()->color(), (engine::Color3B{255, 0, 0}));
        EXPECT_EQ(box->tailLabel()->text(), std::string(c.tail) == "*" ? given : c.tail) << "kind " << c.kind;
        EXPECT_EQ(box->currencyIcon()->imageName(), c.icon) << "kind " << c.kind;
        EXPECT_EQ(box->closeItem()->isVisible(), c.closeShown);
        EXPECT_EQ(box->closeItem()->isEnabled(), c.closeShown);

        engine::TextLabel* title = box->titleLabel();
        EXPECT_EQ(title->position(), (engine::Vec2{-145, 10}));
        engine::Sprite* icon = box->currencyIcon();
        // The icon is placed by its middle, the labels by their left edge. With a title 100 wide,
        // the icon stands at −145 + 100 + 20 = −25; if it is 30 wide the price starts at −10, and
        // a price of 25 puts the tail at 15.
        EXPECT_EQ(icon->position(), (engine::Vec2{-145 + title->contentSize().width + 20, 10}));
        EXPECT_EQ(box->priceLabel()->positionX(), icon->positionX() + icon->contentSize().width / 2);
        EXPECT_EQ(box->tailLabel()->positionX(),
                  box->priceLabel()->positionX() + box->priceLabel()->contentSize().width);
        ASSERT_NE(box->background(), nullptr);
        EXPECT_EQ(box->background()->preferredSize(), (engine::Size{400, 200}));
        EXPECT_EQ((std::vector<float>{box->background()->insetLeft(), box->background()->insetTop(),
                                      box->background()->insetRight(), box->background()->insetBottom()}),
                  (std::vector<float>{60, 70, 60, 70}));
        EXPECT_EQ(box->closeItem()->position(), (engine::Vec2{218, 50}));
        EXPECT_EQ(box->okItem()->position(), (engine::Vec2{0, -45}));
        // The backdrop lies lowest and the buttons highest, so that the layer which swallows
        // touches doesn't come before OK and close.
        EXPECT_EQ(box->backdropMenu()->zOrder(), 0);
        EXPECT_EQ(box->background()->zOrder(), 2);
        EXPECT_EQ(box->buttonMenu()->zOrder(), 3);
    }
}

/// A screen with a button and a multi-touch layer under the box, as a shop or the battle has.
class BoxTapTest : public SystemMessageTest {
  protected:
    BoxTapTest() {
        auto screen = engine::makeRef<engine::Layer>();
        screen->setTouchEnabled(true);
        screen->setTouchMode(engine::TouchMode::Standard);
        below = screen.get();
        // The layer counts the touches it gets.
        scene->addChild(screen);
        // Shares its place with the OK button, so a tap that leaks through the box shows up as a
        // press.
        engine::RefPtr<engine::ImageItem> button =
            engine::ImageItem::create("shop/img_qd.png", "", "", [this](engine::Ref*) { ++buttonPresses; });
        button->setPosition(400, 195);  // right under the OK button
        engine::RefPtr<engine::ImageItem> corner =
            engine::ImageItem::create("shop/img_qd.png", "", "", [this](engine::Ref*) { ++buttonPresses; });
        // Lies outside the box, which covers x 200 to 600 and y 140 to 340, so only the backdrop
        // can shield it.
        corner->setPosition(80, 40);
        screen->addChild(engine::Menu::create({button, corner}));
        h.step();
    }
    /// Opens a box on the screen, as the callers do (tag 99999, z 100).
    SystemMessageBox* Open(int kind, CGameControler* controler = nullptr) {
        engine::RefPtr<SystemMessageBox> box =
            SystemMessageBox::createMessageBox(20, kind, true, "x", controler);
        // From here on the screen owns the box. The pointer returned is good only until the box is
        // removed.
        below->addChild(box, 100, 99999);
        h.step();
        return box.get();
    }

    engine::Layer* below = nullptr;
    int buttonPresses = 0;
};

TEST_F(BoxTapTest, OkCallsItsCallbackOnceAndTheCallbackRemovesTheBox) {
    SystemMessageBox* box = Open(1);
    int calls = 0;
    // The box is captured by value, and its callback removes it while OnOk() is still running, so
    // the box has to survive until the press has been handled.
    box->SetOkCallBack(below, [&, box](engine::Ref* sender) {
        ++calls;
        EXPECT_EQ(sender, box->okItem());
        box->OnOk(sender);  // a second press while the purchase runs is ignored
        box->removeFromParent();
    });
    h.tap(kOkButton);
    h.step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(buttonPresses, 0) << "the button under OK got nothing";
    EXPECT_EQ(below->getChildByTag(99999), nullptr);
    EXPECT_EQ(Clicks(), 1);

    // The same point as before: with the box gone, the tap reaches the button beneath.
    h.tap(kOkButton);
    h.step();
    EXPECT_EQ(calls, 1) << "the box is gone";
    EXPECT_EQ(buttonPresses, 1) << "the screen takes touches again";
}

TEST_F(BoxTapTest, OkWithoutACallbackOrWhoseCallbackFailsLeavesTheBox) {
    SystemMessageBox* box = Open(1);
    h.tap(kOkButton);
    h.step();
    EXPECT_EQ(below->getChildByTag(99999), box);
    EXPECT_EQ(Clicks(), 1);

    // A member callback of the target that refuses (not enough medals): the box stays for a retry.
    struct Shop : engine::Layer {
        int tries = 0;
        void OnBuy(engine::Ref*) { ++tries; }
    };
    auto shop = engine::makeRef<Shop>();
    scene->addChild(shop);
    // This form takes a target and one of its member functions instead of a lambda.
    box->SetOkCallBack(shop.get(), &Shop::OnBuy);
    h.tap(kOkButton);
    h.step();
    // The guard against a second press holds only while a callback runs. It has to be released on
    // return, or this retry would be ignored and tries would stay at 1.
    h.tap(kOkButton);
    h.step();
    EXPECT_EQ(shop->tries, 2);
    EXPECT_EQ(below->getChildByTag(99999), box);
}

TEST_F(BoxTapTest, CloseRemovesTheBoxWithoutCallingOk) {
    SystemMessageBox* box = Open(1);
    int calls = 0;
    box->SetOkCallBack(below, [&](engine::Ref*) { ++calls; });
    h.tap(kCloseButton);
    h.step();
    EXPECT_EQ(below->getChildByTag(99999), nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(BoxTapTest, TheBackdropSwallowsEveryTouchMeantForWhatLiesBelow) {
    struct Counting : engine::Layer {
        int touches = 0;
        void onTouchesBegan(const std::vector<engine::Touch>& t) override {
            // Counts the touches and not the calls, since one call may bring several.
            touches += static_cast<int>(t.size());
        }
    };
    auto counting = engine::makeRef<Counting>();
    counting->setTouchEnabled(true);
    // Placed beneath the screen, so it hears only what the menu above has not swallowed.
    scene->addChild(counting, -1);
    h.step();
    h.tap({80, 40});
    h.step();
    // These taps without a box are the baseline: one press and one counted touch. Without them,
    // unchanged numbers at the end would prove nothing.
    ASSERT_EQ(buttonPresses, 1);
    ASSERT_EQ(counting->touches, 0) << "the menu swallows its own taps";
    h.tap({700, 450});
    h.step();
    ASSERT_EQ(counting->touches, 1);

    SystemMessageBox* box = Open(3);  // no close button: its place is backdrop too
    // The points are the corner button, free space, two opposite corners of the 800 × 480 screen
    // and the place of the hidden close button.
    for (engine::Vec2 at : {engine::Vec2{80, 40}, engine::Vec2{700, 450}, engine::Vec2{1, 1}, kCloseButton,
                            engine::Vec2{799, 479}}) {
        h.tap(at);
        h.step();
    }
    EXPECT_EQ(buttonPresses, 1);
    EXPECT_EQ(counting->touches, 1);
    EXPECT_EQ(below->getChildByTag(99999), box) << "a hidden close button closes nothing";
}

TEST_F(BoxTapTest, CloseResumesOnlyTheLiveBattle) {
    CGameControler* battle = CGameControler::NewGameControler(scene.get(), 2, 0);
    ASSERT_NE(battle, nullptr);
    battle->PauseAllGame();
    ASSERT_TRUE(battle->m_bPaused);
    SystemMessageBox* box = Open(1, battle);
    // The box remembers the battle it was opened for, and closing it resumes that battle.
    EXPECT_EQ(box->controler(), battle);
    h.tap(kCloseButton);
    h.step();
    EXPECT_FALSE(battle->m_bPaused);
    EXPECT_EQ(below->getChildByTag(99999), nullptr);

    // A box kept from an older battle does not touch it once another battle is the live one.
    battle->PauseAllGame();
    engine::RefPtr<engine::Scene> other = engine::Scene::create();
    CGameControler* live = CGameControler::NewGameControler(other.get(), 4, 0);
    // The newly made battle has become the live one, although its scene is not running. The box
    // has to compare its own battle with this one before it resumes anything.
    ASSERT_EQ(CGameControler::GetGameControler(), live);
    Open(1, battle);
    h.tap(kCloseButton);
    h.step();
    // The box closes as usual, but the older battle stays paused.
    EXPECT_TRUE(battle->m_bPaused);
    EXPECT_EQ(below->getChildByTag(99999), nullptr);
}

}  // namespace
