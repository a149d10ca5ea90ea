// Playback timing, loop settings, transitions, frame events and pausing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/armature/armature_fixtures.h"

namespace engine {
namespace {

using testing::ArmatureStage;

// Frames until the movement reports its end, stepping the director one frame at a time.
int framesUntilComplete(ArmatureStage& stage, Armature& a, int limit = 1000) {
    // The step that brings the end is counted, so a result of 30 means the movement was complete
    // right after the thirtieth step. The limit keeps a looping movement from spinning here
    // forever, and its -1 can't match an expected frame count.
    for (int n = 1; n <= limit; ++n) {
        stage.step();
        if (a.animation().isComplete()) return n;
    }
    return -1;
}

TEST(ArmaturePlayer, AMovementPlayedOnceEndsAfterItsLengthInScaledFrames) {
    struct Case {
        float timeScale;
        int duration;  // requested frames, -1 = the file's 30
        int frames;    // display frames until it ends
    };
    // The expected count is the duration divided by the time scale, rounded up to a whole display
    // frame: 30 / 0.9 = 33.3 gives 34, and 15 / 0.5 gives 30. A requested duration replaces the
    // stored 30 before scaling.
    for (auto c : {Case{1, -1, 30}, Case{0.5f, -1, 60}, Case{0.9f, -1, 34}, Case{1, 60, 60}, Case{1, 15, 15},
                   Case{0.5f, 15, 30}, Case{2, -1, 15}}) {
        ArmatureStage stage;
        director().setTimeScale(c.timeScale);
        auto a = stage.add();
        ASSERT_TRUE(a->animation().playByIndex(0, 0, c.duration, kLoopOnce));
        EXPECT_EQ(framesUntilComplete(stage, *a), c.frames)
            << "scale " << c.timeScale << " duration " << c.duration;
        EXPECT_FALSE(a->animation().isPlaying());
        // The position is in authored frames, so it is 30 here even when the pass was stretched to
        // 60 frames or squeezed into 15.
        EXPECT_EQ(a->animation().currentFrame(), 30);  // rests on the last frame
        // More steps after the end must neither wrap the playhead nor push it further.
        stage.step(5);
        EXPECT_EQ(a->animation().currentFrame(), 30);
    }
}

TEST(ArmaturePlayer, CurrentFrameCountsAuthoredFramesAlsoWhenStretched) {
    ArmatureStage stage;
    auto a = stage.add();
    a->animation().playByIndex(0, 0, 60);  // 30 authored frames over 60
    // Each step moves 30 / 60 = 0.5 authored frames, so ten steps reach frame 5.
    stage.step(10);
    EXPECT_EQ(a->animation().currentFrame(), 5);
    EXPECT_EQ(a->animation().durationFrames(), 60);
    // 31 steps make 15.5 authored frames; the fraction is dropped, which gives 15.
    stage.step(21);
    EXPECT_EQ(a->animation().currentFrame(), 15);
}

TEST(ArmaturePlayer, LoopSettingFileOnceOrForever) {
    struct Case {
        int movement;
        int loop;
        bool loops;
    };
    // Movement 0 is stored once, movement 1 stored looping.
    for (auto c : {Case{0, kLoopFromFile, false}, Case{1, kLoopFromFile, true}, Case{0, kLoopForever, true},
                   Case{1, kLoopOnce, false}, Case{0, 7, true}}) {
        ArmatureStage stage;
        auto a = stage.add();
        // The explicit loop argument overrides the stored setting in both directions. The last
        // case passes a plain 7 and still expects the once-stored movement to loop.
        a->animation().playByIndex(c.movement, 0, 10, c.loop);
        EXPECT_EQ(a->animation().loops(), c.loops);
        // With passes of 10 frames, 35 steps finish three and stop halfway through the fourth,
        // hence 3 completed loops. A movement played once ended at step 10, and that end is not
        // counted as a loop.
        stage.step(35);
        EXPECT_EQ(a->animation().isComplete(), !c.loops) << c.movement << " loop " << c.loop;
        EXPECT_EQ(a->animation().isPlaying(), c.loops);
        EXPECT_EQ(a->animation().loopsCompleted(), c.loops ? 3 : 0);
    }
}

TEST(ArmaturePlayer, PlayByNameAndByIndexAreTheSameMovement) {
    ArmatureStage stage;
    auto byName = stage.add(), byIndex = stage.add();
    EXPECT_TRUE(byName->animation().play("loop10"));
    EXPECT_TRUE(byIndex->animation().playByIndex(1));
    // Seven steps stay inside the first pass of ten, so the frame number equals the step count.
    stage.step(7);
    for (auto* a : {byName.get(), byIndex.get()}) {
        EXPECT_EQ(a->animation().movementIndex(), 1);
        EXPECT_EQ(a->animation().movementName(), "loop10");
        EXPECT_EQ(a->animation().currentFrame(), 7);
        EXPECT_TRUE(a->animation().loops());
    }
}

TEST(ArmaturePlayer, UnknownMovementsAreLoggedAndChangeNothing) {
    ArmatureStage stage;
    auto a = stage.add();
    a->animation().playByIndex(1);
    stage.step(3);
    EXPECT_FALSE(a->animation().play("no such"));
    // Valid indices are 0 to 2, so 3 is the first one past the end and -1 the first one below the
    // start.
    EXPECT_FALSE(a->animation().playByIndex(3));
    EXPECT_FALSE(a->animation().playByIndex(-1));
    EXPECT_TRUE(stage.harness.logContains("tester: no movement \"no such\""));
    EXPECT_TRUE(stage.harness.logContains("tester: no movement 3 (it has 3)"));
    // The refused calls came while movement 1 was at frame 3; its index, position and playing
    // state must all survive them.
    EXPECT_EQ(a->animation().movementIndex(), 1);
    EXPECT_EQ(a->animation().currentFrame(), 3);
    EXPECT_TRUE(a->animation().isPlaying());
}

TEST(ArmaturePlayer, AMovementStartedDuringAFrameAdvancesFromTheNextFrame) {
    ArmatureStage stage;
    auto a = stage.add();
    int playedAt = -1;
    stage.scene->scheduleOnce(
        "start",
        [&](float) {
            a->animation().playByIndex(0, 0, -1, kLoopOnce);
            playedAt = static_cast<int>(director().currentFrame());
        },
        0);
    int endedAt = -1;
    // Forty steps leave room for the starting frame plus the 30 that follow. If the end never
    // comes, endedAt stays -1 and the difference below fails.
    for (int i = 0; i < 40 && endedAt < 0; ++i) {
        stage.step();
        // After a step frameCount() already includes the frame just run, so subtracting 1 gives
        // that frame's 0-based number, comparable with playedAt.
        if (a->animation().isComplete()) endedAt = static_cast<int>(director().frameCount()) - 1;
    }
    ASSERT_GE(playedAt, 0);
    // If the movement also advanced in the frame that started it, the difference would be 29.
    EXPECT_EQ(endedAt - playedAt, 30);
}

TEST(ArmaturePlayer, TransitionBlendsThePoseWhileTheMovementsFramesCountFromTheStart) {
    ArmatureStage stage;
    auto a = stage.add();
    Bone* arm = a->bone("arm");
    a->animation().playByIndex(2, 0);  // swing, no blend
    stage.step(20);                    // back at frame 0 of its second pass: rotation 0
    // The arm has to be away from rest before the switch; a blend from 0 to 0 would prove nothing.
    stage.step(19);                    // frame 19: 36 degrees
    ASSERT_NEAR(arm->pose().rotation, 36, 1e-3);
    a->animation().playByIndex(0, 10);  // once30 holds the arm at rest (0), blended over 10 frames
    // No step has run since the switch, so progress is 0 and the arm still shows the old pose.
    EXPECT_FLOAT_EQ(a->animation().transitionProgress(), 0);
    EXPECT_NEAR(arm->pose().rotation, 36, 1e-3);
    stage.step(5);
    // Five of ten blend frames are done, so the arm is halfway between 36 and 0, at 18.
    EXPECT_FLOAT_EQ(a->animation().transitionProgress(), 0.5f);
    EXPECT_NEAR(arm->pose().rotation, 18, 1e-3);
    EXPECT_EQ(a->animation().currentFrame(), 5);  // the movement did not wait for the blend
    stage.step(5);
    EXPECT_FLOAT_EQ(a->animation().transitionProgress(), 1);
    EXPECT_NEAR(arm->pose().rotation, 0, 1e-3);
}

TEST(ArmaturePlayer, TransitionMinusOneTakesTheMovementsDefaultBlend) {
    ArmatureStage stage;
    auto a = stage.add();
    a->animation().playByIndex(2);  // stored blend 4
    // No blend length was passed, so the stored 4 applies and two steps are half of it.
    stage.step(2);
    EXPECT_FLOAT_EQ(a->animation().transitionProgress(), 0.5f);
    a->animation().playByIndex(0);  // stored blend 0
    // A blend of zero frames counts as finished at once, before any step.
    EXPECT_FLOAT_EQ(a->animation().transitionProgress(), 1);
}

struct EventLog {
    std::vector<std::string> lines;
    void attach(Armature& a) {
        // The callback holds a pointer to this log, so the log must stay alive and in place while
        // the armature is stepped. A line reads event@keyed frame/playhead frame, then the bone if
        // it has a name, then the director's frame, as in "end@30/30 arm f29".
        a.animation().setFrameEventCallback(
            [this](Armature&, const std::string& bone, const std::string& event, int original, int current) {
                lines.push_back(event + "@" + std::to_string(original) + "/" + std::to_string(current) +
                                (bone.empty() ? "" : " " + bone) + " f" +
                                std::to_string(director().frameCount()));
            });
    }
};

TEST(ArmatureFrameEvents, EachKeyedFramePassesOncePerPass) {
    ArmatureStage stage;
    auto a = stage.add();
    EventLog log;
    log.attach(*a);
    a->animation().playByIndex(0);
    // Ten steps beyond the end check that a finished movement reports nothing twice.
    stage.step(40);
    // Frame numbers of the director are 0-based: the n-th stepped frame is f(n-1).
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a@10/10 f9", "end@30/30 arm f29"}));
}

TEST(ArmatureFrameEvents, LoopingMovementsReportTheirEventsAgainEachPass) {
    ArmatureStage stage;
    auto a = stage.add();
    EventLog log;
    log.attach(*a);
    a->animation().playByIndex(1);
    stage.step(21);
    // The event keyed at 0 is first reported by the first step, when the playhead is already at 1.
    // Later passes land exactly on 0 as they wrap, at f9 and f19, so those lines read 0/0.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"start@0/1 f0", "mid@5/5 f4", "start@0/0 f9",
                                                   "mid@5/5 f14", "start@0/0 f19"}));
}

