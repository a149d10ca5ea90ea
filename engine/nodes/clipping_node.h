#pragma once
// A clipping node draws its children only where its stencil has ink (alpha above the threshold),
// or, inverted, only where it has none. The stencil is a node of its own, not a child: it follows
// the clipping node's transform, enters and leaves the running scene with it (so its actions run)
// and is replaceable. Headless this is state; the window draws it with a stencil buffer.

#include "engine/core/node.h"

namespace engine {

/// A node whose children are masked by a stencil node.
class ClippingNode : public Node {
  public:
    ClippingNode();
    ~ClippingNode() override;
    /// A clipping node over a stencil (may be null: nothing is masked out).
    static RefPtr<ClippingNode> create(RefPtr<Node> stencil = nullptr);
    const char* kind() const override { return "ClippingNode"; }
    void describe(nlohmann::json& out) const override;

    /// Replaces the stencil (the old one leaves the running scene, is cleaned up and released).
    void setStencil(RefPtr<Node> stencil);
    Node* stencil() const { return stencil_.get(); }
    /// Inverted: children show where the stencil has no ink.
    void setInverted(bool on) { inverted_ = on; }
    bool isInverted() const { return inverted_; }
    /// Stencil pixels with alpha above this (0..1) count as ink; 1 means the stencil's rectangle.
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float alphaThreshold() const { return alphaThreshold_; }
    /// The stencil's transform to world space (through this node).
    AffineTransform stencilToWorldTransform() const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;

  private:
    RefPtr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

}  // namespace engine
