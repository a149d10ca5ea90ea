// Scene replacement, transitions, text input and the screen size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/layer.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

// Drives the director one frame at a time and checks when a scene change, a touch, text or an
// input pump takes effect. Each test builds its own Harness, makes its requests between frames and
// calls step, since a queued request shows its result only in a later frame. Tracked is the probe
// scene: it records the frames in which it entered and left, with -1 for not yet, and sets a
// caller's flag when destroyed.
struct Tracked : Scene {
    int enteredAt = -1, exitedAt = -1;
    bool* destroyed = nullptr;
    void onEnter() override {
        Scene::onEnter();
        enteredAt = static_cast<int>(director().currentFrame());
    }
    void onExit() override {
        exitedAt = static_cast<int>(director().currentFrame());
        Scene::onExit();
    }
    ~Tracked() override {
        if (destroyed) *destroyed = true;
    }
};

TEST(Director, ReplaceAtOnceCleansUpAndReleasesTheOldScene) {
    Harness h;
    bool destroyed = false;
    int oldTimer = 0;
    {
        // The test's own reference ends with this block. If it lived longer, the old scene would
        // survive its replacement and the destroyed flag would stay false.
        auto first = makeRef<Tracked>();
        first->destroyed = &destroyed;
        h.run(first);
        first->schedule(
            "t", [&](float) { ++oldTimer; }, 0);
    }
    h.step(2);
    EXPECT_EQ(oldTimer, 2);
    director().replaceScene(makeRef<Tracked>());
    // The request is only queued. The old scene lives on into the next frame, the third, whose
    // zero-based number is 2, and its timer runs once more there.
    EXPECT_FALSE(destroyed);
    h.step(1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(oldTimer, 3);  // step 2 of the frame ran before the replacement at step 4
    EXPECT_EQ(static_cast<Tracked*>(h.scene())->enteredAt, 2);
}

TEST(Director, AFadeTransitionRunsBothScenesForItsDurationInScaledTime) {
    struct Case {
        float timeScale;
        int frames;
    };
    // One second at scale 1 takes 60 frames. At 0.9 it takes 60 / 0.9 = 66.7, so 67: 66 frames
    // give 0.99 s and 67 give 1.005 s.
    for (auto c : {Case{1, 60}, Case{0.9f, 67}}) {
        Harness h;
        auto first = makeRef<Tracked>();
        h.run(first);
        auto second = makeRef<Tracked>();
        int secondTimers = 0;
        second->scheduleUpdate([&](float) { ++secondTimers; });
        director().setTimeScale(c.timeScale);
        director().replaceScene(second, 4, 1.0f);
        h.step(1);  // frame 0: the transition starts at step 4
        EXPECT_EQ(second->enteredAt, 0);
        EXPECT_TRUE(director().inTransition());
        EXPECT_EQ(director().runningScene(), second.get());
        EXPECT_EQ(director().outgoingScene(), first.get());
        EXPECT_TRUE(first->isRunning());
        h.step(c.frames - 1);
        EXPECT_TRUE(director().inTransition()) << c.timeScale;
        EXPECT_EQ(first->exitedAt, -1);
        h.step(1);
        EXPECT_FALSE(director().inTransition()) << c.timeScale;
        EXPECT_EQ(first->exitedAt, c.frames);
        // Frame 0 adds nothing, because the scene came in at step 4, after that frame's callbacks.
        // Frames 1 to c.frames add one each.
        EXPECT_EQ(secondTimers, c.frames);  // the incoming scene's callbacks ran all along
    }
}

TEST(Director, OtherKindsAndZeroDurationsReplaceAtOnce) {
    // These kinds get a full second and still switch within one frame, unlike kind 4 above.
    for (int kind : {2, 5, -1}) {
        Harness h;
        h.run(makeRef<Tracked>());
        director().replaceScene(makeRef<Tracked>(), kind, 1);
        h.step(1);
        EXPECT_FALSE(director().inTransition()) << kind;
    }
    Harness h;
    h.run(makeRef<Tracked>());
    director().replaceScene(makeRef<Tracked>(), 4, 0);
    h.step(1);
    EXPECT_FALSE(director().inTransition());
}

TEST(Director, NewTouchesAreIgnoredDuringATransition) {
    struct Counter : Layer {
        int began = 0;
        Counter() { setTouchEnabled(true); }
        void onTouchesBegan(const std::vector<Touch>&) override { ++began; }
    };
    Harness h;
    h.run(makeRef<Tracked>());
    auto second = makeRef<Tracked>();
    auto counter = makeRef<Counter>();
    second->addChild(counter);
    director().replaceScene(second, 4, 0.5f);
    h.step(1);
    h.tap({1, 1}, 1);
    h.step(1);
    EXPECT_EQ(counter->began, 0);
    // The fade lasts 0.5 s, or 30 frames, so 40 are enough to end it. The final count of 1 also
    // shows that the first tap was dropped, not delivered late.
    h.step(40);
    h.tap({1, 1}, 2);
    h.step(1);
    EXPECT_EQ(counter->began, 1);
}

TEST(Director, ATransitionCancelsTheTouchesInProgress) {
    struct Holder : Layer {
        std::vector<std::string> seen;
        Holder() {
            setTouchMode(TouchMode::Targeted);
            setTouchEnabled(true);
        }
        bool onTouchBegan(const Touch&) override { return seen.emplace_back("began"), true; }
        void onTouchEnded(const Touch&) override { seen.emplace_back("ended"); }
        void onTouchCancelled(const Touch&) override { seen.emplace_back("cancelled"); }
    };
    Harness h;
    h.run(makeRef<Tracked>());
    auto holder = makeRef<Holder>();
    h.scene()->addChild(holder);
    h.touchDown({1, 1});
    h.step(1);
    // The one-second fade keeps the holder's scene running, so the cancellation comes from the
    // transition starting, not from the scene leaving. The later touch-up adds no "ended".
    director().replaceScene(makeRef<Tracked>(), 4, 1);
    h.step(1);
    h.touchUp({1, 1});
    h.step(1);
    EXPECT_EQ(holder->seen, (std::vector<std::string>{"began", "cancelled"}));
}

TEST(Director, TextGoesToTheAttachedReceiverOnly) {
    struct Field : TextInputReceiver {
        std::string text;
        void insertText(const std::string& t) override { text += t; }
        void deleteBackward() override {
            if (!text.empty()) text.pop_back();
        }
    };
    Harness h;
    h.run(Scene::create());
    Field field, other;
    std::vector<bool> keyboard;
    director().setKeyboardHook([&](bool open) { keyboard.push_back(open); });
    director().attachTextReceiver(&field);
    h.text("Bob");
    director().postDeleteBackward();
    h.text("!");
    h.step(1);
    EXPECT_EQ(field.text, "Bo!");
    director().detachTextReceiver(&other);  // not attached: no effect
    EXPECT_EQ(director().textReceiver(), &field);
    // This detach gives the keyboard hook its false. The call for the other receiver sent none, so
    // the hook sees one open and one close.
    director().detachTextReceiver(&field);
    h.text("lost");
    h.step(1);
    EXPECT_EQ(field.text, "Bo!");
    EXPECT_TRUE(h.logContains("no text receiver"));
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
}

TEST(Director, ScreenIsTheDesignResolutionStretchedToTheWindow) {
    Harness h;
    EXPECT_EQ(director().winSize(), (Size{800, 480}));
    director().setWindowPixelSize(1600, 960);
    EXPECT_EQ(director().windowPixelSize(), (Size{1600, 960}));
    // Window y runs down from the top, design y up from the bottom, and both axes are halved here:
    // x = 1600 / 2 = 800, y = 480 - 0 / 2 = 480.
    Vec2 p = director().windowToDesign({1600, 0});  // the window's top-right pixel
    EXPECT_FLOAT_EQ(p.x, 800);
    EXPECT_FLOAT_EQ(p.y, 480);
    int purges = 0;
    director().setTexturePurgeHook([&] { ++purges; });
    director().purgeUnusedTextures();
    EXPECT_EQ(purges, 1);
}

TEST(Director, InputPumpsRunAtTheStartOfEveryFrameUntilRemoved) {
    Harness h;
    h.run(Scene::create());
    int pumped = 0;
    int id = director().addInputPump([&] { ++pumped; });
    h.step(3);
    director().removeInputPump(id);
    h.step(3);
    EXPECT_EQ(pumped, 3);
}

}  // namespace
}  // namespace engine
