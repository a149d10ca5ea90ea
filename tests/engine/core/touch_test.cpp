// Touch dispatch: priority order, newest first among equals, claims, swallowing, standard
// delegates, run-time priority changes, and layers registering only while running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/layer.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

// One log for all the probes, so that the order of calls between different delegates can be
// compared. It outlives each test, so a test that reads it clears it after setting up and before
// the dispatches it checks.
std::vector<std::string> g_log;

// A delegate with a fixed answer to began. Only moves are stored in last, so after a
// began-moved-ended sequence it still holds the moved touch.
struct Probe : TargetedTouchDelegate {
    Probe(std::string name, bool claims) : name(std::move(name)), claims(claims) {}
    bool onTouchBegan(const Touch&) override {
        g_log.push_back(name + " began");
        return claims;
    }
    void onTouchMoved(const Touch& t) override {
        g_log.push_back(name + " moved");
        last = t;
    }
    void onTouchEnded(const Touch&) override { g_log.push_back(name + " ended"); }
    void onTouchCancelled(const Touch&) override { g_log.push_back(name + " cancelled"); }
    std::string name;
    bool claims;
    Touch last;
};

// Its began handler returns nothing, so a standard delegate cannot claim a touch. Each call logs
// one entry, however many touches the vector holds.
struct Multi : StandardTouchDelegate {
    void onTouchesBegan(const std::vector<Touch>&) override { g_log.push_back("multi began"); }
    void onTouchesMoved(const std::vector<Touch>&) override { g_log.push_back("multi moved"); }
    void onTouchesEnded(const std::vector<Touch>&) override { g_log.push_back("multi ended"); }
};

using Log = std::vector<std::string>;

// No probe claims, so the swallow flags have no effect and all four are asked. Lower numbers come
// first. Registration order (plot, joystick, menu, overlay) differs from the expected order, so a
// router that merely kept insertion order would fail.
TEST(Touch, TargetedDelegatesAreAskedByPriorityThenNewestFirst) {
    TouchRouter r;
    Probe joystick("joystick", false), overlay("overlay", false), menu("menu", false), plot("plot", false);
    r.addTargeted(&plot, -127, true);
    r.addTargeted(&joystick, -300, true);
    r.addTargeted(&menu, kMenuTouchPriority, true);
    r.addTargeted(&overlay, -300, true);  // registered after the joystick at the same priority
    g_log.clear();
    r.dispatch(TouchPhase::Began, 1, {10, 10});
    EXPECT_EQ(g_log, (Log{"overlay began", "joystick began", "menu began", "plot began"}));
}

// The claim at -10 also swallows, so neither the targeted probe at 0 nor the standard delegate
// sees any phase of the touch, not just its began.
TEST(Touch, ASwallowingClaimHidesTheTouchFromLaterDelegatesAndGetsItsMovesAndEnd) {
    TouchRouter r;
    Probe first("first", true), later("later", true);
    Multi multi;
    r.addTargeted(&later, 0, true);
    r.addTargeted(&first, -10, true);
    r.addStandard(&multi, 0);
    g_log.clear();
    r.dispatch(TouchPhase::Began, 1, {10, 10});
    r.dispatch(TouchPhase::Moved, 1, {12, 15});
    r.dispatch(TouchPhase::Ended, 1, {12, 15});
    EXPECT_EQ(g_log, (Log{"first began", "first moved", "first ended"}));
    // These fields come from the move, since the end does not update last. The previous location
    // equals the start location here only because this is the first move after began.
    EXPECT_EQ(first.last.location, (Vec2{12, 15}));
    EXPECT_EQ(first.last.previousLocation, (Vec2{10, 10}));
    EXPECT_EQ(first.last.startLocation, (Vec2{10, 10}));
    EXPECT_EQ(first.last.id, 1);
}

// The declining probe is registered as swallowing, but without a claim the flag means nothing: the
// touch still reaches the standard delegate, and the probe gets no move or end. The standard
// delegate at 0 is logged after the targeted one at 5, so targeted delegates go first whatever the
// numbers say.
TEST(Touch, ANonSwallowingClaimPassesTheTouchOnAndStandardDelegatesGetWhatWasNotSwallowed) {
    TouchRouter r;
    Probe scroll("scroll", true), button("button", true), declines("declines", false);
    Multi multi;
    r.addTargeted(&scroll, -100, false);  // a scroll view claims without swallowing
    r.addTargeted(&button, -1, false);
    r.addTargeted(&declines, 5, true);
    r.addStandard(&multi, 0);
    g_log.clear();
    r.dispatch(TouchPhase::Began, 1, {1, 1});
    r.dispatch(TouchPhase::Moved, 1, {2, 2});
    r.dispatch(TouchPhase::Ended, 1, {2, 2});
    EXPECT_EQ(g_log, (Log{"scroll began", "button began", "declines began", "multi began", "scroll moved",
                          "button moved", "multi moved", "scroll ended", "button ended", "multi ended"}));
}

