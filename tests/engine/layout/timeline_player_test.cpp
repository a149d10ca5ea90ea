// Timelines: interpolation at exact frames, callback keyframes, replacing, autoplay, the gate of
// the root's running state, and scaled time.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "engine/layout/layout_reader.h"
#include "engine/testing/harness.h"
#include "tests/engine/layout/layout_test_support.h"

namespace engine {
namespace {

using testing::RecordingRoot;

// The tests step 60 frames to a second, so a key at 0.5 is reached in frame 30 and a length of 1
// ends at frame 60. Changing a time, value or name here changes the expected numbers below.
// "other" gives no length and so ends at its last key, 0.5 s. "intro" carries the autoplay mark,
// so it is already running when a read returns, and a test's first run() replaces it.
constexpr const char* kLayout = R"(<layout class="TestRoot"><layer>
    <node tag="1" position="5,5"/>
    <node tag="2" id="other" position="0,0"/>
  </layer>
  <timeline name="move" length="1">
    <track node="1" property="position"><key time="0" value="0,0"/><key time="1" value="60,120"/></track>
    <track node="1" property="rotation"><key time="0.5" value="0"/><key time="1" value="90"/></track>
    <track node="1" property="opacity">
      <key time="0" value="0" easing="instant"/><key time="0.5" value="200"/><key time="0.75" value="100"/>
    </track>
    <track node="1" property="visible"><key time="0" value="false"/><key time="0.25" value="true"/></track>
    <track node="1" property="scale"><key time="0" value="1"/><key time="1" value="3,-1"/></track>
    <track node="1" property="color"><key time="0" value="0,0,0"/><key time="1" value="255,120,60"/></track>
  </timeline>
  <timeline name="calls" length="1">
    <callback time="0" name="start"/>
    <callback time="0.5" name="half"/>
    <callback time="0.5" name="half2"/>
    <callback time="1" name="end"/>
  </timeline>
  <timeline name="other">
    <track id="other" property="position"><key time="0" value="0,0"/><key time="0.5" value="0,30"/></track>
    <callback time="0.5" name="otherEnd"/>
  </timeline>
  <timeline name="intro" autoplay="true">
    <track id="other" property="opacity"><key time="0" value="0"/><key time="0.1" value="255"/></track>
  </timeline>
</layout>)";

// Reads the layout anew for each test and puts its root in a running scene, because timelines
// advance only there. The raw pointers borrow from the layout and its node tree, so they hold only
// while something still retains those.
class TimelinePlayerTest : public ::testing::Test {
  protected:
    // The loader has to be registered before the read, since the layout names "TestRoot" as its
    // root class. That loader is also what makes the cast to RecordingRoot below valid.
    void SetUp() override {
        LayoutReader::clearLoaders();
        LayoutReader::registerLoader("TestRoot", [] { return makeRef<RecordingRoot>(); });
        layout = LayoutReader::readFromText(kLayout, "timelines.ccbi");
        ASSERT_TRUE(layout);
        root = static_cast<RecordingRoot*>(layout.root.get());
        player = layout.player.get();
        node = layout.root->getChildByTag(1);
        other = layout.root->getChildByTag(2);
        scene = Scene::create();
        scene->addChild(layout.root);
        harness.run(scene);
    }
    // Loaders are registered statically, not per reader, so the registration would otherwise
    // outlast this test.
    void TearDown() override { LayoutReader::clearLoaders(); }

    // Steps one frame at a time and returns the callbacks fired in each frame, joined by ','.
    std::vector<std::string> stepRecording(int frames) {
        std::vector<std::string> perFrame;
        for (int i = 0; i < frames; ++i) {
            // Clearing before the step leaves only this frame's calls in the list. Anything
            // recorded earlier, even by run() itself, is dropped from the result.
            root->callbackCalls.clear();
            harness.step();
            std::string joined;
            // The separator goes in only once something is there, so two calls give "half,half2"
            // and a frame without calls gives an empty string.
            for (auto& c : root->callbackCalls) joined += (joined.empty() ? "" : ",") + c;
            perFrame.push_back(joined);
        }
        return perFrame;
    }

    // Declared first, so it is destroyed last, after the scene and layout references below.
    Harness harness;
    LayoutResult layout;
    RecordingRoot* root = nullptr;
    TimelinePlayer* player = nullptr;
    Node* node = nullptr;
    Node* other = nullptr;
    RefPtr<Scene> scene;
};

TEST_F(TimelinePlayerTest, KeyframesInterpolateAtExactFrames) {
    ASSERT_TRUE(player->run("move"));
    // The time-0 pose is set at once.
    EXPECT_EQ(node->position(), Vec2(0, 0));
    EXPECT_EQ(node->opacity(), 0);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->rotation(), 0);  // not touched before its first key at 0.5 s

