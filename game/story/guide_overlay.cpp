/*
 * Runs a guiding layer whose touch box and visible hole come from the same sprite. InitOverlay
 * builds the long-lived parts once; then each step calls BeginSetUp, optionally SetHoleImage and
 * setTouchAre, and sets the pointer and glow. Step moves the pointer every frame, while a derived
 * class asks IsInside and AcceptTouch what to do with a touch. The raw part pointers refer to
 * nodes owned by the child tree, so code that removes a node must also null its pointer.
 * RemoveOverlay ends it all, at once or one frame later when called from inside a touch.
 */
#include "game/story/guide_overlay.h"

#include <cstdio>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/actions.h"
#include "engine/nodes/clipping_node.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/clock.h"

namespace {
constexpr const char* kEffectsSheet = "guide/effects.plist";
constexpr const char* kPointerImage = "guide/img_zyss.png";
constexpr const char* kDragHintImage = "guide/m_move.png";
constexpr engine::Vec2 kDragHintAt{90, 80};
constexpr int kPointerZ = 100;
constexpr int kGlowZ = 5;
constexpr int kGlowFrames = 5;
constexpr float kGlowDelay = 0.1f;

nlohmann::json RectJson(const engine::Rect& r) {
    return {{"x", r.origin.x}, {"y", r.origin.y}, {"width", r.size.width}, {"height", r.size.height}};
}
}  // namespace

// Loads the sheet that BeginSetUp later searches by frame name, so it must be in the cache before
// any set-up. The parts are not built here; a derived constructor calls InitOverlay, as
// NewPlayer's does.
GuideOverlay::GuideOverlay(uint8_t maskAlpha) : m_iMaskAlpha(maskAlpha) {
    // The frames of the glow; dropped again when the overlay goes.
    engine::spriteFrames().addSpriteFramesWithFile(kEffectsSheet);
}

GuideOverlay::~GuideOverlay() {
    engine::spriteFrames().removeSpriteFramesFromFile(kEffectsSheet);
}

void GuideOverlay::InitOverlay() {
    setTouchMode(engine::TouchMode::Targeted);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    // If the image can't be loaded the pointer stays null, and the methods that use it check for
    // that.
    if (engine::RefPtr<engine::Sprite> pointer = engine::Sprite::create(kPointerImage)) {
        addChild(pointer, kPointerZ, -1);
        m_pJianTou = pointer.get();
    }
    if (engine::RefPtr<engine::Sprite> hint = engine::Sprite::create(kDragHintImage)) {
        hint->setPosition(kDragHintAt);
        hint->setAnchorPoint({0.5f, 0.5f});
        hint->setVisible(false);
        addChild(hint, 0, kDragHintTag);
        m_pDragHint = hint.get();
    }
    engine::RefPtr<engine::ColorLayer> mask = engine::ColorLayer::create(0, 0, 0, m_iMaskAlpha, 800, 480);
    mask->setAnchorPoint({0, 0});
    mask->setPosition(0, 0);
    m_pMask = mask.get();
    // Until a step places its hole, the pointer is the stencil (a copy: a node has one parent).
    engine::RefPtr<engine::Sprite> stencil = engine::Sprite::create(kPointerImage);
    engine::RefPtr<engine::ClippingNode> clip = engine::ClippingNode::create(stencil);
    // Inverted, so the mask is drawn around the stencil's shape and left out inside it.
    clip->setInverted(true);
    clip->setAlphaThreshold(0);
    clip->setAnchorPoint({0, 0});
    clip->addChild(mask, 0, -1);
    addChild(clip, 0, -1);
    m_pClip = clip.get();
    scheduleUpdate([this](float) { Step(); });
}

void GuideOverlay::Step() {
    if (!m_pJianTou) return;
    // Moves first, then counts. With period 40, start x 70 and dx 1, the pointer shows 71 to 109
    // over 39 frames; the 40th call sets it back to 70.
    m_pJianTou->setPosition(m_pJianTou->position() + engine::Vec2{m_fDx, m_fDy});
    if (--m_iCountdown <= 0) {
        m_iCountdown = m_iPeriod;
        m_pJianTou->setPosition(m_StartPos);
    }
}

void GuideOverlay::onEnter() {
    engine::Layer::onEnter();
}

void GuideOverlay::onExit() {
    engine::Layer::onExit();
}

void GuideOverlay::BeginSetUp() {
    // A repeated set-up on the same overlay would otherwise stack a second glow under the same
    // tag.
    removeChildByTag(kGlowTag, true);
    m_pGlow = nullptr;
    engine::RefArray<engine::Ref> frames;
    for (int k = 1; k <= kGlowFrames; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "effects_%d.png", k);
        // A frame missing from the cache is skipped, so the animation gets shorter; with none left
        // the glow is a plain empty sprite.
        if (engine::RefPtr<engine::SpriteFrame> f = engine::spriteFrames().spriteFrameByName(name))
            frames.push_back(f);
    }
    engine::RefPtr<engine::Sprite> glow = engine::Sprite::create();
    glow->setVisible(false);
    if (!frames.empty())
        glow->runAction(engine::repeatForever(
            engine::animate(engine::makeRef<engine::Animation>(std::move(frames), kGlowDelay))));
    addChild(glow, kGlowZ, kGlowTag);
    m_pGlow = glow.get();
    ShowPointer(true);
    // A new sprite rather than the old one reset: the clipping node is not given it until
    // setTouchAre, and clearing m_bHasHole makes IsInside false until then.
    m_pHole = engine::Sprite::create();
    m_pHole->setAnchorPoint({0.5f, 0.5f});
    m_bHasHole = false;
}

