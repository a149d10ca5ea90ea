// The node tree: z order, tags, removal with clean-up, geometry and the dump.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/layer.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

std::vector<int> tagsOf(const Node& n) {
    std::vector<int> tags;
    for (auto& c : n.children()) tags.push_back(c->tag());
    return tags;
}

TEST(Tree, ChildrenStayInZOrderAndInsertionOrderWithinAZ) {
    Harness h;
    auto root = makeRef<Node>();
    root->addChild(makeRef<Node>(), 5, 1);
    root->addChild(makeRef<Node>(), 0, 2);
    root->addChild(makeRef<Node>(), 5, 3);
    root->addChild(makeRef<Node>(), -1, 4);
    root->addChild(makeRef<Node>(), 0, 2);  // a second tag 2, newer
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{4, 2, 2, 1, 3}));
    EXPECT_EQ(root->getChildByTag(2), root->children()[1].get());  // first match: the oldest

    root->reorderChild(root->getChildByTag(1), 5);  // goes last among its equals
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{4, 2, 2, 3, 1}));
    root->reorderChild(root->getChildByTag(4), 10);
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{2, 2, 3, 1, 4}));
    EXPECT_EQ(root->getChildByTag(4)->zOrder(), 10);

    root->removeChildByTag(2);
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{2, 3, 1, 4}));
    EXPECT_EQ(root->getChildByTag(99), nullptr);
    root->removeAllChildren();
    EXPECT_TRUE(root->children().empty());

    auto tagged = makeRef<Node>();
    tagged->setTag(12);
    root->addChild(tagged, 3);  // no tag given: the child keeps its own
    EXPECT_EQ(root->getChildByTag(12), tagged.get());
    EXPECT_EQ(tagged->zOrder(), 3);
}

TEST(Tree, RemovingWithCleanupStopsTheWholeSubtreeAndRunsDestroyHooks) {
    Harness h;
    h.run(Scene::create());
    int calls = 0;
    bool destroyed = false;
    {
        auto parent = makeRef<Node>();
        auto child = makeRef<Node>();
        parent->addChild(child);
        h.scene()->addChild(parent, 0, 7);
        child->schedule(
            "t", [&](float) { ++calls; }, 0.1f);
        child->runAction(sequence(delayTime(0.1f), callFunc([&] { ++calls; })));
        child->addDestroyHook([&] { destroyed = true; });
        EXPECT_TRUE(child->isRunning());
    }
    h.step(3);
    h.scene()->removeChildByTag(7);
    EXPECT_TRUE(destroyed);  // the parent held the last reference
    h.step(60);
    EXPECT_EQ(calls, 0);
}

TEST(Tree, RemovingWithoutCleanupKeepsTimersThatResumeWhenReadded) {
    Harness h;
    h.run(Scene::create());
    auto node = makeRef<Node>();
    h.scene()->addChild(node);
    int calls = 0;
    node->scheduleOnce(
        "t", [&](float) { ++calls; }, 0.1f);
    h.step(3);
    node->removeFromParent(false);
    EXPECT_FALSE(node->isRunning());
    h.step(30);
    EXPECT_EQ(calls, 0);
    h.scene()->addChild(node);
    h.step(3);
    EXPECT_EQ(calls, 1);
}

TEST(Tree, ANodeRemovedByASiblingsCallbackInTheSameFrameRunsNothingMore) {
    Harness h;
    h.run(Scene::create());
    int victimCalls = 0;
    Node* victim = nullptr;
    {
        auto killer = makeRef<Node>();
        auto v = makeRef<Node>();
        victim = v.get();
        h.scene()->addChild(killer, 0, 1);
        h.scene()->addChild(v, 0, 2);
        killer->scheduleOnce(
            "kill", [&](float) { h.scene()->removeChildByTag(2); }, 0.1f);
        v->scheduleOnce(
            "late", [&](float) { ++victimCalls; }, 0.1f);  // due in the same frame
        v->scheduleUpdate([&](float) { ++victimCalls; });
        v->runAction(sequence(delayTime(0.1f), callFunc([&] { ++victimCalls; })));
    }
    h.step(5);
    EXPECT_EQ(victimCalls, 5);  // the per-frame callback so far
    victimCalls = 0;
    h.step(1);
    // The per-frame callback ran before the timers in this frame; nothing after the removal did.
    EXPECT_EQ(victimCalls, 1);
    EXPECT_EQ(h.find({2}), nullptr);
    h.step(10);
    EXPECT_EQ(victimCalls, 1);
    (void)victim;
}

TEST(Tree, AnActionCallbackMayRemoveItsOwnNodeAndALaterSibling) {
    Harness h;
    h.run(Scene::create());
    int laterCalls = 0;
    auto a = makeRef<Node>();
    auto b = makeRef<Node>();
    h.scene()->addChild(a, 0, 1);
    h.scene()->addChild(b, 0, 2);
    Scene* scene = h.scene();
    a->runAction(sequence(delayTime(0.1f), callFunc([scene] { scene->removeAllChildren(); })));
    b->runAction(sequence(delayTime(0.1f), callFunc([&] { ++laterCalls; })));
    a.reset();
    b.reset();
    h.step(20);
    EXPECT_EQ(laterCalls, 0);
    EXPECT_TRUE(scene->children().empty());
}

TEST(Tree, ANodeMayRemoveItselfFromItsOwnTimerCallback) {
    Harness h;
    h.run(Scene::create());
    int calls = 0;
    {
        auto node = makeRef<Node>();
        Node* raw = node.get();
        h.scene()->addChild(node, 0, 4);
        node->scheduleUpdate([raw, &calls](float) {
            raw->removeFromParent();
            calls += raw->tag();  // the node lives until its callback returns
        });
    }
    h.step(3);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(h.find({4}), nullptr);
}

