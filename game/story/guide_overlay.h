#pragma once
// What the tutorial overlay (NewPlayer) and the feature-guide overlay (FunctionGuide) share: a
// full-screen layer above everything that takes every touch first, a mask with one hole cut out
// of it (the highlighted control), a pointer that moves towards the hole and jumps back every
// 40 frames, a looping glow on the hole and a drag hint. The owner of each overlay kind decides
// what a touch does; this class only answers where the hole is and whether a touch is in it.
//
// The overlay is owned by the layer it is added to; the kind's static "live overlay" pointer is
// cleared by the destructor when it still points at the dying overlay.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace engine {
class ClippingNode;
class ColorLayer;
class Sprite;
}  // namespace engine

class GuideOverlay : public engine::Layer {
  public:
    /// The overlay's z-order in whatever layer it is added to.
    static constexpr int kZOrder = 1000000;
    /// Touch priority: ahead of every menu, joystick and dialogue.
    static constexpr int kTouchPriority = -300;
    /// Tags of the glow and of the drag hint.
    static constexpr int kGlowTag = 1000;
    static constexpr int kDragHintTag = 100;
    /// Frames between two restarts of the pointer's motion.
    static constexpr int kPointerPeriod = 40;
    /// Touches beginning this close (ms) after the last accepted one are swallowed.
    static constexpr int64_t kDebounceMs = 200;

    ~GuideOverlay() override;

    /// Places the hole sprite (anchor 0.5, 0.5) at `point` and makes it the mask's stencil.
    void setTouchAre(engine::Vec2 point);
    /// Puts the pointer at `point` turned by `rotation`, remembers `point` as where it restarts
    /// and (dx, dy) as its step per frame.
    void setJianTouAttr(engine::Vec2 point, float rotation, float dx, float dy);

    /// True while the current set-up has a hole (a step without one has no inside).
    bool HasHole() const { return m_bHasHole; }
    /// The hole's box in design points (world space); empty without a hole.
    engine::Rect HoleRect() const;
    /// True when the touch's location lies in the hole's box.
    bool IsInside(const engine::Touch& touch) const;
    /// The hole and pointer for the dump: {"hole": {x, y, width, height} or null, "pointer": ...}.
    nlohmann::json OverlayToJson() const;

    void onEnter() override;
    void onExit() override;

  protected:
    explicit GuideOverlay(uint8_t maskAlpha);
    /// Builds the parts: pointer, hidden drag hint, mask, clipping node; starts the pointer motion.
    void InitOverlay();
    /// Step set-up, part 1: a new glow (hidden), the pointer shown, a fresh empty hole sprite.
    void BeginSetUp();
    /// Gives the hole sprite an image and scale (then place it with setTouchAre).
    void SetHoleImage(const std::string& image, float scaleX = 1, float scaleY = 1);
    /// Shows the glow at `at`.
    void ShowGlow(engine::Vec2 at);
    void HideGlow();
    void ShowPointer(bool on);
    void SetPointerScale(float scale);
    void ShowDragHint(bool on);
    void RemoveDragHint();
    /// Removes the overlay's children and the overlay from its parent (with clean-up). Inside the
    /// overlay's own touch handler the overlay empties and lets go of its tag at once but leaves
    /// its parent in the next frame: a touch it swallows while going stays swallowed.
    void RemoveOverlay();
    /// The kind's hook when the overlay goes (it forgets the live overlay).
    virtual void OnRemoved() {}
    /// Runs a touch decision with the removal rule above; a going overlay passes every touch.
    template <class F>
    bool HandleTouch(F&& decide) {
        if (m_bGoing) return false;
        m_bInTouch = true;
        const bool swallow = decide();
        m_bInTouch = false;
        return swallow;
    }
    /// The debounce: false (swallow) when the last accepted touch began kDebounceMs or less ago;
    /// else remembers now in `last` and returns true.
    static bool AcceptTouch(int64_t& last);
    /// Frees what the guide textures hold once nothing uses them.
    static void PurgeTextures();

    engine::Sprite* m_pJianTou = nullptr;     ///< the pointer (a child), or null
    engine::Sprite* m_pGlow = nullptr;        ///< the glow (a child, tag 1000), or null
    engine::Sprite* m_pDragHint = nullptr;    ///< the drag hint (a child, tag 100), or null
    engine::ClippingNode* m_pClip = nullptr;  ///< holds the mask (a child), or null
    engine::ColorLayer* m_pMask = nullptr;    ///< inside the clipping node
    engine::RefPtr<engine::Sprite> m_pHole;   ///< the hole sprite (the stencil once placed)
    bool m_bHasHole = false;
    engine::Vec2 m_StartPos;
    float m_fDx = 0, m_fDy = 0;
    int m_iPeriod = kPointerPeriod, m_iCountdown = kPointerPeriod;
    bool m_bRemoveOnEnter = false;  ///< the set-up found nothing to show: leave at once
    bool m_bInTouch = false;        ///< the overlay's touch handler runs
    bool m_bGoing = false;          ///< removed from inside its touch handler; leaves next frame

  private:
    void Step();
    uint8_t m_iMaskAlpha;
};
