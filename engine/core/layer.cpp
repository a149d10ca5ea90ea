/*
 * Keeps a layer's wish for touches and the back key apart from its actual registration with the
 * director's routers. The setters store the wish and, on a running layer, apply it at once;
 * otherwise onEnter reads the stored values and registers. onExit takes the registrations back but
 * leaves the wishes, so a layer that enters again gets the same input as before. ColorLayer adds
 * only a colour, an opacity and a size.
 */
#include "engine/core/layer.h"

#include <nlohmann/json.hpp>

#include "engine/core/director.h"

namespace engine {

Layer::Layer() {
    setContentSize(director().winSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoresAnchorForPosition(true);
}

Layer::~Layer() {
    // A layer normally unregisters on exit; this covers a director reset mid-run.
    if (touchRegistered_ || backRegistered_) {
        // unregisterTouch returns early on a false flag, so setting it makes the touch removals
        // run even when only the back key was still registered.
        touchRegistered_ = true;
        unregisterTouch();
        director().backKeyRouter().remove(this);
    }
}

void Layer::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["touchEnabled"] = touchEnabled_;
    if (touchEnabled_) {
        out["touchMode"] = touchMode_ == TouchMode::Targeted ? "targeted" : "standard";
        out["touchPriority"] = touchPriority_;
    }
    if (backKeyEnabled_) out["backKeyEnabled"] = true;
}

// `entering` stands in for isRunning() in onEnter, which calls this before Node::onEnter has set
// the running flag. The touchRegistered_ check keeps a second setTouchEnabled(true) from adding
// the layer twice.
void Layer::registerTouch(bool entering) {
    if (touchRegistered_ || !touchEnabled_ || !(entering || isRunning())) return;
    auto& router = director().touchRouter();
    if (touchMode_ == TouchMode::Targeted)
        router.addTargeted(this, touchPriority_, swallows_);
    else
        router.addStandard(this, touchPriority_);
    touchRegistered_ = true;
}

void Layer::unregisterTouch() {
    if (!touchRegistered_) return;
    auto& router = director().touchRouter();
    // Both delegate roles are removed whatever the mode, because setTouchMode has already changed
    // touchMode_ when it calls this.
    router.remove(static_cast<TargetedTouchDelegate*>(this));
    router.remove(static_cast<StandardTouchDelegate*>(this));
    touchRegistered_ = false;
}

void Layer::setTouchEnabled(bool on) {
    touchEnabled_ = on;
    if (on)
        registerTouch();
    else
        unregisterTouch();
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == touchMode_) return;
    touchMode_ = mode;
    if (touchRegistered_) {
        unregisterTouch();
        registerTouch();
    }
}

void Layer::setTouchPriority(int priority) {
    touchPriority_ = priority;
    if (!touchRegistered_) return;
    auto& router = director().touchRouter();
    if (touchMode_ == TouchMode::Targeted)
        router.setPriority(static_cast<TargetedTouchDelegate*>(this), priority);
    else
        router.setPriority(static_cast<StandardTouchDelegate*>(this), priority);
}

void Layer::setSwallowsTouches(bool on) {
    swallows_ = on;
    if (touchRegistered_) director().touchRouter().setSwallows(this, on);
}

void Layer::setBackKeyEnabled(bool on) {
    backKeyEnabled_ = on;
    if (on && isRunning() && !backRegistered_) {
        director().backKeyRouter().add(this);
        backRegistered_ = true;
    } else if (!on && backRegistered_) {
        director().backKeyRouter().remove(this);
        backRegistered_ = false;
    }
}

void Layer::onEnter() {
    // Register before the children enter, so menus inside the layer count as newer than it.
    registerTouch(true);
    if (backKeyEnabled_ && !backRegistered_) {
        director().backKeyRouter().add(this);
        backRegistered_ = true;
    }
    Node::onEnter();
}

void Layer::onExit() {
    // Input is dropped before Node::onExit runs, so the layer has left the routers by the time its
    // children exit.
    unregisterTouch();
    if (backRegistered_) {
        director().backKeyRouter().remove(this);
        backRegistered_ = false;
    }
    Node::onExit();
}

ColorLayer::ColorLayer(Color4B color, float width, float height) {
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize({width, height});
}

RefPtr<ColorLayer> ColorLayer::create(uint8_t r, uint8_t g, uint8_t b, uint8_t a, float width, float height) {
    return makeRef<ColorLayer>(Color4B{r, g, b, a}, width, height);
}

void ColorLayer::describe(nlohmann::json& out) const {
    Layer::describe(out);
    // Three channels only: the constructor stored alpha as the opacity, which Node::describe
    // writes.
    out["color"] = {color().r, color().g, color().b};
}

}  // namespace engine