TEST(ArmatureFrameEvents, ABigStepReportsEveryPassedEventWithTheFrameItLandedOn) {
    ArmatureStage stage;
    director().setTimeScale(7);  // 7 movement frames per display frame
    auto a = stage.add();
    EventLog log;
    log.attach(*a);
    a->animation().playByIndex(1);
    stage.step(2);
    // Frame 0: 0 -> 7 (start, mid). Frame 1: 7 -> 14, crossing the loop at 10 (start again at 0 of
    // the second pass, reported with the frame the playhead landed on, 4).
    EXPECT_EQ(log.lines, (std::vector<std::string>{"start@0/7 f0", "mid@5/7 f0", "start@0/4 f1"}));
}

TEST(ArmatureFrameEvents, AHandlerMayRemoveTheArmatureAndStartTheNextOne) {
    // The comic's pattern: on its event a part removes itself and adds the next part.
    ArmatureStage stage;
    auto first = stage.add();
    RefPtr<Armature> second;
    std::vector<std::string> seen;
    first->animation().setFrameEventCallback(
        [&](Armature& self, const std::string&, const std::string& event, int, int) {
            seen.push_back(event);
            if (event != "a") return;
            // The scene's reference is the only one left by now, and it is dropped while the
            // armature's own callback is still running. The handler does not touch self after
            // this.
            self.removeFromParent();
            second = stage.add();
            second->animation().playByIndex(1);
        });
    first->animation().playByIndex(0);
    first.reset();  // only the scene holds it now
    stage.step(12);
    EXPECT_EQ(seen, (std::vector<std::string>{"a"}));  // "end" never comes: the armature left
    ASSERT_TRUE(second);
    EXPECT_EQ(second->animation().currentFrame(), 2);  // started during frame 9, advanced in 10 and 11
    EXPECT_EQ(stage.scene->childCount(), 1u);
    EXPECT_EQ(stage.scene->children()[0].get(), second.get());
}

