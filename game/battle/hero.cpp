// The hero, the joystick and the controller's movement stages.
#include "game/battle/hero.h"

#include <nlohmann/json.hpp>

#include "game/battle/game_controler.h"

namespace {
CFlashControl s_flashControl;
}  // namespace

CFlashControl* g_pHero = &s_flashControl;

CHero* CFlashControl::CreateHero(CGameControler* controler, engine::Node* world) {
    engine::RefPtr<CHero> hero = engine::makeRef<CHero>(controler);
    hero->setContentSize({60, 110});  // the body's usual box until the armature takes over
    hero->setAnchorPoint({0.5f, 0});
    if (world) world->addChild(hero, 4, -1);
    m_pHero = hero.get();
    return m_pHero;
}

void CFlashControl::DeleteHero(CHero* hero) {
    if (m_pHero == hero) m_pHero = nullptr;
}

CHero::~CHero() {
    if (g_pHero) g_pHero->DeleteHero(this);
}

void CHero::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["action"] = m_iAction;
    out["aim"] = m_fAim;
    out["weapon"] = m_iWeapon;
}

void CHero::RunAction(int id, int) {
    if (id == 0 || id == m_iAction) return;
    m_iAction = id;
}

void CHero::HeroAim(float angle, float facing) {
    m_fAim = angle;
    setScaleX(facing < 0 ? -1.0f : 1.0f);
}

engine::RefPtr<HRocker> HRocker::HRockerWithCenter(engine::Vec2 centre, float radius, const std::string& knob,
                                                   const std::string& base, bool follow) {
    engine::RefPtr<HRocker> rocker = engine::makeRef<HRocker>();
    rocker->m_centre = rocker->m_knob = centre;
    rocker->m_fRadius = radius;
    rocker->m_knobImage = knob;
    rocker->m_baseImage = base;
    rocker->m_bFollow = follow;
    return rocker;
}

void HRocker::describe(nlohmann::json& out) const {
    Layer::describe(out);
    out["centre"] = {m_centre.x, m_centre.y};
    out["radius"] = m_fRadius;
    out["active"] = m_bActive;
}

engine::Vec2 HRocker::getDirection() const {
    engine::Vec2 d = m_centre - m_knob;
    float length = d.length();
    if (length == 0) return {1, 0};
    return d / length;
}

// --- controller stages -----------------------------------------------------------------------------

// Counts down the frames the jump, heal and grenade buttons stay drawn pressed.
void CGameControler::ButtonPressCheck() {}

// Gravity, jumps and landing; on landing WinCheck and the tutorial's CheckGuide.
void CGameControler::HeroPhysics() {}

// Walking left or right at the walking speed over the speed divisor, the screen-or-map choice.
void CGameControler::WalkStep() {}

// Horizontal move with the wall test and the camera following the hero.
void CGameControler::HorizontalMove() {}

// Places the hero's body, muzzle fire and followers where the kinematics say.
void CGameControler::SetLocation() {
    if (m_pHero) m_pHero->setPosition(m_fHeroX, m_fHeroY);
}

// Turns the gun toward the aim point (nothing in slot 0).
void CGameControler::HeroAim() {}

// Chooses the hero's movement from his state (stand, run, jump, fall, fire ...).
void CGameControler::HeroAction() {}

void CGameControler::TintHero() {
    if (!m_pHero) return;
    if (m_iSlowFrames > 0)
        m_pHero->setColor({0, 0, 200});
    else if (m_bInPrison || m_bHurtByObject)
        m_pHero->setColor({0, 200, 0});
    else
        m_pHero->setColor({255, 255, 255});
}

// Turns the joystick's direction into the two walking requests.
void CGameControler::JoystickSample(float) {}

bool CGameControler::MoveCheck(int, int) { return false; }
void CGameControler::CreateHeroButtons() {}
void CGameControler::HeroJump() {}
void CGameControler::UseHealBox() {}
void CGameControler::UseNohurt() {}
void CGameControler::ShowHealBox() {}
void CGameControler::CreateNoHurtCool() {}
void CGameControler::CanUseNohurt(engine::Node*) {}
void CGameControler::HealEffectOver1() {}
void CGameControler::HealEffectOver2() {}
void CGameControler::HealParticleOver(float) {}
bool CGameControler::TouchesIgnored() const { return true; }
void CGameControler::onTouchesBegan(const std::vector<engine::Touch>&) {}
void CGameControler::onTouchesMoved(const std::vector<engine::Touch>&) {}
void CGameControler::onTouchesEnded(const std::vector<engine::Touch>&) {}
void CGameControler::onTouchesCancelled(const std::vector<engine::Touch>&) {}
