#pragma once
// Layers: full-screen containers that can take touches and the back key. Their touch and back-key
// registrations are active only while the layer is running (from onEnter to onExit), whatever is
// switched on before or after.

#include "engine/core/node.h"
#include "engine/core/touch.h"

namespace engine {

/// How a layer takes touches.
enum class TouchMode {
    Targeted,  ///< single-touch: onTouchBegan claims, priority and swallow apply
    Standard,  ///< multi-touch: onTouches* with every touch nobody swallowed
};

/// A container the size of the screen that can receive touches and the back key. Like a scene,
/// its position is its bottom-left corner and it scales about its anchor (0.5, 0.5 by default).
class Layer : public Node,
              public TargetedTouchDelegate,
              public StandardTouchDelegate,
              public BackKeyDelegate {
  public:
    /// A layer the size of the screen, touch and back key off.
    Layer();
    /// Unregisters whatever is still registered.
    ~Layer() override;
    /// A new empty layer.
    static RefPtr<Layer> create() { return makeRef<Layer>(); }
    const char* kind() const override { return "Layer"; }
    void describe(nlohmann::json& out) const override;

    /// Switches touch on or off (registration happens while running).
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    /// Targeted or standard delivery (default Standard, as most screens take "any touch").
    void setTouchMode(TouchMode mode);
    TouchMode touchMode() const { return touchMode_; }
    /// The touch priority (lower is asked first); changeable while running. Default 0.
    void setTouchPriority(int priority);
    int touchPriority() const { return touchPriority_; }
    /// Whether a targeted claim swallows the touch. Default true.
    void setSwallowsTouches(bool on);
    bool swallowsTouches() const { return swallows_; }
    /// Switches back-key delivery on or off.
    void setBackKeyEnabled(bool on);
    bool isBackKeyEnabled() const { return backKeyEnabled_; }

    void onEnter() override;
    void onExit() override;

    /// Targeted mode: return true to claim. The default claims nothing.
    bool onTouchBegan(const Touch& touch) override { return false; }
    /// The back key. The default ignores it.
    void onBackKey() override {}

  private:
    void registerTouch(bool entering = false);
    void unregisterTouch();

    bool touchEnabled_ = false;
    TouchMode touchMode_ = TouchMode::Standard;
    int touchPriority_ = 0;
    bool swallows_ = true;
    bool backKeyEnabled_ = false;
    bool touchRegistered_ = false;
    bool backRegistered_ = false;
};

/// A layer filled with one colour (r, g, b, a) of a given size, anchored at (0, 0) by the game.
class ColorLayer : public Layer {
  public:
    ColorLayer(Color4B color, float width, float height);
    /// A colour layer; the alpha is its opacity.
    static RefPtr<ColorLayer> create(uint8_t r, uint8_t g, uint8_t b, uint8_t a, float width, float height);
    const char* kind() const override { return "ColorLayer"; }
    void describe(nlohmann::json& out) const override;
};

}  // namespace engine
