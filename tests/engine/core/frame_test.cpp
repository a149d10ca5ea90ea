// The order inside one frame, exact tick arithmetic, time scale, pause and the stopped loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/render/renderer.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

// Steps the engine through whole frames and checks what runs in each, in which order and in which
// frame. The small types below write to this shared log from their hooks, and the frame tests
// compare it with an expected list. It outlives each test, so a test that reads it clears it
// first, and again after set-up. The later tests count firings in local variables instead. At time
// scale 1 a frame is 1/60 s, so 0.1 s means 6 frames.
std::vector<std::string> g_events;

struct LoggingScene : Scene {
    explicit LoggingScene(std::string name) : name(std::move(name)) {}
    void onEnter() override {
        Scene::onEnter();
        g_events.push_back("enter " + name);
    }
    void onExit() override {
        g_events.push_back("exit " + name);
        Scene::onExit();
    }
    std::string name;
};

struct TouchLayer : Layer {
    TouchLayer() {
        setTouchEnabled(true);
        setBackKeyEnabled(true);
    }
    void onTouchesBegan(const std::vector<Touch>&) override { g_events.push_back("touch"); }
    void onBackKey() override { g_events.push_back("back key"); }
};

struct TextSink : TextInputReceiver {
    void insertText(const std::string& t) override { g_events.push_back("text " + t); }
};

struct Advancing : Node {
    Advancing() { setSelfAdvancing(true); }
    void advance(float, Ticks) override { g_events.push_back("advance"); }
};

struct LoggingRenderer : Renderer {
    void draw(Node& scene) override { g_events.push_back("draw " + static_cast<LoggingScene&>(scene).name); }
};

TEST(Frame, RunsItsStagesInTheFixedOrder) {
    Harness h;
    g_events.clear();
    auto first = makeRef<LoggingScene>("first");
    h.run(first);
    auto layer = makeRef<TouchLayer>();
    first->addChild(layer);
    auto advancing = makeRef<Advancing>();
    first->addChild(advancing);
    TextSink sink;
    director().attachTextReceiver(&sink);
    LoggingRenderer renderer;
    director().setRenderer(&renderer);
    director().addInputPump([] { g_events.push_back("input pump"); });

    // Everything below is queued or scheduled between frames and happens in the next one.
    first->scheduleUpdate([](float) { g_events.push_back("per-frame"); });
    first->scheduleOnce(
        "once", [](float) { g_events.push_back("timer"); }, 0);
    first->runAction(callFunc([] { g_events.push_back("action"); }));
    h.tap({10, 10});
    h.backKey();
    h.text("abc");
    director().replaceScene(makeRef<LoggingScene>("second"));
    // Drops the entry logged when the first scene started. The replacement asked for just above is
    // only queued, so none of its events are lost.
    g_events.clear();

    h.step(1);
    // The order comes from the frame's stages, not from the order of the requests: the callbacks
    // and the action were registered before the tap, yet input is handled first. The scenes are
    // swapped before drawing, so the renderer gets the second one.
    std::vector<std::string> expected = {"input pump", "touch",        "back key",   "text abc",
                                         "per-frame",  "timer",        "action",     "advance",
                                         "exit first", "enter second", "draw second"};
    EXPECT_EQ(g_events, expected);
    // The renderer and the sink are locals declared after the harness, so they are destroyed
    // before it. The director was given plain pointers and has to drop them first.
    director().setRenderer(nullptr);
    director().detachTextReceiver(&sink);
}

TEST(Frame, AReplaceAskedForInATimerTakesEffectAtStepFourOfTheSameFrame) {
    Harness h;
    g_events.clear();
    auto first = makeRef<LoggingScene>("first");
    h.run(first);
    first->scheduleOnce(
        "go", [](float) { director().replaceScene(makeRef<LoggingScene>("second")); }, 0.1f);
    first->runAction(repeatForever(sequence(delayTime(0), callFunc([] { g_events.push_back("action"); }))));
    g_events.clear();
    // The timer is due after 0.1 s, or 6 frames, so 5 must leave the first scene running.
    h.step(5);
    EXPECT_EQ(director().runningScene(), first.get());
    g_events.clear();
    h.step(1);
    // The old scene's actions still ran in that frame; then it left and the new one came in.
    EXPECT_EQ(g_events, (std::vector<std::string>{"action", "exit first", "enter second"}));
    EXPECT_NE(director().runningScene(), first.get());
    EXPECT_FALSE(first->isRunning());
    EXPECT_EQ(first->numberOfRunningActions(), 0);  // cleaned up
}

