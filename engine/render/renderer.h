#pragma once
// The drawing interface the director calls at the end of every frame (step 5). Headless runs
// attach none; the desktop host and the screenshot writer implement it.

namespace engine {

class Node;

/// How two scenes are shown while a transition runs.
struct TransitionView {
    Node* outgoing = nullptr;  ///< the scene being left
    Node* incoming = nullptr;  ///< the scene being entered
    int kind = 4;        ///< 0 wipe horizontal, 1 wipe vertical, 3 wipe from the centre, 4 fade through black
    float progress = 0;  ///< 0 at the start, 1 at the end
};

/// Draws the running scene. Owned by the host; the director keeps a non-owning pointer.
class Renderer {
  public:
    virtual ~Renderer() = default;
    /// Draws one frame of a scene tree (hidden subtrees skipped).
    virtual void draw(Node& scene) = 0;
    /// Draws a frame of a transition. The default shows the outgoing scene for the first half
    /// and the incoming for the second.
    virtual void drawTransition(const TransitionView& view) {
        Node* shown = view.progress < 0.5f ? view.outgoing : view.incoming;
        if (shown) draw(*shown);
    }
};

}  // namespace engine
