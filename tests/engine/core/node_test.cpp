// The node tree: z order, tags, removal with clean-up, geometry and the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

// A long child list under a random mix of additions, removals, re-tags and reorders, checked
// against a plain model: drawing order is z, then arrival; getChildByTag is the first in that
// order. Checked both while removals have left gaps and after the list was read in order.
TEST(Tree, ManyChildrenKeepTheirOrderAndTagsThroughRemovalsRetagsAndReorders) {
    Harness h;
    auto root = makeRef<Node>();
    struct Entry {
        RefPtr<Node> node;
        int z;
        int arrival;
    };
    std::vector<Entry> model;
    int arrivals = 0;
    std::mt19937 rng(11);
    auto pick = [&] { return static_cast<size_t>(rng() % model.size()); };
    auto ordered = [&] {
        auto sorted = model;
        std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
            return a.z != b.z ? a.z < b.z : a.arrival < b.arrival;
        });
        return sorted;
    };
    auto checkTags = [&](int step) {
        const auto sorted = ordered();
        ASSERT_EQ(root->childCount(), model.size()) << "step " << step;
        for (int tag = -1; tag <= 10; ++tag) {
            Node* first = nullptr;
            for (const auto& e : sorted)
                if (e.node->tag() == tag) {
                    first = e.node.get();
                    break;
                }
            ASSERT_EQ(root->getChildByTag(tag), first) << "step " << step << " tag " << tag;
        }
    };
    auto checkOrder = [&](int step) {
        const auto sorted = ordered();
        ASSERT_EQ(root->children().size(), sorted.size()) << "step " << step;
        for (size_t i = 0; i < sorted.size(); ++i)
            ASSERT_EQ(root->children()[i].get(), sorted[i].node.get()) << "step " << step << " at " << i;
    };
    for (int step = 0; step < 4000; ++step) {
        const unsigned op = rng() % 10;
        if (model.size() < 20 || (op < 4 && model.size() < 80)) {
            auto n = makeRef<Node>();
            const int z = static_cast<int>(rng() % 4), tag = static_cast<int>(rng() % 12) - 1;
            root->addChild(n, z, tag);
            model.push_back({n, z, ++arrivals});
        } else if (op < 7) {
            const size_t i = pick();
            root->removeChild(model[i].node.get());
            EXPECT_EQ(model[i].node->parent(), nullptr);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (op == 7) {
            model[pick()].node->setTag(static_cast<int>(rng() % 12) - 1);
        } else if (op == 8) {
            const size_t i = pick();
            const int z = static_cast<int>(rng() % 4);
            root->reorderChild(model[i].node.get(), z);
            model[i].z = z;
            model[i].arrival = ++arrivals;
        } else {
            // A wave leaves at once: most of the list goes, oldest first.
            auto sorted = ordered();
            for (size_t k = 0; k + 10 < sorted.size(); ++k) {
                root->removeChild(sorted[k].node.get());
                std::erase_if(model, [&](const Entry& e) { return e.node == sorted[k].node; });
            }
        }
        checkTags(step);
        if (step % 5 == 0) checkOrder(step);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The engine's promise on removal holds for a long list with gaps: a timer callback that removes
// a run of later siblings keeps every one of them from running in the same frame, and the others
// run in their order.
TEST(Tree, SiblingsRemovedFromACallbackInALongListRunNothingMore) {
    Harness h;
    h.run(Scene::create());
    std::vector<int> ran;
    bool waved = false;
    // Registered first, so its per-frame callback runs before the siblings' in each frame.
    auto killer = makeRef<Node>();
    h.scene()->addChild(killer, 1, 100);
    killer->scheduleUpdate([&](float) {
        if (waved) return;
        waved = true;
        for (int i = 10; i < 50; ++i) h.scene()->removeChildByTag(i);
    });
    for (int i = 0; i < 60; ++i) {
        auto n = makeRef<Node>();
        h.scene()->addChild(n, 0, i);
        n->scheduleUpdate([&ran, i](float) { ran.push_back(i); });
    }
    h.step(1);
    std::vector<int> expected;
    for (int i = 0; i < 60; ++i)
        if (i < 10 || i >= 50) expected.push_back(i);
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(h.scene()->childCount(), 21u);
    EXPECT_EQ(h.scene()->getChildByTag(30), nullptr);
    EXPECT_EQ(h.scene()->children().back()->tag(), 100);  // z 1 stays last
    EXPECT_EQ(h.scene()->children()[10]->tag(), 50);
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
