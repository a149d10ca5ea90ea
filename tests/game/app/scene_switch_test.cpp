// GameApp::ChangeScene: at once, through a transition, and the kinds that change nothing.

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "tests/game/app/app_fixture.h"

namespace {

// A scene whose timer counts frames and whose child runs an action.
struct LiveScene {
    // Timer and action are watched separately, since a frozen scene has to stop both and a running
    // one has to keep both going.
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::RefPtr<engine::Node> mover = engine::makeRef<engine::Node>();
    int ticks = 0;
    LiveScene() {
        scene->addChild(mover);
        // The timer captures this, so a LiveScene must neither move nor die while frames of its
        // scene are still being run.
        scene->schedule("count", [this](float) { ++ticks; });
        // Ten seconds for 100 units is far longer than these tests run, so the mover is still
        // under way at each check; three frames move it about 0.5.
        mover->runAction(engine::moveBy(10, {100, 0}));
    }
};

TEST_F(AppTest, KindTwoAndUnknownKindsLeaveTheRunningSceneRunning) {
    LiveScene live;
    h.run(live.scene);
    h.step();
    for (int kind : {2, -1, 5, 99}) {
        SCOPED_TRACE(kind);
        int before = live.ticks;
        float x = live.mover->positionX();
        // The new scene is a temporary that this statement alone holds, so for an ignored kind
        // nothing may keep its bare pointer.
        GameApp::ChangeScene(engine::Scene::create().get(), kind, 1);
        h.step(3);
        EXPECT_EQ(h.scene(), live.scene.get());
        EXPECT_FALSE(live.scene->isPaused());
        EXPECT_EQ(live.ticks, before + 3) << "its timers go on";
        EXPECT_GT(live.mover->positionX(), x) << "its actions go on";
    }
}

TEST_F(AppTest, ChangeSceneFreezesTheOldSceneAndReplacesIt) {
    LiveScene live;
    h.run(live.scene);
    h.step();
    engine::RefPtr<engine::Scene> next = engine::Scene::create();
    GameApp::ChangeScene(nullptr);
    GameApp::ChangeScene(nullptr, kTransitionFade, 1);
    h.step();
    EXPECT_EQ(h.scene(), live.scene.get()) << "null changes nothing";

    GameApp::ChangeScene(next.get(), kTransitionFade, 1);
    // The pause comes within the call itself, while the switch waits for the next frame.
    EXPECT_TRUE(live.scene->isPaused());
    h.step();
    EXPECT_EQ(h.scene(), next.get());
    EXPECT_EQ(engine::director().outgoingScene(), live.scene.get());
    // With the step above this makes 61 frames, just past the 60 of a one-second fade.
    h.step(60);
    EXPECT_FALSE(engine::director().inTransition()) << "a one-second fade";

    engine::RefPtr<engine::Scene> third = engine::Scene::create();
    GameApp::ChangeScene(third.get());
    EXPECT_TRUE(next->isPaused());
    h.step();
    EXPECT_EQ(h.scene(), third.get());
    EXPECT_FALSE(engine::director().inTransition()) << "without a transition, at once";
}

}  // namespace
