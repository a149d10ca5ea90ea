// The action set: end values, timing in frames, composites, reverse and easing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

// The percentage starts at -1, a value no progress action in these tests sets, so an untouched bar
// can be told from one set to 0.
struct Bar : Node {
    void setPercentage(float p) override { percent = p; }
    float percentage() const override { return percent; }
    bool hasPercentage() const override { return true; }
    float percent = -1;
};

struct Frame : Ref {
    explicit Frame(int n) : n(n) {}
    int n;
};

struct Flipbook : Node, AnimationFrameTarget {
    // The cast is unchecked, so an animation run on this node may contain nothing but Frame
    // objects.
    void setDisplayFrame(Ref* frame) override { shown.push_back(static_cast<Frame*>(frame)->n); }
    std::vector<int> shown;
};

// Runs an action on a fresh node in a running scene for `frames` frames.
struct Stage {
    Harness h;
    RefPtr<Node> node;
    explicit Stage(RefPtr<Node> n = makeRef<Node>()) : node(std::move(n)) {
        // The scene must be running before the node is added, since h.scene() is used on the next
        // line and actions advance only inside the running scene.
        h.run(Scene::create());
        h.scene()->addChild(node);
    }
};

TEST(Actions, ReachExactEndValuesAfterTheirFrames) {
    struct Case {
        const char* name;
        // The action is built by a function so that each case makes its own, only when its turn
        // comes.
        std::function<RefPtr<Action>()> make;
        std::function<void(Node&)> check;
    };
    // The loop places every node at (10, 20) first, so relative moves are checked from there:
    // moveBy {0, 70} must end at (10, 90). Absolute targets such as moveTo use values like 37.3
    // that have no exact float form, and are still compared exactly, so the last update has to set
    // the target itself and not a sum of small steps.
    std::vector<Case> cases = {
        {"moveTo",
         [] {
             return moveTo(0.1f, {37.3f, -2.1f});
         },
         [](Node& n) {
             EXPECT_EQ(n.position(), (Vec2{37.3f, -2.1f}));
         }},
        {"moveBy",
         [] {
             return moveBy(0.2f, {0, 70});
         },
         [](Node& n) {
             EXPECT_EQ(n.position(), (Vec2{10, 90}));
         }},
        {"jumpBy",
         [] {
             return jumpBy(0.5f, {30, 0}, 8, 2);
         },
         [](Node& n) {
             // Both hops return to the baseline by the end, so only the shift of 30 in x remains.
             EXPECT_EQ(n.position(), (Vec2{40, 20}));
         }},
        {"bezierTo",
         [] {
             return bezierTo(0.3f, {0, 100}, {100, 100}, {200, 5});
         },
         [](Node& n) {
             EXPECT_EQ(n.position(), (Vec2{200, 5}));
         }},
        {"scaleTo", [] { return scaleTo(0.2f, 1.1f); }, [](Node& n) { EXPECT_EQ(n.scaleX(), 1.1f); }},
        {"scaleTo xy", [] { return scaleTo(0.2f, -0.8f, 0.8f); },
         [](Node& n) {
             EXPECT_EQ(n.scaleX(), -0.8f);
             EXPECT_EQ(n.scaleY(), 0.8f);
         }},
        {"scaleBy", [] { return scaleBy(0.3f, 1.3f); }, [](Node& n) { EXPECT_FLOAT_EQ(n.scaleY(), 1.3f); }},
        {"rotateTo short way", [] { return sequence(rotateTo(0, 350), rotateTo(0.2f, 10)); },
         [](Node& n) { EXPECT_FLOAT_EQ(n.rotation(), 10); }},  // 0 → 350 is −10; then +20 to 10
        {"rotateBy", [] { return rotateBy(2, 120); }, [](Node& n) { EXPECT_FLOAT_EQ(n.rotation(), 120); }},
        {"fadeOut", [] { return fadeOut(0.5f); }, [](Node& n) { EXPECT_EQ(n.opacity(), 0); }},
        {"fadeTo", [] { return fadeTo(0.5f, 128); }, [](Node& n) { EXPECT_EQ(n.opacity(), 128); }},
        {"fadeIn", [] { return sequence(fadeOut(0), fadeIn(0.1f)); },
         [](Node& n) { EXPECT_EQ(n.opacity(), 255); }},
        {"tintTo", [] { return tintTo(0.2f, 240, 10, 10); },
         [](Node& n) {
             EXPECT_EQ(n.color(), (Color3B{240, 10, 10}));
         }},
        {"orbit half turn", [] { return orbitCamera(1, 0, 180); },
         [](Node& n) { EXPECT_NEAR(n.scaleX(), -1, 1e-6); }},
        {"hide", [] { return hide(); }, [](Node& n) { EXPECT_FALSE(n.isVisible()); }},
        {"hide then show", [] { return sequence(hide(), delayTime(0.5f), show()); },
         [](Node& n) { EXPECT_TRUE(n.isVisible()); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        s.node->setPosition(10, 20);
        RefPtr<Action> a = c.make();
        // Duration is in ticks, so dividing by the ticks of one frame gives the frame count: 0.1 s
        // is 6 frames. Instant actions such as hide have no duration but still need one step to
        // run, hence the minimum of 1.
        int frames = std::max(1, static_cast<int>(a->duration() / kTicksPerFrame));
        s.node->runAction(a);
        s.h.step(frames);
        EXPECT_EQ(s.node->numberOfRunningActions(), 0) << "done after exactly " << frames << " frames";
        c.check(*s.node);
    }
}

TEST(Actions, StopOneFrameShortOfTheirDuration) {
    Stage s;
    s.node->runAction(moveBy(0.1f, {60, 0}));
    s.h.step(5);
    EXPECT_EQ(s.node->numberOfRunningActions(), 1);
    // After 5 of 6 frames the move has covered 60 * 5 / 6 = 50.
    EXPECT_FLOAT_EQ(s.node->positionX(), 50);
    s.h.step(1);
    EXPECT_EQ(s.node->numberOfRunningActions(), 0);
}

TEST(Actions, JumpPeaksMidHopAndReverseComesBack) {
    Stage s;
    // Each jump lasts 60 frames. The second is the reverse of an equal jump, so it climbs the 8
    // units that the first one went down.
    s.node->runAction(sequence(jumpBy(1, {0, -8}, 8, 1), jumpBy(1, {0, -8}, 8, 1)->reverse()));
    s.h.step(30);
    EXPECT_NEAR(s.node->positionY(), -4 + 8, 1e-4);  // half-way down the slope, at the top of the hop
    s.h.step(30);
    EXPECT_FLOAT_EQ(s.node->positionY(), -8);
    s.h.step(60);
    EXPECT_FLOAT_EQ(s.node->positionY(), 0);
}

TEST(Actions, ScaleByAndBackThreeTimesEndsWhereItStarted) {
    Stage s;
    auto pulse = scaleBy(0.2f, 1.2f);
    s.node->runAction(repeat(sequence(pulse, pulse->reverse()), 3));
    s.h.step(12);
    // 12 frames is one 0.2 s half, so the node is at the top of its first pulse.
    EXPECT_FLOAT_EQ(s.node->scale(), 1.2f);
    // A round takes 24 frames and three take 72, which is the 12 already run plus these 60.
    s.h.step(12 + 48);
    // The scale is multiplied up and brought back three times, so a small rounding error is
    // allowed.
    EXPECT_NEAR(s.node->scale(), 1, 1e-6);
    EXPECT_EQ(s.node->numberOfRunningActions(), 0);
}

TEST(Actions, SequenceCarriesLeftoverTimeAndRunsInstantPartsAtTheBoundary) {
    Stage s;
    std::vector<int64_t> at;
    // The added 1 makes the number one-based, so a callback that fires during the sixth step
    // records 6.
    auto mark = [&] { at.push_back(s.h.frame() + 1); };
    s.node->runAction(
        sequence(delayTime(0.1f), callFunc(mark), delayTime(0.05f), callFunc(mark), callFunc(mark)));
    s.h.step(20);
    // 0.1 s ends on frame 6 and another 0.05 s adds 3 frames. The last two callbacks take no time,
    // so both land on frame 9.
    EXPECT_EQ(at, (std::vector<int64_t>{6, 9, 9}));
}

TEST(Actions, CallbacksGetTheNodeAndTheirData) {
    Stage s;
    Node* seen = nullptr;
    void* seenData = nullptr;
    int payload = 7;
    // The callback must receive the same address that was passed in, not a copy of the value. The
    // payload has to outlive the action, which it does as a local of this test.
    s.node->runAction(sequence(callFuncN([&](Node* n) { seen = n; }),
                               callFuncND([&](Node*, void* d) { seenData = d; }, &payload)));
    s.h.step(1);
    EXPECT_EQ(seen, s.node.get());
    EXPECT_EQ(seenData, &payload);
}

TEST(Actions, SpawnLastsAsLongAsItsLongestPart) {
    Stage s;
    s.node->runAction(spawn(fadeOut(0.5f), moveBy(0.2f, {0, 30})));
    s.h.step(12);
    // The move ends after 12 frames while the fade needs 30, so the spawn as a whole is still
    // running.
    EXPECT_FLOAT_EQ(s.node->positionY(), 30);
    EXPECT_EQ(s.node->numberOfRunningActions(), 1);
    s.h.step(18);
    EXPECT_EQ(s.node->opacity(), 0);
    EXPECT_EQ(s.node->numberOfRunningActions(), 0);
}

TEST(Actions, RepeatForeverKeepsCountingRoundsUntilStopped) {
    Stage s;
    int rounds = 0;
    // One round is 6 frames, as the callback adds no time, so 60 frames make 10 rounds.
    auto forever = repeatForever(sequence(delayTime(0.1f), callFunc([&] { ++rounds; })));
    forever->setTag(5);
    s.node->runAction(forever);
    s.h.step(60);
    EXPECT_EQ(rounds, 10);
    EXPECT_EQ(forever->roundsDone(), 10);
    // The action never ends by itself, so it is stopped by the tag set before it was started.
    s.node->stopActionByTag(5);
    s.h.step(60);
    EXPECT_EQ(rounds, 10);
}

TEST(Actions, RemoveSelfTakesTheNodeOutAndStopsTheRest) {
    Stage s;
    int after = 0;
    s.node->runAction(sequence(delayTime(0.1f), removeSelf(), callFunc([&] { ++after; })));
    s.h.step(6);
    EXPECT_EQ(s.node->parent(), nullptr);
    // The callback would be due on the same frame as the removal, so the sequence has to stop at
    // once when its node is taken out. The stage still holds a reference, which is why the node
    // can be inspected afterwards.
    EXPECT_EQ(after, 0);
    EXPECT_EQ(s.node->numberOfRunningActions(), 0);
}

TEST(Actions, ProgressDrivesThePercentage) {
    auto bar = makeRef<Bar>();
    Stage s(bar);
    bar->runAction(progressFromTo(2, 0, 100));
    s.h.step(60);
    // 60 of 120 frames is half of the way from 0 to 100.
    EXPECT_FLOAT_EQ(bar->percent, 50);
    s.h.step(60);
    EXPECT_FLOAT_EQ(bar->percent, 100);
}

TEST(Actions, AnimateShowsEachFrameForItsDelayAndKeepsTheLast) {
    auto book = makeRef<Flipbook>();
    Stage s(book);
    // Each of the two frames stays for 0.3 s, or 18 steps, and the pair is shown twice.
    auto anim = makeRef<Animation>(RefArray<Ref>{makeRef<Frame>(0), makeRef<Frame>(1)}, 0.3f, 2);
    book->runAction(animate(anim));
    s.h.step(17);
    // After 17 steps the second frame is not due yet, and the first was recorded once, not once
    // per step.
    EXPECT_EQ(book->shown, (std::vector<int>{0}));
    s.h.step(1);
    EXPECT_EQ(book->shown, (std::vector<int>{0, 1}));
    s.h.step(54);  // two loops of two frames at 0.3 s: 72 frames in all
    EXPECT_EQ(book->shown, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(book->numberOfRunningActions(), 0);
}

TEST(Actions, EasingKeepsTheEndpointsAndShapesTheMiddle) {
    // These two are never run; they exist so that ease() can be called directly, and bounce later
    // supplies the expected value for a real run.
    EaseIn in(moveBy(1, {1, 0}), 2);
    EaseBounceOut bounce(moveBy(1, {1, 0}));
    EXPECT_FLOAT_EQ(in.ease(0), 0);
    EXPECT_FLOAT_EQ(in.ease(1), 1);
    // A rate of 2 squares the time: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(in.ease(0.5f), 0.25f);
    EXPECT_FLOAT_EQ(bounce.ease(0), 0);
    EXPECT_FLOAT_EQ(bounce.ease(1), 1);
    EXPECT_GT(bounce.ease(1 / 2.75f), 0.99f);    // the first landing
    // This is the middle of the second arc, where the usual bounce curve dips to 0.75.
    EXPECT_LT(bounce.ease(1.5f / 2.75f), 0.8f);  // up in the air again

    Stage s;
    // Starting from 0 and scaling to 1 makes the scale equal to the eased time, so it can be
    // compared with ease(0.5) at frame 30.
    s.node->setScale(0);
    s.node->runAction(easeBounceOut(scaleTo(1, 1)));
    s.h.step(30);
    EXPECT_NEAR(s.node->scale(), bounce.ease(0.5f), 1e-6);
    s.h.step(30);
    EXPECT_FLOAT_EQ(s.node->scale(), 1);
}

TEST(Actions, DoNotAdvanceOnANodeOutsideTheRunningScene) {
    Stage s;
    auto loose = makeRef<Node>();
    loose->runAction(moveBy(0.1f, {10, 0}));
    s.h.step(30);
    EXPECT_FLOAT_EQ(loose->positionX(), 0);
    // The action is kept waiting, neither advanced nor dropped.
    EXPECT_EQ(loose->numberOfRunningActions(), 1);
    s.h.scene()->addChild(loose);
    // The move needs its full 6 frames after the node joins; the 30 frames spent outside are not
    // made up.
    s.h.step(6);
    EXPECT_FLOAT_EQ(loose->positionX(), 10);
}

TEST(Actions, AnActionRunningOnOneNodeIsRefusedOnAnother) {
    Stage s;
    auto other = makeRef<Node>();
    s.h.scene()->addChild(other);
    auto move = moveBy(0.1f, {10, 0});
    s.node->runAction(move);
    // No step has run yet, so starting the action is already enough to bind it to the first node.
    EXPECT_EQ(other->runAction(move), nullptr);
    EXPECT_TRUE(s.h.logContains("already running"));
}

}  // namespace
}  // namespace engine
