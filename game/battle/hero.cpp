// The hero, the joystick and the controller's movement stages and touch buttons.
#include "game/battle/hero.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/armature/armature.h"
#include "engine/armature/armature_data_manager.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/hud.h"
#include "game/battle/map_layers.h"
#include "game/menus/achievements.h"
#include "game/menus/store_and_gifts.h"
#include "game/ui/common.h"

namespace {
CFlashControl s_flashControl;

constexpr float kPi = 3.14159265358979f;
constexpr float kHeroHeight = 88;  // the hero is tested as a line: half width 0, this high
constexpr float kGravity = 0.8f;
constexpr float kMaxFall = -24;
constexpr float kJumpSpeed = 14;
constexpr int kPressedFrames = 20;
constexpr float kEdge = 20;          // the hero keeps this far from each screen edge
constexpr int kIntroDropShake = 10;  // frames of shake when the hero lands from the start drop

// The on-screen buttons (design points): centre and half size; the fire button is a circle.
struct ButtonArea {
    engine::Vec2 centre;
    float halfWidth, halfHeight;
};
constexpr float kFireRadius = 50;
constexpr engine::Vec2 kFireCentre{740, 55};
constexpr ButtonArea kJumpButton{{757, 155}, 34, 33};
constexpr ButtonArea kGrenadeButton{{660, 120}, 34, 33};
constexpr ButtonArea kSkillButton{{35, 310}, 40, 40};
constexpr ButtonArea kHealButton{{550, 35}, 34, 33};
constexpr ButtonArea kSpecialButton{{640, 35}, 34, 33};
constexpr ButtonArea kNohurtButton{{30, 220}, 35, 25};
constexpr ButtonArea kWeaponDisplay{{400, 32}, 39, 32};

// The table buttons: normal image and pressed image by table index.
constexpr const char* kButtonImages[9][2] = {
    {"tu4/zuo.png", "tu4/zuo.png"},
    {"tu4/you.png", "tu4/you.png"},
    {"tu4/gongji.png", "tu4/gongji2.png"},
    {"tu4/tao.png", "tu4/tao2.png"},
    {"tu4/huanqiang.png", "tu4/huanqiang2.png"},
    {"tu4/skillbtn1.png", "tu4/skillbtn2.png"},
    {"tu4/shoulei.png", "tu4/shoulei2.png"},
    {"tu4/button_zt0.png", "tu4/button_zt0_down.png"},
    {"tu4/img_zddz0.png", "tu4/img_zddz0.png"},
};
// The table buttons drawn on the battle: fire, jump, grenade, skill item.
constexpr int kTableButtons[4] = {2, 3, 6, 8};
constexpr int kNormalTag = 20;   // + table index
constexpr int kPressedTag = 40;  // + table index
constexpr int kButtonZ = 10;
constexpr int kNohurtDialTag = 100001;
constexpr int kRemovedByNohurtTag = 99999;

engine::Vec2 ButtonCentre(int tableIndex) {
    switch (tableIndex) {
        case 2:
            return kFireCentre;
        case 3:
            return kJumpButton.centre;
        case 6:
            return kGrenadeButton.centre;
        default:
            return kSkillButton.centre;
    }
}

bool Inside(const ButtonArea& b, engine::Vec2 p) {
    return std::fabs(p.x - b.centre.x) <= b.halfWidth && std::fabs(p.y - b.centre.y) <= b.halfHeight;
}

// The firing action of a gun: 43 for guns 4, 5, 7, 10; 6 for 9, 11, 12; 44 for the others.
int GunFireAction(int weapon) {
    switch (weapon) {
        case 4:
        case 5:
        case 7:
        case 10:
            return 43;
        case 9:
        case 11:
        case 12:
            return 6;
        default:
            return 44;
    }
}
constexpr int kFlameGun = 12;

// A frame animation on the tile map at the hero that removes itself when done.
engine::Sprite* PlayEffect(engine::Node* world, const std::string& prefix, int frames, engine::Vec2 at,
                           engine::Vec2 anchor, float scaleX, int z, bool loop,
                           const common::AnimationCallback& done) {
    if (!world) return nullptr;
    engine::RefPtr<engine::Sprite> sprite = engine::Sprite::create();
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    sprite->setScaleX(scaleX);
    world->addChild(sprite, z, -1);
    common::RunNewAnimation(sprite.get(), prefix, frames, {}, loop, false, 0.1f, done);
    return sprite.get();
}
}  // namespace

CFlashControl* g_pHero = &s_flashControl;