// An image alone does not make a hole; m_bHasHole is set by setTouchAre, which has to follow.
void GuideOverlay::SetHoleImage(const std::string& image, float scaleX, float scaleY) {
    if (!m_pHole) m_pHole = engine::Sprite::create();
    m_pHole->setImage(image);
    m_pHole->setAnchorPoint({0.5f, 0.5f});
    m_pHole->setScale(scaleX, scaleY);
}

void GuideOverlay::setTouchAre(engine::Vec2 point) {
    if (!m_pHole) {
        m_pHole = engine::Sprite::create();
        m_pHole->setAnchorPoint({0.5f, 0.5f});
    }
    m_pHole->setPosition(point);
    if (m_pClip) m_pClip->setStencil(m_pHole);
    m_bHasHole = true;
}

void GuideOverlay::setJianTouAttr(engine::Vec2 point, float rotation, float dx, float dy) {
    m_StartPos = point;
    m_fDx = dx;
    m_fDy = dy;
    // Restarting the count gives the new motion a full period before its first jump back.
    m_iCountdown = m_iPeriod;
    if (!m_pJianTou) return;
    m_pJianTou->setPosition(point);
    m_pJianTou->setRotation(rotation);
}

void GuideOverlay::ShowGlow(engine::Vec2 at) {
    if (!m_pGlow) return;
    m_pGlow->setPosition(at);
    m_pGlow->setVisible(true);
}

void GuideOverlay::HideGlow() {
    if (m_pGlow) m_pGlow->setVisible(false);
}

void GuideOverlay::ShowPointer(bool on) {
    if (m_pJianTou) m_pJianTou->setVisible(on);
}

void GuideOverlay::SetPointerScale(float scale) {
    if (m_pJianTou) m_pJianTou->setScale(scale);
}

void GuideOverlay::ShowDragHint(bool on) {
    if (m_pDragHint) m_pDragHint->setVisible(on);
}

void GuideOverlay::RemoveDragHint() {
    if (!m_pDragHint) return;
    m_pDragHint->removeFromParent(true);
    m_pDragHint = nullptr;
}

void GuideOverlay::RemoveOverlay() {
    // The router (or the caller) holds a reference while this runs; the overlay dies after.
    removeAllChildren(true);
    // removeAllChildren has let go of these nodes, so the pointers are cleared before OnRemoved or
    // any later call can use them.
    m_pJianTou = m_pGlow = m_pDragHint = nullptr;
    m_pClip = nullptr;
    m_pMask = nullptr;
    m_bHasHole = false;
    OnRemoved();
    // HandleTouch is still on the stack here, so leaving the parent waits for the scheduler. Until
    // then m_bGoing makes HandleTouch pass touches on, and tag -1 keeps lookups by the old tag
    // from finding this overlay.
    if (m_bInTouch) {
        m_bGoing = true;
        setTag(-1);
        setVisible(false);
        scheduleOnce(
            "leave", [this](float) { removeFromParent(true); }, 0);
        return;
    }
    removeFromParent(true);
}

engine::Rect GuideOverlay::HoleRect() const {
    if (!m_bHasHole || !m_pHole) return {};
    const engine::Rect box = m_pHole->boundingBox();
    if (!m_pClip) return box;
    // The hole is positioned in the clipping node's space but touches are compared in world space.
    // Converting two opposite corners and taking minimum and absolute difference keeps the size
    // positive even if an axis is flipped.
    const engine::Vec2 a = m_pClip->convertToWorldSpace(box.origin);
    const engine::Vec2 b = m_pClip->convertToWorldSpace({box.maxX(), box.maxY()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool GuideOverlay::IsInside(const engine::Touch& touch) const {
    return m_bHasHole && HoleRect().contains(touch.location);
}

bool GuideOverlay::AcceptTouch(int64_t& last) {
    const int64_t now = engine::clock().nowMs();
    // A negative `last` means no touch yet. A rejected touch does not move `last`: after one
    // accepted at 1000 ms, touches at 1150 and 1200 are refused and one at 1201 is accepted.
    if (last >= 0 && now - last <= kDebounceMs) return false;
    last = now;
    return true;
}

void GuideOverlay::PurgeTextures() {
    engine::textures().removeUnusedTextures();
}

nlohmann::json GuideOverlay::OverlayToJson() const {
    nlohmann::json j;
    // A default-constructed json value is null, which is how a missing hole or glow appears in the
    // dump.
    j["hole"] = m_bHasHole ? RectJson(HoleRect()) : nlohmann::json();
    if (m_bHasHole && m_pHole) j["holeImage"] = m_pHole->imageName();
    if (m_pJianTou && m_pJianTou->isVisible())
        j["pointer"] = {{"x", m_pJianTou->positionX()},
                        {"y", m_pJianTou->positionY()},
                        {"rotation", m_pJianTou->rotation()}};
    else
        j["pointer"] = nullptr;
    j["glow"] = m_pGlow && m_pGlow->isVisible()
                    ? nlohmann::json{{"x", m_pGlow->positionX()}, {"y", m_pGlow->positionY()}}
                    : nlohmann::json();
    j["dragHint"] = m_pDragHint && m_pDragHint->isVisible();
    return j;
}