TEST(Touch, PrioritiesCanChangeWhileRegisteredAndRemovalDropsClaims) {
    TouchRouter r;
    Probe a("a", false), b("b", true);
    r.addTargeted(&a, 0, true);
    r.addTargeted(&b, 10, true);
    // Moves b from behind a (10 against 0) to in front of it. Its swallowing claim then keeps a
    // from being asked, so the log holds a single entry.
    r.setPriority(&b, -200);
    g_log.clear();
    r.dispatch(TouchPhase::Began, 1, {0, 0});
    EXPECT_EQ(g_log, (Log{"b began"}));
    // Removes b while it still holds the touch. The end that follows has nobody to go to, as a was
    // never asked, but it must still take the touch off the active list.
    r.remove(&b);
    g_log.clear();
    r.dispatch(TouchPhase::Ended, 1, {0, 0});
    EXPECT_TRUE(g_log.empty());
    EXPECT_TRUE(r.activeTouches().empty());
}

// The remover at -1 runs before the victim at 0 and changes the registrations in the middle of a
// dispatch. It returns false, so the victim's silence can only come from the removal and not from
// a swallowed touch.
TEST(Touch, ADelegateRemovedByAnEarlierHandlerIsNotAsked) {
    TouchRouter r;
    struct Remover : TargetedTouchDelegate {
        // Neither pointer has an initial value; both must be set before the first dispatch.
        TouchRouter* router;
        TargetedTouchDelegate* victim;
        bool onTouchBegan(const Touch&) override {
            router->remove(victim);
            return false;
        }
    };
    Probe victim("victim", true);
    Remover remover;
    remover.router = &r;
    remover.victim = &victim;
    r.addTargeted(&victim, 0, true);
    r.addTargeted(&remover, -1, true);
    g_log.clear();
    r.dispatch(TouchPhase::Began, 1, {0, 0});
    EXPECT_TRUE(g_log.empty());
}

// Switches on touches and the back key in its constructor, before it has a parent, so the tests
// can show that enabling alone registers nothing.
struct ProbeLayer : Layer {
    explicit ProbeLayer(std::string name, bool claims) : name(std::move(name)), claims(claims) {
        setTouchMode(TouchMode::Targeted);
        setTouchEnabled(true);
        setBackKeyEnabled(true);
    }
    bool onTouchBegan(const Touch&) override {
        g_log.push_back(name + " began");
        return claims;
    }
    void onBackKey() override { g_log.push_back(name + " back"); }
    std::string name;
    bool claims;
};

TEST(Touch, LayersTakeTouchesAndTheBackKeyOnlyWhileRunning) {
    Harness h;
    h.run(Scene::create());
    auto layer = makeRef<ProbeLayer>("layer", true);
    g_log.clear();
    h.tap({5, 5});
    h.backKey();
    h.step(1);
    EXPECT_TRUE(g_log.empty());  // not in the scene yet

    h.scene()->addChild(layer);
    h.tap({5, 5});
    h.backKey();
    h.step(1);
    EXPECT_EQ(g_log, (Log{"layer began", "layer back"}));

    // The local reference keeps the layer alive, so the silence that follows comes from leaving
    // the scene and not from destruction.
    layer->removeFromParent();
    g_log.clear();
    h.tap({5, 5});
    h.backKey();
    h.step(1);
    EXPECT_TRUE(g_log.empty());
}

// Neither layer claims, so both are asked, and the newest-first rule puts the child ahead of its
// parent. The back key reaches both in the same order.
TEST(Touch, AMenuInsideALayerIsAskedBeforeItsLayerAtTheSamePriority) {
    Harness h;
    h.run(Scene::create());
    auto outer = makeRef<ProbeLayer>("outer", false);
    auto inner = makeRef<ProbeLayer>("inner", false);
    outer->addChild(inner);
    h.scene()->addChild(outer);  // both enter now; the child registers after its parent
    g_log.clear();
    h.tap({5, 5});
    h.backKey();
    h.step(1);
    EXPECT_EQ(g_log, (Log{"inner began", "outer began", "inner back", "outer back"}));
}

TEST(Touch, ALayerThatRemovesItselfInItsHandlerSurvivesTheCall) {
    struct SelfRemover : Layer {
        SelfRemover() {
            setTouchMode(TouchMode::Targeted);
            setTouchEnabled(true);
        }
        // The test keeps no reference of its own, so removeFromParent() gives up the scene's.
        // Without the router's hold, the write to handled would touch a destroyed object.
        bool onTouchBegan(const Touch&) override {
            removeFromParent();
            handled = true;  // still alive: the router holds it for the call
            return true;
        }
        bool handled = false;
    };
    Harness h;
    h.run(Scene::create());
    h.scene()->addChild(makeRef<SelfRemover>(), 0, 3);
    h.tap({1, 1});
    h.step(1);
    EXPECT_EQ(h.find({3}), nullptr);
    EXPECT_TRUE(director().touchRouter().activeTouches().empty());
}

}  // namespace
}  // namespace engine