// ---------------------------------------------------------------------------------------------------
// CFlashControl
// ---------------------------------------------------------------------------------------------------

CHero* CFlashControl::CreateHero(CGameControler* controler, engine::Node* world) {
    // The body's data with its sheet, the body's own frames, the gun skins, the muzzle fire.
    engine::armatureData().addFile("zhujiao0.png", "zhujiao0.plist", "zhujiao.ExportJson");
    engine::spriteFrames().addSpriteFramesWithFile("zhujiao_1.plist");
    engine::spriteFrames().addSpriteFramesWithFile("gun.plist");
    engine::armatureData().addFile("qianghuo0.png", "qianghuo0.plist", "qianghuo.ExportJson");

    engine::RefPtr<CHero> hero = engine::makeRef<CHero>(controler);
    hero->setContentSize({60, 110});
    hero->setAnchorPoint({0.5f, 0});
    if (world) world->addChild(hero, 4, -1);
    hero->CreateHero(world);
    m_pHero = hero.get();
    hero->InitMonster();
    return m_pHero;
}

void CFlashControl::DeleteHero(CHero* hero) {
    if (m_pHero == hero) m_pHero = nullptr;
}

void CFlashControl::Fire(int index, float scaleX) {
    if (index < 0 || !m_pHero) return;
    engine::Armature* fire = m_pHero->GetFire();
    if (!fire) return;
    m_fLastFireScale = scaleX;
    fire->setScaleX(scaleX);
    fire->animation().playByIndex(index, 0, -1, engine::kLoopOnce);
}

void CFlashControl::Combat(int type) {
    if (!m_pHero) return;
    if (engine::Armature* body = m_pHero->GetArmature())
        body->animation().playByIndex(type - 1, type == 26 || type == 36 ? 30 : 40);
    m_pHero->SetAction(type);
}

// ---------------------------------------------------------------------------------------------------
// CHero
// ---------------------------------------------------------------------------------------------------

CHero::~CHero() {
    if (g_pHero) g_pHero->DeleteHero(this);
}

void CHero::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["action"] = m_iAction;
    out["aim"] = m_fAim;
    out["weapon"] = m_iWeapon;
}

void CHero::CreateHero(engine::Node* world) {
    if (!world) return;
    if (engine::RefPtr<engine::Armature> body = engine::Armature::create("zhujiao")) {
        world->addChild(body, 4, -1);
        m_pBody = body.get();
        RunAction(kActStand);
        // The arm's 15 gun skins.
        if (engine::Bone* arm = body->bone("shou1")) {
            for (int i = 0; i < 15; ++i) {
                char frame[32];
                std::snprintf(frame, sizeof frame, "gun_%d.png", i);
                arm->addFrameDisplay(i, frame, {0.2f, 0.8f});
            }
        }
    }
    if (engine::RefPtr<engine::Armature> fire = engine::Armature::create("qianghuo")) {
        world->addChild(fire, 4, -1);
        m_pFire = fire.get();
    }
    m_iAction = 0;
}

void CHero::RemoveHero() {
    for (engine::Armature* a : {m_pBody, m_pFire}) {
        if (!a) continue;
        a->animation().stop();
        a->stopAllActions();
        a->removeFromParent(true);
    }
    m_pBody = m_pFire = nullptr;
}

void CHero::RunAction(int id, int blend) {
    if (id == 0 || id == m_iAction) return;
    if (m_pBody) m_pBody->animation().playByIndex(id - 1, blend == 0 ? 40 : blend, -1, engine::kLoopForever);
    m_iAction = id;
}

void CHero::HeroAim(float angle, float facing) {
    m_fAim = angle;
    // Bones are found by name once per skeleton (an armature made from the same data has the same
    // bone indices), then reached by index every frame.
    if (m_pBody) {
        if (m_aimBodyData != m_pBody->sharedData()) {
            m_aimBodyData = m_pBody->sharedData();
            m_aimBodyBones = {m_pBody->boneIndex("shou1"), m_pBody->boneIndex("tou")};
        }
        for (int i : m_aimBodyBones)
            if (engine::Bone* b = m_pBody->boneAt(i)) b->setRotation(angle);
    }
    if (!m_pFire) return;
    if (m_aimFireData != m_pFire->sharedData()) {
        m_aimFireData = m_pFire->sharedData();
        for (size_t i = 0; i < m_aimFireBones.size(); ++i)
            m_aimFireBones[i] = m_pFire->boneIndex(kFireBones[i]);
    }
    for (int i : m_aimFireBones)
        if (engine::Bone* b = m_pFire->boneAt(i)) b->setRotation(-angle);
    float x = 0, y = 0, r = 0, g = 0;
    if (m_pOwner) {
        x = m_pOwner->m_fHeroX;
        y = m_pOwner->m_fHeroY;
        r = m_pOwner->m_fMuzzleX;
        g = m_pOwner->m_fMuzzleY;
    }
    float d = 0;
    if (m_iAction == 4 || m_iAction == 7 || m_iAction == 18)
        d = 2;
    else if (m_iAction == 2 || m_iAction == 14)
        d = 1;
    float rad = angle * kPi / 180;
    m_pFire->setPosition(x + facing * r * std::cos(rad), y + d + g + r * std::sin(rad));
}

