#pragma once
// The root of a screen. A scene covers the design resolution, scales and turns about its centre,
// and is run and replaced by the Director.

#include "engine/core/node.h"

namespace engine {

/// A screen's root node: content size = the design size, anchor (0.5, 0.5), positioned by its
/// bottom-left corner at (0, 0).
class Scene : public Node {
  public:
    /// An empty scene covering the design size.
    Scene();
    /// A new empty scene.
    static RefPtr<Scene> create() { return makeRef<Scene>(); }
    const char* kind() const override { return "Scene"; }
};

}  // namespace engine
