/*
 * Steps actions on their nodes and keeps the lists of nodes that need stepping. A node remembers
 * its index in each ActionManager list, with -1 for not listed; the lists hold raw pointers, so a
 * node must unregister before it dies. A frame's update() steps actions first, then the
 * self-advancing nodes, and compacts the lists only when no loop is using their indexes.
 */
#include "engine/core/action.h"

#include <algorithm>

#include "engine/core/node.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    elapsed_ = 0;
}

void IntervalAction::step(Ticks dt) {
    // A negative dt counts as zero and elapsed_ stops at duration_: with 5 of 6 ticks used, a dt
    // of 3 gives 6 and update(1).
    elapsed_ = std::min(duration_, elapsed_ + std::max<Ticks>(dt, 0));
    if (elapsed_ >= duration_)
        update(1.0f);
    else
        update(static_cast<float>(static_cast<double>(elapsed_) / static_cast<double>(duration_)));
}

void InstantAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void InstantAction::step(Ticks) {
    if (done_) return;
    // Set before execute(), so a step() made from within the callback does nothing.
    done_ = true;
    execute();
}

// --- ActionManager -----------------------------------------------------------------------------

void ActionManager::addNode(Node* node) {
    node->actionSlot_ = static_cast<int>(nodes_.size());
    nodes_.push_back(node);
}

void ActionManager::removeNode(Node* node) {
    if (node->actionSlot_ < 0) return;
    // Emptied, not erased, so the indexes held by other nodes and by a running update() stay
    // valid.
    nodes_[static_cast<size_t>(node->actionSlot_)] = nullptr;
    node->actionSlot_ = -1;
    dirty_ = true;
}

void ActionManager::addAdvancer(Node* node) {
    node->advancerSlot_ = static_cast<int>(advancers_.size());
    advancers_.push_back(node);
}

void ActionManager::removeAdvancer(Node* node) {
    if (node->advancerSlot_ < 0) return;
    advancers_[static_cast<size_t>(node->advancerSlot_)] = nullptr;
    node->advancerSlot_ = -1;
    dirty_ = true;
}

void ActionManager::compact() {
    if (updating_ || !dirty_) return;
    // Nodes whose actions have all ended leave the list; they come back with their next action.
    size_t out = 0;
    for (Node* node : nodes_) {
        if (!node) continue;
        if (node->actions_.empty()) {
            node->actionSlot_ = -1;
            continue;
        }
        node->actionSlot_ = static_cast<int>(out);
        // The write index never passes the read position, so no entry is overwritten before it is
        // read.
        nodes_[out++] = node;
    }
    nodes_.resize(out);
    if (dirty_) {
        out = 0;
        for (Node* node : advancers_) {
            if (!node) continue;
            node->advancerSlot_ = static_cast<int>(out);
            advancers_[out++] = node;
        }
        advancers_.resize(out);
    }
    dirty_ = false;
}

void ActionManager::update(Ticks ticks) {
    updating_ = true;
    // The count is taken up front, so nodes appended by callbacks wait for the next update;
    // indexing also survives a reallocation of the vector.
    for (size_t i = 0, n = nodes_.size(); i < n; ++i) {
        Node* node = nodes_[i];
        if (!node || !node->isTicking()) continue;
        RefPtr<Node> keep(node);  // a callback may remove the node from its parent
        node->stepActions(ticks, frameStamp_);
    }
    const float seconds = ticksToSeconds(ticks);
    for (size_t i = 0, n = advancers_.size(); i < n; ++i) {
        Node* node = advancers_[i];
        if (!node || !node->isTicking()) continue;
        RefPtr<Node> keep(node);
        node->advance(seconds, ticks);
    }
    updating_ = false;
    compact();
}

void ActionManager::clear() {
    for (Node* node : nodes_) {
        if (!node) continue;
        for (auto& a : node->actions_)
            if (a->target() == node) a->stop();
        node->actions_.clear();
        node->actionSlot_ = -1;
    }
    for (Node* node : advancers_)
        if (node) node->advancerSlot_ = -1;
    nodes_.clear();
    advancers_.clear();
    dirty_ = false;
}

size_t ActionManager::nodesWithActions() const {
    size_t n = 0;
    for (Node* node : nodes_) n += (node && node->numberOfRunningActions() > 0) ? 1 : 0;
    return n;
}

}  // namespace engine