void CHero::ChangeWeapon(int weapon) {
    m_iWeapon = weapon;
    if (!m_pBody) return;
    engine::Bone* arm = m_pBody->bone("shou1");
    if (!arm) return;
    int display = GameApp::WeaponIndex(weapon);
    arm->changeDisplay(display >= 0 && display < 20 ? display : -1);
}

void CHero::SaveWeaponId(int weapon) {
    for (int slot = 1; slot <= 4; ++slot) {
        if (GameApp::s_WeaponEquip[slot] != weapon) continue;
        GameApp::use_weaponindex = weapon;
        GameApp::SaveUseWeapon();
        return;
    }
}

void CHero::PauseHero() {
    pauseSchedulerAndActions();
    for (engine::Armature* a : {m_pBody, m_pFire})
        if (a) a->pauseSchedulerAndActions();
    PauseMonster();
}

void CHero::ResumeHero() {
    resumeSchedulerAndActions();
    for (engine::Armature* a : {m_pBody, m_pFire})
        if (a) a->resumeSchedulerAndActions();
    ResumeMonster();
}

void CHero::PauseAction() {
    for (engine::Armature* a : {m_pBody, m_pFire})
        if (a) a->animation().pause();
}

void CHero::ResumeAction() {
    for (engine::Armature* a : {m_pBody, m_pFire})
        if (a) a->animation().resume();
}

// ---------------------------------------------------------------------------------------------------
// HRocker
// ---------------------------------------------------------------------------------------------------

HRocker::HRocker() {
    setTouchMode(engine::TouchMode::Targeted);
    setTouchPriority(-300);
    setSwallowsTouches(true);
}

engine::RefPtr<HRocker> HRocker::HRockerWithCenter(engine::Vec2 centre, float radius, const std::string& knob,
                                                   const std::string& base, bool follow) {
    engine::RefPtr<HRocker> rocker = engine::makeRef<HRocker>();
    rocker->m_rest = rocker->m_centre = rocker->m_knob = centre;
    rocker->m_fRadius = radius;
    rocker->m_knobImage = knob;
    rocker->m_baseImage = base;
    rocker->m_bFollow = follow;
    if (engine::RefPtr<engine::Sprite> b = engine::Sprite::create(base)) {
        b->setPosition(centre);
        b->setVisible(false);
        rocker->addChild(b, 0, -1);
        rocker->m_pBase = b.get();
    }
    if (engine::RefPtr<engine::Sprite> k = engine::Sprite::create(knob)) {
        k->setPosition(centre);
        k->setVisible(false);
        rocker->addChild(k, 1, -1);
        rocker->m_pKnob = k.get();
    }
    return rocker;
}

void HRocker::describe(nlohmann::json& out) const {
    Layer::describe(out);
    out["centre"] = {m_centre.x, m_centre.y};
    out["knob"] = {m_knob.x, m_knob.y};
    out["radius"] = m_fRadius;
    out["active"] = m_bActive;
    out["inTouch"] = m_bInTouch;
}

void HRocker::Active() {
    m_bActive = true;
    setTouchEnabled(true);
}

void HRocker::Inactive() {
    m_bActive = false;
    setTouchEnabled(false);
    Release();
}

engine::Vec2 HRocker::getDirection() const {
    engine::Vec2 d = m_centre - m_knob;
    float length = d.length();
    if (length == 0) return {1, 0};
    return d / length;
}

float HRocker::getVelocity() const {
    return m_centre.distance(m_knob);
}

bool HRocker::onTouchBegan(const engine::Touch& touch) {
    if (!m_bActive || m_bInTouch) return false;
    engine::Vec2 at = convertToNodeSpace(touch.location);
    if (at.x >= kAreaRight || at.y >= kAreaTop) return false;
    m_bInTouch = true;
    m_iTouchId = touch.id;
    if (m_bFollow) m_centre = at;
    MoveKnob(at);
    if (m_pBase) {
        m_pBase->setPosition(m_centre);
        m_pBase->setVisible(true);
    }
    if (m_pKnob) m_pKnob->setVisible(true);
    return true;
}