TEST(Tree, AChildAddedWhileItsTreeLeavesIsNotLeftRunning) {
    // A child whose exit hook adds a sibling: the parent is in the middle of its own exit.
    struct AddsSiblingOnExit : Node {
        int* ticks;
        void onExit() override {
            auto late = makeRef<Node>();
            late->scheduleUpdate([t = ticks](float) { ++*t; });
            parent()->addChild(late);
            Node::onExit();
        }
    };
    Harness h;
    h.run(Scene::create());
    int ticks = 0;
    auto holder = makeRef<Node>();
    auto child = makeRef<AddsSiblingOnExit>();
    child->ticks = &ticks;
    holder->addChild(child);
    h.scene()->addChild(holder);
    holder->removeFromParent(false);  // kept alive by `holder`, with the late child inside
    ASSERT_EQ(holder->childCount(), 2u);
    EXPECT_FALSE(holder->children()[1]->isRunning());
    h.step(5);
    EXPECT_EQ(ticks, 0);
}

TEST(Geometry, BoundingBoxHonoursAnchorNegativeScaleAndRotation) {
    struct Case {
        Vec2 anchor;
        float sx, sy, rotation;
        Rect box;
    };
    // A 40 × 20 node at (100, 50).
    for (auto c : {Case{{0.5f, 0.5f}, 1, 1, 0, {80, 40, 40, 20}}, Case{{0, 0}, 1, 1, 0, {100, 50, 40, 20}},
                   Case{{0, 0}, -1, 1, 0, {60, 50, 40, 20}},  // mirrored about the anchor
                   Case{{0.5f, 0.5f}, -0.8f, 0.8f, 0, {84, 42, 32, 16}},
                   Case{{0, -0.5f}, 1, 1, 0, {100, 60, 40, 20}},  // anchor outside 0..1
                   Case{{0, 0}, 1, 1, 90, {100, 10, 20, 40}},     // clockwise: +x turns to −y
                   Case{{0.5f, 0.5f}, 2, 1, 90, {90, 10, 20, 80}}}) {
        Node n;
        n.retain();  // lives on the stack; keep the count from reaching zero
        n.setContentSize({40, 20});
        n.setPosition(100, 50);
        n.setAnchorPoint(c.anchor);
        n.setScale(c.sx, c.sy);
        n.setRotation(c.rotation);
        Rect b = n.boundingBox();
        EXPECT_NEAR(b.minX(), c.box.minX(), 1e-3) << c.rotation << " " << c.sx;
        EXPECT_NEAR(b.minY(), c.box.minY(), 1e-3) << c.rotation << " " << c.sx;
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3);
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3);
    }
}

TEST(Geometry, WorldAndNodeSpaceConvertBothWaysThroughScaledParents) {
    Harness h;
    h.run(Scene::create());
    auto layer = Layer::create();
    layer->setAnchorPoint({0, 0});
    layer->setScale(2);
    layer->setPosition(10, 0);  // a layer's position is its bottom-left corner
    auto child = makeRef<Node>();
    child->setContentSize({10, 10});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(50, 40);
    layer->addChild(child);
    h.scene()->addChild(layer);

    Vec2 world = child->convertToWorldSpace({5, 5});  // the child's centre
    EXPECT_NEAR(world.x, 110, 1e-3);
    EXPECT_NEAR(world.y, 80, 1e-3);
    Vec2 back = child->convertToNodeSpace({110, 80});
    EXPECT_NEAR(back.x, 5, 1e-3);
    EXPECT_NEAR(back.y, 5, 1e-3);
    Rect wb = child->worldBoundingBox();
    EXPECT_NEAR(wb.minX(), 100, 1e-3);
    EXPECT_NEAR(wb.size.width, 20, 1e-3);

    // A scene scales about the screen centre.
    h.scene()->setScale(1.1f);
    Vec2 centre = h.scene()->convertToWorldSpace({400, 240});
    EXPECT_NEAR(centre.x, 400, 1e-3);
    EXPECT_NEAR(centre.y, 240, 1e-3);
}

TEST(Dump, DescribesTheTreeByKindTagAndPlace) {
    Harness h;
    h.run(Scene::create());
    auto layer = ColorLayer::create(20, 20, 20, 230, 800, 480);
    h.scene()->addChild(layer, 17, 1044);
    auto n = makeRef<Node>();
    n->setPosition(3, 4);
    n->setVisible(false);
    n->setUserObject(makeRef<RefText>("k|3|7"));
    layer->addChild(n, 2, 9);

    EXPECT_EQ(h.find({1044, 9}), n.get());
    EXPECT_EQ(h.find({1044, 8}), nullptr);
    auto d = h.dump();
    EXPECT_EQ(d["kind"], "Scene");
    auto& l = d["children"][0];
    EXPECT_EQ(l["kind"], "ColorLayer");
    EXPECT_EQ(l["tag"], 1044);
    EXPECT_EQ(l["z"], 17);
    EXPECT_EQ(l["opacity"], 230);
    EXPECT_EQ(l["color"], nlohmann::json({20, 20, 20}));
    auto& c = l["children"][0];
    EXPECT_EQ(c["tag"], 9);
    EXPECT_EQ(c["x"], 3);
    EXPECT_EQ(c["y"], 4);
    EXPECT_EQ(c["visible"], false);
    EXPECT_EQ(c["userObject"], "k|3|7");
}

}  // namespace
}  // namespace engine