TEST(Ticks, OneShotFiresInTheFirstFrameWhoseScaledTimeReachesItsDelay) {
    struct Case {
        float delay, timeScale;
        int frames;
    };
    // The expected frame is delay / scale * 60, rounded up and at least 1: 0.5 / 0.9 * 60 = 33.3
    // gives 34. Delays that land on a frame must not slip to the next through float error: 0.1f is
    // slightly above 0.1 and still has to fire in frame 6.
    for (auto c : {Case{0.1f, 1, 6}, Case{2.35f, 1, 141}, Case{1, 1, 60}, Case{0.2f, 0.1f, 120},
                   Case{0.5f, 0.9f, 34}, Case{0.9f, 1, 54}, Case{1.0f / 60, 1, 1}, Case{0, 1, 1}}) {
        Harness h;
        h.run(Scene::create());
        director().setTimeScale(c.timeScale);
        int64_t firedAt = -1;
        int fired = 0;
        // While a frame runs, h.frame() counts only the finished ones, so adding 1 gives the
        // number of the current frame, starting from 1.
        h.scene()->scheduleOnce(
            "t", [&](float) { firedAt = h.frame() + 1, ++fired; }, c.delay);
        h.step(c.frames + 30);
        EXPECT_EQ(firedAt, c.frames) << "delay " << c.delay << " at scale " << c.timeScale;
        EXPECT_EQ(fired, 1);
    }
}

TEST(Ticks, PerFrameCallbacksRunEveryFrameWhateverTheTimeScale) {
    Harness h;
    h.run(Scene::create());
    director().setTimeScale(0.1f);
    int frames = 0, oneShots = 0;
    h.scene()->scheduleUpdate([&](float) { ++frames; });
    h.scene()->scheduleOnce(
        "slow", [&](float) { ++oneShots; }, 0.2f);
    h.step(119);
    EXPECT_EQ(frames, 119);
    EXPECT_EQ(oneShots, 0);
    h.step(1);
    EXPECT_EQ(oneShots, 1);
    EXPECT_EQ(frames, 120);
}

TEST(Ticks, IntervalTimersHonourDelayAndRepeatCount) {
    Harness h;
    h.run(Scene::create());
    std::vector<int64_t> at;
    std::vector<float> gaps;
    // A repeat count of 2 means two firings after the first. The first call receives the whole
    // wait since scheduling, 0.6 s, and the next one the 0.1 s since its predecessor. After the
    // last firing the key is free.
    h.scene()->schedule(
        "r", [&](float dt) { at.push_back(h.frame() + 1), gaps.push_back(dt); }, 0.1f, 2, 0.5f);
    h.step(200);
    EXPECT_EQ(at, (std::vector<int64_t>{36, 42, 48}));  // delay 0.5 s + 0.1 s, then every 0.1 s; 3 firings
    EXPECT_FLOAT_EQ(gaps[0], 0.6f);
    EXPECT_FLOAT_EQ(gaps[1], 0.1f);
    EXPECT_FALSE(h.scene()->isScheduled("r"));
}

TEST(Ticks, ATimerThatUnschedulesItselfStopsAndCanBeScheduledAgain) {
    Harness h;
    h.run(Scene::create());
    Scene* s = h.scene();
    int calls = 0;
    // The interval is (60 + 120) / 60 = 3 s, or 180 frames. The timer repeats, so without the
    // unschedule it would fire again in frames 360 and 540, both within the 400 extra frames.
    s->schedule(
        "hurt",
        [&](float) {
            ++calls;
            s->unschedule("hurt");
        },
        (30.0f * 2 + 120) / 60);
    h.step(179);
    EXPECT_EQ(calls, 0);
    h.step(1);
    EXPECT_EQ(calls, 1);
    h.step(400);
    EXPECT_EQ(calls, 1);
}