void HRocker::onTouchMoved(const engine::Touch& touch) {
    if (!m_bInTouch || touch.id != m_iTouchId) return;
    MoveKnob(convertToNodeSpace(touch.location));
}

void HRocker::onTouchEnded(const engine::Touch& touch) {
    if (touch.id == m_iTouchId) Release();
}

void HRocker::onTouchCancelled(const engine::Touch& touch) {
    if (touch.id == m_iTouchId) Release();
}

void HRocker::MoveKnob(engine::Vec2 at) {
    engine::Vec2 d = at - m_centre;
    float length = d.length();
    m_knob = length > m_fRadius ? m_centre + d * (m_fRadius / length) : at;
    if (m_pKnob) m_pKnob->setPosition(m_knob);
}

void HRocker::Release() {
    m_bInTouch = false;
    m_iTouchId = -1;
    m_centre = m_knob = m_rest;
    for (engine::Sprite* s : {m_pBase, m_pKnob}) {
        if (!s) continue;
        s->setPosition(m_rest);
        s->setVisible(false);
    }
}

// ---------------------------------------------------------------------------------------------------
// Controller: walking requests, buttons, touches
// ---------------------------------------------------------------------------------------------------

void CGameControler::JoystickSample(float) {
    if (!m_pRocker) return;
    engine::Vec2 d = m_pRocker->getDirection();
    // (1, 0) is what the joystick reads at rest, so it counts as no input.
    if (d.x == 1 && d.y == 0) {
        m_pMoveKeys[0] = m_pMoveKeys[1] = 0;
        return;
    }
    if (d.x >= 0) {  // the knob is left of (or at) the centre
        m_pMoveKeys[1] = 0;
        MoveCheck(0, 10);
    } else {
        m_pMoveKeys[0] = 0;
        MoveCheck(1, 11);
    }
}

bool CGameControler::MoveCheck(int index, int value) {
    bool any = m_pMoveKeys[0] != 0 || m_pMoveKeys[1] != 0;
    if (!any) m_pMoveKeys[index] = value;
    return any;
}

void CGameControler::CreateHeroButtons() {
    for (int i : kTableButtons) {
        engine::Vec2 at = ButtonCentre(i);
        for (int pressed = 0; pressed < 2; ++pressed) {
            int tag = (pressed ? kPressedTag : kNormalTag) + i;
            if (getChildByTag(tag)) continue;
            if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create(kButtonImages[i][pressed])) {
                s->setPosition(at);
                s->setVisible(!pressed);
                addChild(s, kButtonZ, tag);
            }
        }
    }
    if (!m_pNohurtButton) {
        if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create("tu4/img_zddz2.png")) {
            s->setPosition(kNohurtButton.centre);
            addChild(s, kButtonZ, -1);
            m_pNohurtButton = s.get();
        }
    }
    if (m_pRocker) m_pRocker->Active();
}

void CGameControler::ButtonPressCheck() {
    for (int i : {3, 5, 6, 8})
        if (m_pMoveKeys[i] > 0) --m_pMoveKeys[i];
    for (int i : kTableButtons) {
        bool pressed = i == 2 ? (m_bFiring && m_iSlot == 1) : m_pMoveKeys[i] > 0;
        if (engine::Node* n = getChildByTag(kNormalTag + i)) n->setVisible(!pressed);
        if (engine::Node* p = getChildByTag(kPressedTag + i)) p->setVisible(pressed);
    }
}

bool CGameControler::TouchesIgnored() const {
    if (IsTutorialStep(6) || IsTutorialStep(7)) return false;
    return m_bPaused || m_bLimitIntro || m_iThrowTimer > 0 || m_bWinCountdown || m_bClockStopped ||
           m_bExitAsked || m_bOverlay;
}

