#include "engine/core/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/scheduler.h"
#include "engine/platform/log.h"

namespace engine {

namespace {
uint64_t g_arrival = 0;
}

Node::Node() = default;

Node::~Node() {
    for (auto& hook : destroyHooks_) hook();
    destroyHooks_.clear();
    if (!timers_.empty()) director().scheduler().unscheduleAll(this);
    if (!actions_.empty() || actionSlot_ >= 0) {
        for (auto& a : actions_)
            if (a->target() == this) a->stop();
        actions_.clear();
        director().actionManager().removeNode(this);
    }
    if (advancerSlot_ >= 0) director().actionManager().removeAdvancer(this);
    for (auto& child : children_) child->parent_ = nullptr;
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
        for (auto& child : node.children()) list.push_back(dumpTree(*child));
    }
    return out;
}

// --- transform ---------------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    // parent = T(position [+ pivot when the anchor is ignored]) · R(clockwise) · S · T(-pivot)
    Vec2 pivot{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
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

void Node::insertChild(const RefPtr<Node>& child) {
    auto at = std::upper_bound(children_.begin(), children_.end(), child->z_,
                               [](int z, const RefPtr<Node>& n) { return z < n->z_; });
    children_.insert(at, child);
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
    child->z_ = z;
    if (tag != -1) child->tag_ = tag;
    child->arrival_ = ++g_arrival;
    child->parent_ = this;
    insertChild(child);
    if (running_) child->onEnter();
}

void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child = children_[index];  // keeps it alive until the end of this function
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit may have changed the list; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
        ++childrenGeneration_;
    }
    child->parent_ = nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return detachChild(i, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    RefArray<Node> old;
    old.swap(children_);
    ++childrenGeneration_;
    for (auto& child : old) {
        if (child->running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() != child) continue;
        RefPtr<Node> keep = children_[i];
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
        keep->z_ = z;
        keep->arrival_ = ++g_arrival;
        insertChild(keep);
        return;
    }
}

void Node::setZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        z_ = z;
}

Node* Node::getChildByTag(int tag) const {
    for (auto& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

void Node::forEachChild(const std::function<void(Node&)>& fn) const {
    RefArray<Node> snapshot = children_;
    for (auto& child : snapshot)
        if (child->parent_ == this) fn(*child);
}

// --- life cycle --------------------------------------------------------------------------------

void Node::onEnter() {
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
    action->addedInFrame_ = director().actionManager().frameStamp();
    actions_.push_back(action);
    action->startWithTarget(this);
    if (actionSlot_ < 0) director().actionManager().addNode(this);
    return action.get();
}

void Node::compactActions() {
    if (!actionsDirty_) return;
    actionsDirty_ = false;
    std::erase_if(actions_, [this](const RefPtr<Action>& a) { return a->target() != this; });
    if (actions_.empty()) director().actionManager().dirty_ = true;
}

void Node::stopAllActions() {
    if (actions_.empty()) return;
    RefArray<Action> old = actions_;
    for (auto& a : old)
        if (a->target() == this) a->stop();
    actionsDirty_ = true;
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
    size_t count = actions_.size();
    for (size_t i = 0; i < count && i < actions_.size(); ++i) {
        Action* a = actions_[i].get();
        if (a->target() != this || a->addedInFrame_ == frame) continue;
        // No extra reference needed: a stopped action stays in actions_ until the compaction below.
        a->step(ticks);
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
    if (!timers_.empty()) director().scheduler().unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    for (Timer* t : timers_)
        if (t->alive && t->key == key) return true;
    return false;
}

void Node::unscheduleAllCallbacks() {
    if (!timers_.empty()) director().scheduler().unscheduleAll(this);
}

void Node::setSelfAdvancing(bool on) {
    if (on && advancerSlot_ < 0)
        director().actionManager().addAdvancer(this);
    else if (!on && advancerSlot_ >= 0)
        director().actionManager().removeAdvancer(this);
}

}  // namespace engine