TEST(ArmatureFrameEvents, AHandlerThatPlaysAnotherMovementEndsTheOldPass) {
    ArmatureStage stage;
    auto a = stage.add();
    std::vector<std::string> seen;
    a->animation().setFrameEventCallback(
        [&](Armature& self, const std::string&, const std::string& event, int, int) {
            seen.push_back(event);
            if (event == "a") self.animation().playByIndex(1);
        });
    director().setTimeScale(30);  // one frame passes both events of once30
    a->animation().playByIndex(0);
    // The single step runs from 0 to 30 and passes "a" at 10 and "end" at 30. Playing another
    // movement on "a" discards the rest of the old pass, and the new movement's "start" waits for
    // the next frame.
    stage.step(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
    EXPECT_EQ(a->animation().movementIndex(), 1);
}

TEST(ArmatureMovementEvents, StartCompleteAndLoopComplete) {
    ArmatureStage stage;
    auto a = stage.add();
    std::vector<std::string> seen;
    a->animation().setMovementEventCallback([&](Armature&, MovementEvent type, const std::string& name) {
        // Indexed by the numeric value of MovementEvent, so the order here must match the enum's.
        const char* kinds[] = {"start", "complete", "loop"};
        seen.push_back(std::string(kinds[static_cast<int>(type)]) + " " + name);
    });
    // Passes of 5 frames make two loop reports in ten steps.
    a->animation().playByIndex(1, 0, 5);
    stage.step(10);
    // Replacing a looping movement reports no "complete" for it, only the "start" of the new one.
    a->animation().playByIndex(0, 0, 3);
    stage.step(10);
    EXPECT_EQ(seen, (std::vector<std::string>{"start loop10", "loop loop10", "loop loop10", "start once30",
                                              "complete once30"}));
}

TEST(ArmaturePause, PlayerPauseAndNodePauseBothFreezePlayback) {
    ArmatureStage stage;
    auto a = stage.add();
    a->animation().playByIndex(1, 0, -1, kLoopForever);
    stage.step(3);
    a->animation().pause();
    EXPECT_FALSE(a->animation().isPlaying());
    stage.step(4);
    EXPECT_EQ(a->animation().currentFrame(), 3);
    // Playback goes on from frame 3; the four paused steps are not caught up.
    a->animation().resume();
    stage.step(1);
    EXPECT_EQ(a->animation().currentFrame(), 4);

    a->pauseSchedulerAndActions();  // how the game freezes a monster
    stage.step(4);
    EXPECT_EQ(a->animation().currentFrame(), 4);
    a->resumeSchedulerAndActions();
    stage.step(2);
    EXPECT_EQ(a->animation().currentFrame(), 6);
}

TEST(ArmaturePause, OnlyArmaturesInTheRunningSceneAdvance) {
    ArmatureStage stage;
    auto loose = Armature::create("tester");  // never added
    auto parked = stage.add();
    loose->animation().playByIndex(1);
    parked->animation().playByIndex(1);
    stage.step(2);
    // The test's own reference keeps the armature alive outside the scene. It holds frame 2 for
    // three steps and goes on to 3 once it is back.
    parked->removeFromParent();
    stage.step(3);
    EXPECT_EQ(loose->animation().currentFrame(), 0);
    EXPECT_EQ(parked->animation().currentFrame(), 2);
    stage.scene->addChild(parked);
    stage.step(1);
    EXPECT_EQ(parked->animation().currentFrame(), 3);
}

TEST(ArmaturePause, StopEndsPlaybackWithoutCompleting) {
    ArmatureStage stage;
    auto a = stage.add();
    EventLog log;
    log.attach(*a);
    a->animation().playByIndex(0);
    stage.step(5);
    a->animation().stop();
    // Thirty steps would have passed both events, at 10 and 30. The stop came at frame 5, before
    // the first, so the log stays empty.
    stage.step(30);
    EXPECT_FALSE(a->animation().isPlaying());
    EXPECT_FALSE(a->animation().isComplete());
    EXPECT_EQ(a->animation().currentFrame(), 5);
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace engine