void CGameControler::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    // The gun-switch panel's buttons take their own touches; any other touch closes it.
    if (m_pSwitchPanel && !touches.empty()) {
        CloseWeaponSwitch(true);
        return;
    }
    for (const engine::Touch& t : touches) {
        if (TouchesIgnored()) return;
        // Button areas are in design points; the controller is scaled to the window.
        engine::Vec2 p = convertToNodeSpace(t.location);
        if (p.distance(kFireCentre) <= kFireRadius) {
            // Select the gun and fire while held.
            if (m_iSlot != 1) {
                m_iSlot = 1;
                g_pHero->m_iSlot = 1;
                if (m_pHero) m_pHero->ChangeWeapon(m_iGunWeapon);
            }
            m_pMoveKeys[2] = t.id;
            m_bFiring = true;
            TutorialFirePressed();  // tutorial.cpp
        } else if (Inside(kJumpButton, p)) {
            HeroJump();
        } else if (Inside(kHealButton, p)) {
            // The tutorial: the heal box waits for its step; pressing it at step 11 shows that step.
            if (!TutorialUpTo(10)) UseHealBox();
            TutorialHealPressed();
        } else if (Inside(kNohurtButton, p)) {
            if (!TutorialUpTo(14)) UseNohurt();
        } else if (Inside(kGrenadeButton, p)) {
            if (m_iGrenades < 1 && m_iLevelType != 10)
                RaiseItemOffer(1);  // none left: the bundle gift (the gift offers)
            else if (!TutorialUpTo(8))
                ThrowGrenade();
        } else if (Inside(kWeaponDisplay, p)) {
            if (!TutorialUpTo(34)) ShowWeaponSwitch();
        } else if (Inside(kSpecialButton, p)) {
            OnSpecialButton();
            TutorialSpecialPressed();  // tutorial.cpp
        } else if (Inside(kSkillButton, p)) {
            if (m_iSkillItems < 1 && m_iLevelType != 10)
                RaiseItemOffer(2);  // none left: the item gift (the gift offers)
            else
                OnSkillButton();  // skills.cpp
        }
    }
}

void CGameControler::onTouchesMoved(const std::vector<engine::Touch>&) {}

void CGameControler::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    for (const engine::Touch& t : touches) {
        if (!m_bFiring || t.id != m_pMoveKeys[2]) continue;
        m_bFiring = false;
        if (m_iAttackCool[m_iSlot == 0 ? 0 : 1] > 0) m_iActionPhase = 3;
    }
}

void CGameControler::onTouchesCancelled(const std::vector<engine::Touch>& touches) {
    onTouchesEnded(touches);
}

// ---------------------------------------------------------------------------------------------------
// Controller: jumps, gravity, walking
// ---------------------------------------------------------------------------------------------------

void CGameControler::HeroJump() {
    if (IsTutorialStep(10) || IsTutorialStep(11)) return;
    if (m_iThrowTimer > 0 || m_iKnockBack >= 7) return;
    if (m_iSpecialLock > 0 && m_iSlot == 0 && !m_bInAir) return;
    if (m_iJumps >= 2) return;  // two jumps, never a third
    m_fVy = kJumpSpeed;
    ++m_iJumps;
    m_iActionPhase = 2;
    GameApp::AudioPlayEffect("MS/Sound/EfJump.mp3");
    m_pMoveKeys[3] = kPressedFrames;
}

void CGameControler::HeroPhysics() {
    m_fVx = 0;  // this frame's horizontal step starts at rest
    m_bJustLanded = false;
    float v = m_fVy;
    if (v > 0 && CheckInWall(m_fHeroX, m_fHeroY + v, 0, kHeroHeight)) v = 0;  // the head hits
    bool ground = CheckInWall(m_fHeroX, m_fHeroY - kGravity, 0, kHeroHeight);
    if (v <= 0 && ground) {
        if (!m_bInAir && v == 0) m_GroundPos = {m_fHeroX, m_fHeroY};
        if (v < 0) m_bJustLanded = true;
        // The drop at the start of the battle ends with a short shake of the screen.
        if (m_bIntroDrop) {
            m_bIntroDrop = false;
            m_iShake = kIntroDropShake;
        }
        if (m_iJumps != 0) {
            engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
            PlayEffect(world, "Animation/JumpOver/", 5, {m_fHeroX, m_fHeroY}, {0.56f, 0.1f}, m_fFacing, 4,
                       false, [](engine::Node* n) { n->removeFromParent(true); });
        }
        m_bInAir = false;
        m_iJumps = 0;
        m_fVy = 0;
        WinCheck();
        CheckGuide();
    } else {
        bool nearGround = CheckInWall(m_fHeroX, m_fHeroY - 15, 0, kHeroHeight);
        m_bInAir = !(nearGround || m_bHeldUp);
        v -= kGravity;
        m_fVy = std::max(v, kMaxFall);
    }
    if (!m_bInAir) m_SafePos = m_GroundPos;
}