    struct Case {
        int frame;
        Vec2 position;
        float rotation;
        int opacity;
        bool visible;
        float scaleX, scaleY;
        Color3B color;
    };
    // Values follow from time = frame / 60. Frame 12 is 0.2 s: position 60 × 0.2 = 12 and 120 ×
    // 0.2 = 24, scale 1 + 2 × 0.2 = 1.4 and 1 − 2 × 0.2 = 0.6. Colour channels round to the
    // nearest integer: 255 × 0.25 = 63.75 gives 64 in frame 15. Rotation runs from 0.5 s to 1 s,
    // so frame 45 is halfway, at 45 degrees.
    const Case cases[] = {
        {1, {1, 2}, 0, 0, false, 1 + 2.0f / 60, 1 - 2.0f / 60, {4, 2, 1}},
        {12, {12, 24}, 0, 0, false, 1.4f, 0.6f, {51, 24, 12}},
        {15, {15, 30}, 0, 0, true, 1.5f, 0.5f, {64, 30, 15}},  // visible switches at 0.25 s
        {29, {29, 58}, 0, 0, true, 1 + 58.0f / 60, 1 - 58.0f / 60, {123, 58, 29}},
        {30, {30, 60}, 0, 200, true, 2, 0, {128, 60, 30}},  // the instant opacity key jumps at 0.5 s
        {45, {45, 90}, 45, 100, true, 2.5f, -0.5f, {191, 90, 45}},
        {60, {60, 120}, 90, 100, true, 3, -1, {255, 120, 60}},
    };
    int at = 0;
    for (const auto& c : cases) {
        // Cases hold absolute frames, so only the difference is stepped: from 1 to 12 is 11 steps.
        // The table must stay in ascending order.
        harness.step(c.frame - at);
        at = c.frame;
        EXPECT_FLOAT_EQ(node->positionX(), c.position.x) << "frame " << c.frame;
        EXPECT_FLOAT_EQ(node->positionY(), c.position.y) << "frame " << c.frame;
        EXPECT_NEAR(node->rotation(), c.rotation, 1e-4) << "frame " << c.frame;
        EXPECT_EQ(node->opacity(), c.opacity) << "frame " << c.frame;
        EXPECT_EQ(node->isVisible(), c.visible) << "frame " << c.frame;
        EXPECT_NEAR(node->scaleX(), c.scaleX, 1e-5) << "frame " << c.frame;
        EXPECT_NEAR(node->scaleY(), c.scaleY, 1e-5) << "frame " << c.frame;
        EXPECT_EQ(node->color(), c.color) << "frame " << c.frame;
    }
    // Frame 60 reaches the length of 1 s, which ends the run. The running name empties, while the
    // last run name is kept.
    EXPECT_FALSE(player->isRunning());
    EXPECT_EQ(player->runningName(), "");
    EXPECT_EQ(player->lastRunName(), "move");
    // Finished: the last pose holds.
    node->setPosition(1, 1);
    // If the finished timeline still wrote its pose, these steps would put the node back at (60,
    // 120).
    harness.step(5);
    EXPECT_EQ(node->position(), Vec2(1, 1));
}

TEST_F(TimelinePlayerTest, CallbackKeyframesFireOnceInTheFrameTheTimeReachesThem) {
    player->run("calls");
    // Ten frames beyond the end show that no callback fires again after the timeline finishes.
    auto fired = stepRecording(70);
    for (int i = 0; i < 70; ++i) {
        const int frame = i + 1;
        // The callback at time 0 fires in the first step and not inside run(), as stepRecording
        // would have cleared it. Two callbacks at the same time fire in layout order.
        const char* expected = frame == 1 ? "start" : frame == 30 ? "half,half2" : frame == 60 ? "end" : "";
        EXPECT_EQ(fired[size_t(i)], expected) << "frame " << frame;
    }
    EXPECT_FALSE(player->isRunning());
}

TEST_F(TimelinePlayerTest, TimelinesRunInScaledTime) {
    director().setTimeScale(0.5f);
    player->run("calls");
    // At half speed, frame 120 reaches 1 s of timeline time. The extra frame checks that "end" is
    // not repeated.
    auto fired = stepRecording(121);
    EXPECT_EQ(fired[59], "half,half2");  // 0.5 s of scaled time after 60 frames
    EXPECT_EQ(fired[119], "end");
    EXPECT_EQ(fired[120], "");
}

