/*
 * Implements the scene tree: placing nodes, keeping children in drawing order, entering and
 * leaving the running scene, and stepping actions. Children live in one vector sorted by z, where
 * a removal leaves a null gap, so code here either closes the gaps first or skips nulls. Hooks and
 * action callbacks may change the tree or the action list during a walk, so walks use snapshots,
 * re-check the parent or target, or put off compaction. Timers are handed to the director's
 * scheduler, and nodes with actions or their own animation register with its action manager.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/scheduler.h"
#include "engine/platform/log.h"

namespace engine {

namespace {
// Counts up on each addChild and reorderChild, so nodes with the same z still have a definite
// order.
uint64_t g_arrival = 0;
// From this many children on, getChildByTag builds an index instead of scanning.
constexpr size_t kTagIndexFrom = 16;
// A list at least this long closes its gaps at once when they make up more than half of it.
constexpr size_t kCompactFrom = 32;
}  // namespace

// The tagged children of a parent by tag (untagged ones, -1, are not indexed). Each child knows
// its place in its bucket (tagSlot_), so taking it out is constant time.
struct Node::TagIndex {
    std::unordered_map<int, std::vector<Node*>> byTag;
};

Node::Node() = default;

Node::~Node() {
    for (auto& hook : destroyHooks_) hook();
    destroyHooks_.clear();
    if (!timers_.empty()) director().scheduler().unscheduleAll(this);
    // The slot is tested as well as the list, since compactActions can empty the list while the
    // node still holds its slot in the action manager.
    if (!actions_.empty() || actionSlot_ >= 0) {
        for (auto& a : actions_)
            if (a->target() == this) a->stop();
        actions_.clear();
        director().actionManager().removeNode(this);
    }
    if (advancerSlot_ >= 0) director().actionManager().removeAdvancer(this);
    for (auto& child : children_) {
        if (!child) continue;
        // Someone else may hold a reference to the child, so it must not keep pointing at a parent
        // that is going away.
        child->parent_ = nullptr;
        child->childIndex_ = child->tagSlot_ = -1;
    }
}

void Node::describe(nlohmann::json& out) const {
    out["kind"] = kind();
    out["tag"] = tag_;
    out["z"] = z_;
    out["x"] = position_.x;
    out["y"] = position_.y;
    out["visible"] = visible_;
    out["opacity"] = opacity_;
    out["scaleX"] = scaleX_;
    out["scaleY"] = scaleY_;
    out["rotation"] = rotation_;
    out["width"] = contentSize_.width;
    out["height"] = contentSize_.height;
    if (auto* text = dynamic_cast<const RefText*>(userObject_.get())) out["userObject"] = text->value;
}

nlohmann::json dumpTree(const Node& node) {
    nlohmann::json out = nlohmann::json::object();
    node.describe(out);
    if (!node.children().empty()) {
        auto& list = out["children"] = nlohmann::json::array();
        for (const auto& child : node.children()) list.push_back(dumpTree(*child));
    }
    return out;
}

// --- transform ---------------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    // parent = T(position [+ pivot when the anchor is ignored]) · R(clockwise) · S · T(-pivot)
    Vec2 pivot{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    // With size 100x50, anchor (0.5, 0.5), no rotation and scale 2, the pivot is (50, 25), and
    // position (200, 100) gives tx = 200 - 2*50 = 100 and ty = 100 - 2*25 = 50. Ignoring the
    // anchor moves place to (250, 125), which gives (150, 75).
    Vec2 place = ignoreAnchorForPosition_ ? position_ + pivot : position_;
    double rad = static_cast<double>(rotation_) * std::numbers::pi / 180.0;
    float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
    if (rotation_ == 0) c = 1, s = 0;
    // Clockwise with y up: (x, y) -> (x·c + y·s, −x·s + y·c).
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = -s * scaleX_;
    t.c = s * scaleY_;
    t.d = c * scaleY_;
    t.tx = place.x - (t.a * pivot.x + t.c * pivot.y);
    t.ty = place.y - (t.b * pivot.x + t.d * pivot.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Walks up to the root, applying each ancestor after what is gathered so far. Nothing is
    // cached, so a call costs one transform per level.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().after(t);
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect{0, 0, contentSize_.width, contentSize_.height});
}

Rect Node::worldBoundingBox() const {
    return nodeToWorldTransform().apply(Rect{0, 0, contentSize_.width, contentSize_.height});
}

// --- tree --------------------------------------------------------------------------------------

void Node::compactChildren() const {
    // [A, gap, B, gap, C] becomes [A, B, C] with indices 0, 1 and 2. childIndex_ is rewritten
    // because detachChild finds a child by it. The generation stays the same, as the order of the
    // children does not change.
    if (childHoles_ == 0) return;
    size_t out = 0;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (!children_[i]) continue;
        if (out != i) children_[out] = std::move(children_[i]);
        children_[out]->childIndex_ = static_cast<int>(out);
        ++out;
    }
    children_.resize(out);
    childHoles_ = 0;
}

const RefArray<Node>& Node::children() const {
    compactChildren();
    return children_;
}

void Node::indexTag(Node* child) const {
    if (child->tag_ == -1) return;
    auto& bucket = tagIndex_->byTag[child->tag_];
    child->tagSlot_ = static_cast<int>(bucket.size());
    bucket.push_back(child);
}

// Must run while tag_ still holds the tag the child was indexed under, since that is the key to
// its bucket.
void Node::unindexTag(Node* child) const {
    const int slot = child->tagSlot_;
    child->tagSlot_ = -1;
    if (child->tag_ == -1) return;
    auto it = tagIndex_->byTag.find(child->tag_);
    if (it == tagIndex_->byTag.end()) return;
    auto& bucket = it->second;
    // The stored slot is used only if the bucket really holds the child there; otherwise the
    // bucket is searched.
    size_t at =
        slot >= 0 && static_cast<size_t>(slot) < bucket.size() && bucket[static_cast<size_t>(slot)] == child
            ? static_cast<size_t>(slot)
            : static_cast<size_t>(std::find(bucket.begin(), bucket.end(), child) - bucket.begin());
    if (at >= bucket.size()) return;
    // The last entry fills the hole: taking A out of [A, B, C] gives [C, B], and C's slot becomes
    // 0.
    bucket[at] = bucket.back();
    bucket[at]->tagSlot_ = static_cast<int>(at);
    bucket.pop_back();
    if (bucket.empty()) tagIndex_->byTag.erase(it);
}

void Node::insertChild(const RefPtr<Node>& child) {
    // The last entry is never a gap, so a child that goes last (the common case: equal or higher
    // z) is appended without touching the rest.
    if (children_.empty() || children_.back()->z_ <= child->z_) {
        child->childIndex_ = static_cast<int>(children_.size());
        children_.push_back(child);
    } else {
        compactChildren();
        // upper_bound puts the child after its equals: a new 0 among z values 0, 0, 5 goes to
        // index 2, and the entries from there on are renumbered.
        auto at = std::upper_bound(children_.begin(), children_.end(), child->z_,
                                   [](int z, const RefPtr<Node>& n) { return z < n->z_; });
        const size_t from = static_cast<size_t>(at - children_.begin());
        children_.insert(at, child);
        for (size_t i = from; i < children_.size(); ++i) children_[i]->childIndex_ = static_cast<int>(i);
    }
    if (tagIndex_) indexTag(child.get());
    ++childrenGeneration_;
}

void Node::addChild(const RefPtr<Node>& child, int z, int tag) {
    if (!child) {
        logWarning("node: addChild with no child");
        return;
    }
    if (child->parent_) {
        logWarning("node: addChild of a node that already has a parent (tag %d)", child->tag_);
        return;
    }
    if (child.get() == this) return;
    // z, tag, arrival and parent are set before insertChild, which sorts by z and indexes by tag.
    // onEnter comes last, so its hook finds the child already in place.
    child->z_ = z;
    if (tag != -1) child->tag_ = tag;
    child->arrival_ = ++g_arrival;
    child->parent_ = this;
    insertChild(child);
    if (running_) child->onEnter();
}

void Node::detachChild(Node* raw, bool cleanup) {
    RefPtr<Node> child(raw);  // keeps it alive until the end of this function
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // The hooks above may have changed the list (or removed the child already): look again.
    if (child->parent_ != this) return;
    const size_t at = static_cast<size_t>(child->childIndex_);
    // During removeAllChildren a child has index -1 but still has its parent; removing it from a
    // hook then skips the list and only clears its links.
    if (child->childIndex_ >= 0 && at < children_.size() && children_[at].get() == raw) {
        if (tagIndex_) unindexTag(raw);
        children_[at].reset();
        ++childHoles_;
        // Dropping trailing gaps keeps the last entry real, which insertChild relies on when it
        // reads children_.back().
        while (!children_.empty() && !children_.back()) {
            children_.pop_back();
            --childHoles_;
        }
        // With 32 entries, 17 gaps trigger this (34 > 32) and 16 do not.
        if (children_.size() >= kCompactFrom && childHoles_ * 2 > children_.size()) compactChildren();
        ++childrenGeneration_;
    }
    child->parent_ = nullptr;
    child->childIndex_ = child->tagSlot_ = -1;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    RefArray<Node> old;
    // The list is emptied before any hook runs, so children added by hooks land in the fresh list
    // and survive the call, while `old` keeps the removed ones alive.
    old.swap(children_);
    childHoles_ = 0;
    tagIndex_.reset();
    ++childrenGeneration_;
    for (auto& child : old) {
        if (!child) continue;
        child->childIndex_ = child->tagSlot_ = -1;
        if (child->running_) child->onExit();
        if (cleanup) child->cleanup();
        if (child->parent_ == this) child->parent_ = nullptr;
    }
}

void Node::removeFromParent(bool cleanup) {
    // The parent may hold the last reference, so this node can be gone once the call returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    const size_t at = static_cast<size_t>(child->childIndex_);
    if (child->childIndex_ < 0 || at >= children_.size() || children_[at].get() != child) return;
    compactChildren();
    // Read again, because compactChildren may have moved the child.
    const size_t i = static_cast<size_t>(child->childIndex_);
    RefPtr<Node> keep = children_[i];
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    for (size_t j = i; j < children_.size(); ++j) children_[j]->childIndex_ = static_cast<int>(j);
    if (tagIndex_) unindexTag(child);
    keep->z_ = z;
    // A new arrival number puts the child last among its equals in the tag lookup too, matching
    // its place in the list.
    keep->arrival_ = ++g_arrival;
    insertChild(keep);
}

void Node::setZOrder(int z) {
    // Going through the parent means that even setting the same z moves the node behind its
    // equals.
    if (parent_)
        parent_->reorderChild(this, z);
    else
        z_ = z;
}

void Node::setTag(int tag) {
    if (tag == tag_) return;
    Node* p = parent_;
    const size_t at = static_cast<size_t>(childIndex_);
    const bool indexed =
        p && p->tagIndex_ && childIndex_ >= 0 && at < p->children_.size() && p->children_[at].get() == this;
    if (indexed) p->unindexTag(this);
    tag_ = tag;
    if (indexed) p->indexTag(this);
}

Node* Node::getChildByTag(int tag) const {
    // Once built, the index stays even if the child count falls below the threshold, until
    // removeAllChildren drops it. A tag of -1 is found by scanning.
    if (tag != -1 && !tagIndex_ && childCount() >= kTagIndexFrom) {
        tagIndex_ = std::make_unique<TagIndex>();
        for (const auto& child : children_)
            if (child) indexTag(child.get());
    }
    if (tag != -1 && tagIndex_) {
        auto it = tagIndex_->byTag.find(tag);
        if (it == tagIndex_->byTag.end()) return nullptr;
        // The first in drawing order: children are ordered by z, then by arrival.
        Node* first = nullptr;
        // Removals shuffle a bucket, so its order says nothing about drawing order and z and
        // arrival must be compared.
        for (Node* n : it->second)
            if (!first || n->z_ < first->z_ || (n->z_ == first->z_ && n->arrival_ < first->arrival_))
                first = n;
        return first;
    }
    for (const auto& child : children_)
        if (child && child->tag_ == tag) return child.get();
    return nullptr;
}

void Node::forEachChild(const std::function<void(Node&)>& fn) const {
    compactChildren();
    // The copied references keep the children alive while fn runs, even if it removes them.
    RefArray<Node> snapshot = children_;
    for (auto& child : snapshot)
        if (child->parent_ == this) fn(*child);
}

// --- life cycle --------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are visited, so a child added by an enter hook is entered by
    // addChild at once. The running_ test below then avoids entering a child twice.
    running_ = true;
    forEachChild([](Node& child) {
        if (!child.running_) child.onEnter();
    });
}

void Node::onExit() {
    // Not running from here on, so a child added by an exit hook is not entered into a tree
    // that is leaving.
    running_ = false;
    forEachChild([](Node& child) {
        if (child.running_) child.onExit();
    });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChild([](Node& child) { child.cleanup(); });
}

// --- actions -----------------------------------------------------------------------------------

Action* Node::runAction(const RefPtr<Action>& action) {
    if (!action) return nullptr;
    if (action->target()) {
        logWarning("node: an action already running on a node was run again (tag %d); ignored", tag_);
        return nullptr;
    }
    // The stamp lets stepActions skip the action in the frame it was added.
    action->addedInFrame_ = director().actionManager().frameStamp();
    actions_.push_back(action);
    action->startWithTarget(this);
    if (actionSlot_ < 0) director().actionManager().addNode(this);
    return action.get();
}

void Node::compactActions() {
    if (!actionsDirty_) return;
    actionsDirty_ = false;
    // Testing the target drops stopped actions and also any that have since been started on
    // another node.
    std::erase_if(actions_, [this](const RefPtr<Action>& a) { return a->target() != this; });
    if (actions_.empty()) director().actionManager().dirty_ = true;
}

void Node::stopAllActions() {
    if (actions_.empty()) return;
    RefArray<Action> old = actions_;
    for (auto& a : old)
        if (a->target() == this) a->stop();
    actionsDirty_ = true;
    // While stepActions is on the stack, erasing would shift entries under its index and could
    // free the action being stepped, so its outer call compacts at the end.
    if (!steppingActions_) compactActions();
}

void Node::stopAction(Action* action) {
    if (!action || action->target() != this) return;
    action->stop();
    actionsDirty_ = true;
    if (!steppingActions_) compactActions();
}

void Node::stopActionByTag(int tag) {
    if (Action* a = getActionByTag(tag)) stopAction(a);
}

Action* Node::getActionByTag(int tag) const {
    // Stopped actions may still be waiting here for compaction, hence the target test.
    for (auto& a : actions_)
        if (a->target() == this && a->tag() == tag) return a.get();
    return nullptr;
}

int Node::numberOfRunningActions() const {
    int n = 0;
    for (auto& a : actions_)
        if (a->target() == this) ++n;
    return n;
}

void Node::stepActions(Ticks ticks, int64_t frame) {
    bool outer = !steppingActions_;
    steppingActions_ = true;
    // The count is fixed up front, so actions appended by a callback are not reached in this pass.
    // Indexing, unlike iterators, survives the list growing.
    size_t count = actions_.size();
    for (size_t i = 0; i < count && i < actions_.size(); ++i) {
        Action* a = actions_[i].get();
        if (a->target() != this || a->addedInFrame_ == frame) continue;
        // No extra reference needed: a stopped action stays in actions_ until the compaction below.
        a->step(ticks);
        // The step may already have stopped the action through a callback, so the target is
        // checked before isDone.
        if (a->target() == this && a->isDone()) a->stop();
        if (a->target() != this) actionsDirty_ = true;
        if (!running_ || paused_) break;  // removed or paused by a callback
    }
    if (outer) {
        steppingActions_ = false;
        compactActions();
    }
}

// --- timers ------------------------------------------------------------------------------------

void Node::scheduleUpdate(std::function<void(float)> fn) {
    director().scheduler().scheduleUpdate(this, "update", std::move(fn));
}

void Node::unscheduleUpdate() {
    unschedule("update");
}

void Node::schedule(const std::string& key, std::function<void(float)> fn, float interval, int repeat,
                    float delay) {
    director().scheduler().schedule(this, key, std::move(fn), interval, repeat, delay);
}

void Node::scheduleOnce(const std::string& key, std::function<void(float)> fn, float delay) {
    director().scheduler().scheduleOnce(this, key, std::move(fn), delay);
}

void Node::unschedule(const std::string& key) {
    // A node without timers has nothing to stop, so the scheduler is not asked.
    if (!timers_.empty()) director().scheduler().unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    return !timers_.empty() && director().scheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    if (!timers_.empty()) director().scheduler().unscheduleAll(this);
}

void Node::setSelfAdvancing(bool on) {
    // The slot doubles as the on/off state, so repeating the current setting does nothing.
    if (on && advancerSlot_ < 0)
        director().actionManager().addAdvancer(this);
    else if (!on && advancerSlot_ >= 0)
        director().actionManager().removeAdvancer(this);
}

}  // namespace engine