void CGameControler::WalkStep() {
    m_iSpeedDiv = 1;
    if (m_iSlowFrames > 0) {
        --m_iSlowFrames;
        m_iSpeedDiv = 3;
    }
    m_bMoveOnScreen = false;
    float step = 0;
    const float mapRight = m_iMapWidth * 800.0f;
    if (m_iKnockBack >= 7) {
        // Pushed back against the facing, on screen.
        if (m_fFacing > 0 && m_fScreenX > 80)
            step = -5;
        else if (m_fFacing < 0 && m_fScreenX < 720)
            step = 5;
        m_bMoveOnScreen = true;
        m_fVx = step;
        return;
    }
    if (m_iThrowTimer > 0 || (m_iSpecialLock > 0 && !m_bInAir && m_iSlot == 0)) return;
    // The last step stops exactly at the edge margin, never inside it.
    if (m_pMoveKeys[0] == 10) {
        if (m_fScreenX > kEdge) step = -std::min(m_fWalkSpeed / m_iSpeedDiv, m_fScreenX - kEdge);
        m_bMoveOnScreen = m_fScreenX > 400 || m_fHeroX <= 400;
        m_fFacing = -1;
    } else if (m_pMoveKeys[1] == 11) {
        if (m_fScreenX < 800 - kEdge) step = std::min(m_fWalkSpeed / m_iSpeedDiv, 800 - kEdge - m_fScreenX);
        m_bMoveOnScreen = m_fScreenX < 400 || m_fHeroX >= mapRight - 400;
        m_fFacing = 1;
    }
    // Tutorial stops: the hero waits at these places until the step moves on.
    if (m_iLevelType == 10) {
        if ((IsTutorialStep(2) && m_fHeroX >= 440) || IsTutorialStep(3) ||
            (IsTutorialStep(4) && m_fHeroX >= 640) || (IsTutorialStep(8) && m_fHeroX >= 2000) ||
            (IsTutorialStep(10) && m_fHeroX >= 3520) ||
            (IsTutorialStep(14) && m_iMapIndex == 2 && m_fHeroX >= 2650))
            step = 0;
    }
    m_fVx = step;
}

void CGameControler::HorizontalMove() {
    float y = m_fHeroY;
    if (!CheckCrash(m_fHeroX + m_fVx, y, 0, kHeroHeight, 0, true)) {
        m_fHeroY = y;
        m_fHeroX += m_fVx;
        if (m_bMoveOnScreen || m_bCameraLocked) m_fScreenX += m_fVx;
    } else if (m_fVx != 0) {
        // Stopped by a wall, he still stands on what is under him: a landing sinks the feet up to
        // one frame's fall into the ground, and only the wall test lifts them out again. A holding
        // zone he stands in is looked through here: it blocks the step, not the ground under it
        // (else feet sunk into a floor inside a zone stay there and the floor stops every jump).
        y = m_fHeroY;
        if (!CheckCrash(m_fHeroX, y, 0, kHeroHeight, 0, true, false)) m_fHeroY = y;
    }
    // The followers face the way the hero does.
    for (engine::Node* n : m_pFollowers)
        if (n) n->setScaleX(m_fFacing);
    // The head was tested against the ceiling at the old x; the sideways step may have put a low
    // ledge over it. Rising into one, he stops below it this frame and falls back from there,
    // as he does when the ceiling is over him before the step.
    if (m_fVy > 0 && CheckInWall(m_fHeroX, m_fHeroY + m_fVy, 0, kHeroHeight)) m_fVy = 0;
    m_fHeroY += m_fVy;
}

// The camera (ScrollCamera) has run just before: the right limit may have moved the hero.
void CGameControler::SetLocation() {
    if (!m_pHero) return;
    m_pHero->setPosition(m_fHeroX, m_fHeroY);
    engine::Armature* body = m_pHero->GetArmature();
    if (body) body->setPosition(m_fHeroX, m_fHeroY);
    if (m_bClockStopped) return;
    if (body) body->setScaleX(m_fFacing);
    for (engine::Node* n : m_pFollowers)
        if (n) n->setPosition(m_fHeroX, m_fHeroY + 20);
}

// ---------------------------------------------------------------------------------------------------
// Controller: aim, body state, tint
// ---------------------------------------------------------------------------------------------------

void CGameControler::HeroAim() {
    if (m_iSlot == 0 || !m_pHero) return;
    float v = m_iSlopeMark != 0 ? static_cast<float>(m_iSlopeMark) : m_fVy;
    // The aim point is 100 ahead and -4v up: atan(-4v / 100).
    float angle = std::atan2(-4 * v, 100.0f) * 180 / kPi;
    if (m_iGunWeapon == kFlameGun) angle = 0;
    m_pHero->HeroAim(angle, m_fFacing);
}

