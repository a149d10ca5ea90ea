/*
 * Keeps the stencil's life in step with the clipping node: the stencil is no child, so enter, exit
 * and cleanup are passed on by hand, with isRunning checked so that it neither enters nor exits
 * twice.
 */
#include "engine/nodes/clipping_node.h"

#include <nlohmann/json.hpp>

namespace engine {

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode() {
    // Another holder may keep the stencil alive, so it must not stay running once this node is
    // gone.
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
}

RefPtr<ClippingNode> ClippingNode::create(RefPtr<Node> stencil) {
    auto node = makeRef<ClippingNode>();
    node->setStencil(std::move(stencil));
    return node;
}

void ClippingNode::setStencil(RefPtr<Node> stencil) {
    // Setting the same stencil again must not exit it and clean it up.
    if (stencil == stencil_) return;
    if (stencil_) {
        if (stencil_->isRunning()) stencil_->onExit();
        stencil_->cleanup();
    }
    stencil_ = std::move(stencil);
    if (stencil_ && isRunning() && !stencil_->isRunning()) stencil_->onEnter();
}

AffineTransform ClippingNode::stencilToWorldTransform() const {
    if (!stencil_) return nodeToWorldTransform();
    // The stencil's own transform applies first, then this node's path to the world.
    return nodeToWorldTransform().after(stencil_->nodeToParentTransform());
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["inverted"] = inverted_;
    out["alphaThreshold"] = alphaThreshold_;
    if (stencil_) out["stencil"] = dumpTree(*stencil_);
}

}  // namespace engine