TEST_F(TimelinePlayerTest, StartingATimelineReplacesTheRunningOneWhereItIs) {
    player->run("move");
    harness.step(30);
    EXPECT_EQ(node->position(), Vec2(30, 60));
    ASSERT_TRUE(player->run("other"));
    EXPECT_EQ(player->runningName(), "other");
    harness.step(30);
    EXPECT_EQ(node->position(), Vec2(30, 60));  // "move" stopped where it was
    EXPECT_EQ(other->position(), Vec2(0, 30));
    // The list has not been cleared in this test. It holds one entry because "move" has no
    // callbacks.
    EXPECT_EQ(root->callbackCalls, std::vector<std::string>{"otherEnd"});

    // Running the same timeline again restarts it.
    player->run("move");
    harness.step(10);
    player->run("move");
    // The second run sets the time-0 pose at once, discarding the 10 frames already played. Six
    // more frames then give (6, 12), where a continued run would give (16, 32).
    EXPECT_EQ(node->position(), Vec2(0, 0));
    harness.step(6);
    EXPECT_EQ(node->position(), Vec2(6, 12));

    // A missing name is logged and leaves the running timeline alone.
    clearCapturedLogLines();
    EXPECT_FALSE(player->run("nope"));
    EXPECT_TRUE(harness.logContains("layout timelines.ccbi: no timeline named 'nope'"));
    EXPECT_EQ(player->runningName(), "move");
}

TEST_F(TimelinePlayerTest, ACallbackThatStartsAnotherTimelineEndsTheOldOnesCallbacks) {
    // The replacement happens inside the player's own callback, with "half2" still due in the same
    // frame.
    root->onCallback = [this](const std::string& name) {
        if (name == "half") player->run("other");
    };
    player->run("calls");
    auto fired = stepRecording(60);
    EXPECT_EQ(fired[29], "half");  // "half2" belonged to the replaced timeline
    // "other" starts in frame 30 and lasts 30 frames, so its callback lands in frame 60. The old
    // "end" was due in that frame too, and its absence shows that the replaced timeline is gone.
    EXPECT_EQ(fired[59], "otherEnd");
    EXPECT_EQ(player->lastRunName(), "other");
}

TEST_F(TimelinePlayerTest, AutoplayStartsOnReadAndAdvancesOnlyWhileTheRootRunsUnpaused) {
    // Read with the autoplay mark: the time-0 pose is set and the timeline waits for the scene.
    auto fresh = LayoutReader::readFromText(kLayout, "again.ccbi");
    ASSERT_TRUE(fresh);
    // This node belongs to the second read and is separate from the fixture's `other`, which has
    // its own "intro".
    Node* faded = fresh.root->getChildByTag(2);
    EXPECT_EQ(fresh.player->runningName(), "intro");
    EXPECT_EQ(faded->opacity(), 0);
    harness.step(10);
    EXPECT_EQ(faded->opacity(), 0);  // not in the running scene yet

    scene->addChild(fresh.root);
    harness.step(3);
    EXPECT_EQ(faded->opacity(), 128);  // 3 of 6 frames, rounded
    fresh.root->pauseSchedulerAndActions();
    harness.step(10);
    EXPECT_EQ(faded->opacity(), 128);
    EXPECT_TRUE(fresh.player->isRunning());
    fresh.root->resumeSchedulerAndActions();
    // The 10 paused frames do not count, so three more complete the 6 frames of "intro".
    harness.step(3);
    EXPECT_EQ(faded->opacity(), 255);
    EXPECT_FALSE(fresh.player->isRunning());
}

TEST_F(TimelinePlayerTest, ACallbackMayRemoveTheRootAndARetainedPlayerOutlivesIt) {
    // The extra reference keeps the player alive once the layout result and the root are gone.
    RefPtr<TimelinePlayer> kept(player);
    Node* layoutRoot = layout.root.get();
    // The lambda is stored in the root itself, so it captures a raw pointer. A retaining one would
    // form a cycle and keep the root alive.
    root->onCallback = [layoutRoot](const std::string& name) {
        if (name == "half") layoutRoot->removeFromParent();
    };
    player->run("calls");
    layout = {};  // the scene now holds the only reference to the root
    harness.step(30);
    // "half" fires in frame 30 and removes the root from the scene, its last holder. The player
    // then reports a null root and has stopped, so the fixture's raw root and node pointers must
    // not be used from here on.
    EXPECT_EQ(kept->root(), nullptr);
    EXPECT_FALSE(kept->isRunning());
    EXPECT_TRUE(kept->run("move"));  // harmless: nothing left to animate
    // Steps past the 60 frames of "move", so the player goes through a whole run without a root.
    harness.step(70);
}

TEST_F(TimelinePlayerTest, DescribesItsTimelines) {
    EXPECT_EQ(player->timelineNames(), (std::vector<std::string>{"move", "calls", "other", "intro"}));
    // No length is declared for "other", so its last key sets the duration. An unknown name gives
    // −1.
    EXPECT_FLOAT_EQ(player->duration("other"), 0.5f);
    EXPECT_FLOAT_EQ(player->duration("nope"), -1);
    // Names are gathered from all the timelines, in layout order.
    EXPECT_EQ(player->callbackNames(),
              (std::vector<std::string>{"start", "half", "half2", "end", "otherEnd"}));
}

}  // namespace
}  // namespace engine