void CGameControler::HeroAction() {
    if (m_bCameraPan || !m_pHero) return;
    const int slot = m_iSlot == 0 ? 0 : 1;
    int& a = m_iAttackCool[slot];
    if (a > 0) --a;
    if (m_iKnockBack > 0 && --m_iKnockBack > 6) return;
    const int j = m_iJumps;
    const float vy = m_fVy;
    const bool moving = m_pMoveKeys[0] != 0 || m_pMoveKeys[1] != 0;
    const bool firstFrame = a == m_iWeaponSpeed[slot] - 1;
    const bool nearGround = !m_bInAir;
    const bool throwing = m_iThrowTimer > 0;
    m_iFireAction = GunFireAction(m_iGunWeapon);
    if (vy < 0 && m_iActionPhase != 3) m_iActionPhase = 1;
    // The hero is given both weapons again after a double jump took them out of his hand.
    auto reattach = [this] {
        if (!m_bWeaponsDetached) return;
        m_bWeaponsDetached = false;
        m_pHero->ChangeWeapon(m_iSpecialWeapon);
        m_pHero->ChangeWeapon(m_iSlot == 0 ? m_iSpecialWeapon : m_iGunWeapon);
    };
    auto run = [this, &reattach](int id, int blend = 0) {
        if (id != kActDoubleJump) reattach();
        m_pHero->RunAction(id, blend);
    };

    if (slot == 0) {
        if (a > 0) return;
        const int* t = m_iSpecialActions;
        if (j == 0) {
            if (!nearGround)
                run(t[3]);
            else if (!throwing)
                run(moving ? t[1] : t[0]);
        } else if (vy < 2) {
            run(t[3]);
        } else if (j == 1) {
            run(t[2]);
        } else {
            m_pHero->RunAction(kActDoubleJump, 15);
            m_pHero->ChangeWeapon(m_iSpecialWeapon);  // the special weapon back in the hand
        }
        return;
    }

    if (a < 1 || m_iActionPhase == 1) {
        m_iActionPhase = 0;
        if (j == 0 && nearGround) {
            if (throwing) return;
            if (moving)
                run(kActRun);
            else if (!m_bFiring && a <= 0)
                run(kActStand);
        } else if (j == 0) {
            run(kActFall);
        } else if (vy < 2) {
            run(kActFall);
        } else if (j == 1) {
            run(kActJump);
        } else {
            m_pHero->RunAction(kActDoubleJump, 15);
            m_bWeaponsDetached = true;
        }
        return;
    }

    // An attack runs.
    if ((nearGround && vy >= -4) || m_bHeldUp) {
        reattach();
        if (moving)
            run(kActRun);
        else if (m_iActionPhase == 3)
            run(kActStand);
        else if (firstFrame) {
            m_pHero->ForgetAction();
            m_pHero->RunAction(m_iFireAction, 11);
        }
        return;
    }
    if (firstFrame) {
        m_pHero->ForgetAction();
        m_pHero->RunAction(m_iGunWeapon == kFlameGun ? kActJump : kActAirFire, 11);
    } else if (m_iActionPhase == 2) {
        if (j >= 2) {
            m_pHero->RunAction(kActDoubleJump, 15);
            m_bWeaponsDetached = true;
        } else if (j == 1) {
            run(vy > 0 ? kActJump : kActFall);
        }
    } else if (vy < 0) {
        reattach();
        run(kActFall);
    }
}

void CGameControler::TintHero() {
    engine::Color3B c{255, 255, 255};
    if (m_iSlowFrames > 0)
        c = {0, 0, 200};
    else if (m_bInPrison || m_bHurtByObject)
        c = {0, 200, 0};
    m_bHurtByObject = false;  // it tells of this frame's harm only; the objects set it again
    if (m_pHero) {
        m_pHero->setColor(c);
        if (engine::Armature* body = m_pHero->GetArmature()) body->setColor(c);
    }
    // The aura stays over the hero.
    if (m_pNohurtAura)
        m_pNohurtAura->setPosition(m_fHeroX - m_pNohurtAura->contentSize().width / 2 + 20, m_fHeroY - 50);
}

// ---------------------------------------------------------------------------------------------------
// Controller: heal box and invincibility
// ---------------------------------------------------------------------------------------------------