// Keys under reuse, for a target with a few callbacks (found by a scan) and one with many (found
// through the scheduler's index), and for engine-level callbacks (no target).
TEST(Keys, ReplacingUnschedulingAndReusingAKeyWorkWhateverTheNumberOfCallbacks) {
    for (const int fillers : {0, 3, 30}) {
        for (const bool owned : {true, false}) {
            SCOPED_TRACE("fillers " + std::to_string(fillers) + (owned ? ", a node" : ", no target"));
            Harness h;
            h.run(Scene::create());
            Scheduler& s = director().scheduler();
            auto node = makeRef<Node>();
            auto other = makeRef<Node>();
            h.scene()->addChild(node);
            h.scene()->addChild(other);
            Node* t = owned ? node.get() : nullptr;
            // Due after 100 s, or 6000 frames, the fillers cannot fire in the 42 frames run here.
            // They only raise the target's number of callbacks.
            for (int i = 0; i < fillers; ++i)
                s.scheduleOnce(
                    t, "filler" + std::to_string(i), [](float) {}, 100);
            std::vector<std::string> fired;
            auto note = [&fired](std::string what) {
                return [&fired, what](float) { fired.push_back(what); };
            };

            // Replacing: the old function never runs, the new one goes last in the order.
            s.schedule(t, "k", note("old k"), 0.1f, kRepeatForever, 0);
            s.schedule(t, "m", note("m"), 0.1f, kRepeatForever, 0);
            s.schedule(t, "k", note("k"), 0.1f, kRepeatForever, 0);
            s.schedule(other.get(), "k", note("other k"), 0.1f, kRepeatForever, 0);
            h.step(6);
            EXPECT_EQ(fired, (std::vector<std::string>{"m", "k", "other k"}));

            // Unscheduling one target's key leaves the same key of another target alone.
            s.unschedule(t, "k");
            EXPECT_FALSE(s.isScheduled(t, "k"));
            EXPECT_TRUE(s.isScheduled(other.get(), "k"));
            EXPECT_TRUE(s.isScheduled(t, "m"));
            fired.clear();
            h.step(6);
            EXPECT_EQ(fired, (std::vector<std::string>{"m", "other k"}));

            // A one-shot that schedules its own key again from inside its callback.
            int shots = 0;
            // The lambda refers to the variable that holds it, so that variable must stay in scope
            // while a shot is pending. Each call schedules its own key while still running, so
            // finishing the old one-shot must not remove the new entry.
            std::function<void(float)> again = [&](float) {
                if (++shots < 3) s.scheduleOnce(t, "k", again, 0.1f);
            };
            s.scheduleOnce(t, "k", again, 0.1f);
            h.step(6 * 3);
            EXPECT_EQ(shots, 3);
            EXPECT_FALSE(s.isScheduled(t, "k"));

            // Clearing the target: nothing of it runs, every key is free again.
            if (owned)
                node->unscheduleAllCallbacks();
            else
                s.unscheduleAll(nullptr);
            EXPECT_FALSE(s.isScheduled(t, "m"));
            EXPECT_FALSE(fillers > 0 && s.isScheduled(t, "filler0"));
            fired.clear();
            // A repeat count of 0 means one firing. The other node's timer keeps its 6-frame
            // rhythm, so it fires twice in these 12 frames, and before the newer "m again" in the
            // frame they share.
            s.schedule(t, "m", note("m again"), 0.1f, 0, 0);
            h.step(12);
            EXPECT_EQ(fired, (std::vector<std::string>{"other k", "m again", "other k"}));
            EXPECT_EQ(owned ? node->isScheduled("m") : s.isScheduled(nullptr, "m"), false);
        }
    }
}

TEST(Pause, APausedNodeNeitherCountsTimeNorRunsActions) {
    Harness h;
    h.run(Scene::create());
    auto node = makeRef<Node>();
    h.scene()->addChild(node);
    int fired = 0, ticks = 0;
    node->scheduleOnce(
        "t", [&](float) { ++fired; }, 0.1f);
    node->scheduleUpdate([&](float) { ++ticks; });
    node->runAction(moveBy(0.1f, {60, 0}));
    // The move covers 60 / 6 = 10 a frame and stands at 30 after three. The 100 paused frames must
    // add nothing, so the move and the one-shot both finish in the third frame after resuming.
    h.step(3);
    node->pauseSchedulerAndActions();
    h.step(100);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_FLOAT_EQ(node->positionX(), 30);
    node->resumeSchedulerAndActions();
    h.step(2);
    EXPECT_EQ(fired, 0);
    h.step(1);
    EXPECT_EQ(fired, 1);
    EXPECT_FLOAT_EQ(node->positionX(), 60);
}

TEST(Pause, TimersOfANodeOutsideTheRunningSceneWaitUntilItEnters) {
    Harness h;
    h.run(Scene::create());
    auto next = Scene::create();
    int fired = 0;
    next->scheduleOnce(
        "t", [&](float) { ++fired; }, 0.1f);  // scheduled before the scene runs
    h.step(30);
    EXPECT_EQ(fired, 0);
    director().replaceScene(next);
    // Timers run before step 4, so this frame does not count towards the 0.1 s. Five more are
    // still too few, and the sixth fires.
    h.step(1);  // entered at step 4 of this frame
    h.step(5);
    EXPECT_EQ(fired, 0);
    h.step(1);
    EXPECT_EQ(fired, 1);
}

TEST(Loop, NoFramesAndNoTimersWhileStopped) {
    Harness h;
    h.run(Scene::create());
    int fired = 0;
    h.scene()->scheduleUpdate([&](float) { ++fired; });
    // While the loop is stopped, step makes no frames, and the restart does not catch up on them.
    director().stopAnimation();
    h.step(10);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(h.frame(), 0);
    director().startAnimation();
    h.step(2);
    EXPECT_EQ(fired, 2);
}

TEST(Harness, ClockMovesExactlyOneSixtiethOfASecondPerFrameWithoutDrift) {
    Harness h(1000);
    h.run(Scene::create());
    h.step(1);
    // A frame lasts 16.67 ms, shown here rounded down. The clock has to keep the fraction: adding
    // 16 each time would give 1960, not 2000, after 60 frames.
    EXPECT_EQ(h.clock().nowMs(), 1016);
    h.step(59);
    EXPECT_EQ(h.clock().nowMs(), 2000);
    h.step(3600 * 60 - 60);
    EXPECT_EQ(h.clock().nowMs(), 1000 + 3600 * 1000);
}

}  // namespace
}  // namespace engine