void CGameControler::UseHealBox() {
    GameApp::AudioPlayEffect(kClickSound);
    if (m_iHp >= kMaxHp) return;
    if (m_iHealBoxes <= 0) {
        // None left: the bundle gift (the gift offers), outside the tutorial.
        if (m_iLevelType != 10) RaiseItemOffer(4);
        return;
    }
    GameApp::AudioPlayEffect("MS2/heal.mp3");
    for (engine::Node** n : {&m_pHealBack, &m_pHealFront}) {
        if (!*n) continue;
        (*n)->stopAllActions();
        (*n)->removeFromParent(true);
        *n = nullptr;
    }
    engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
    engine::Vec2 at{m_fHeroX + 33 * m_fFacing - 33, m_fHeroY};
    m_pHealBack = PlayEffect(world, "Animation/heal/hou/", 6, at, {0.59f, 0.18f}, m_fFacing, 3, false,
                             [this](engine::Node*) { HealEffectOver1(); });
    m_pHealFront = PlayEffect(world, "Animation/heal/qian/", 9, at, {0.59f, 0.18f}, m_fFacing, 4, false,
                              [this](engine::Node*) { HealEffectOver2(); });
    --m_iHealBoxes;
    m_iHp = std::min(kMaxHp, m_iHp + GameApp::WeaponDamage(0));
    m_pMoveKeys[5] = kPressedFrames;
    m_bInPrison = false;
    ShowHealBox();
    AchieveAdd::Add(51, 0, m_iLevel);
}

void CGameControler::HealEffectOver1() {
    if (!m_pHealBack) return;
    engine::Node* n = m_pHealBack;
    m_pHealBack = nullptr;
    n->removeFromParent(true);
}

void CGameControler::HealEffectOver2() {
    if (!m_pHealFront) return;
    engine::Node* n = m_pHealFront;
    m_pHealFront = nullptr;
    n->removeFromParent(true);
}

void CGameControler::ShowHealBox() {
    if (m_pHealLabel) m_pHealLabel->setText(std::to_string(std::max(0, m_iHealBoxes)));
}

void CGameControler::UseNohurt() {
    if (m_iNohurtItems <= 0) {
        RaiseItemOffer(3);  // none left: the item gift (the gift offers)
        return;
    }
    if (!m_pNohurtButton || m_bNohurt || m_bNohurtCooling) return;
    --m_iNohurtItems;
    m_bNohurt = true;
    if (m_pNohurtAura) {
        m_pNohurtAura->stopAllActions();
        m_pNohurtAura->removeFromParent(true);
        m_pNohurtAura = nullptr;
    }
    engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
    m_pNohurtAura = PlayEffect(world, "Animation/nohurt/", 6, {m_fHeroX - 213 / 2.0f + 20, m_fHeroY - 50},
                               {0, 0}, 1, 10, true, {});
    CreateNoHurtCool();
    int level = std::clamp(GameApp::s_WeaponLevel[22], 0, GameApp::kMaxWeaponLevel);
    // The end of the invincibility (which also lets the tutorial's skill step follow).
    scheduleOnce(
        "ChangToHurt", [this](float dt) { ChangToHurt(dt); }, (30.0f * level + 120) / 60);
    removeChildByTag(kRemovedByNohurtTag);
    if (m_pNohurtLabel) m_pNohurtLabel->setText(std::to_string(m_iNohurtItems));
}

void CGameControler::CreateNoHurtCool() {
    m_bNohurtCooling = true;
    removeChildByTag(kNohurtDialTag);
    engine::RefPtr<engine::Sprite> image = engine::Sprite::create("tu4/img_zddz2.png");
    engine::RefPtr<engine::ProgressBar> dial = engine::ProgressBar::create(image);
    if (!dial) {
        // Without its picture the cool-down still ends on time.
        scheduleOnce(
            "NohurtCool", [this](float) { CanUseNohurt(nullptr); }, 6);
        return;
    }
    dial->setPosition(kNohurtButton.centre);
    dial->setPercentage(100);
    dial->setColor({80, 80, 80});
    addChild(dial, kButtonZ + 1, kNohurtDialTag);
    dial->runAction(engine::sequence(engine::progressFromTo(6, 100, 0),
                                     engine::callFuncN([this](engine::Node* n) { CanUseNohurt(n); })));
}

void CGameControler::CanUseNohurt(engine::Node* node) {
    m_bNohurtCooling = false;
    if (node) node->removeFromParent(true);
}

void CGameControler::HealParticleOver(float) {
    m_bNohurt = false;
    if (!m_pNohurtAura) return;
    engine::Node* n = m_pNohurtAura;
    m_pNohurtAura = nullptr;
    n->stopAllActions();
    n->removeFromParent(true);
}
