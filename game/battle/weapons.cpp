// The controller's weapon stages: weapon slots, shots, grenades.
#include "game/battle/weapons.h"

#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"

// Applies a weapon change asked for by the switch panel (clip bookkeeping, hero display).
void CGameControler::WeaponChangeCheck() {}

// Moves a thrown grenade, bounces it and sets off its blast.
void CGameControler::GrenadeRun() {}

// Moves every live attack of the hero and removes the spent ones.
void CGameControler::AttackRun() {}

// Spends a round and adds a shot while the fire button is held.
void CGameControler::CreateAttack() {}

// The grenade throw step that replaces walking while a throw runs.
void CGameControler::GrenadeThrowStep() {}

void CGameControler::SetupWeapons() {
    // The special slot takes the bag's special weapon, which is also the one in use.
    m_iSpecialWeapon = GameApp::s_WeaponEquip[0];
    GameApp::s_WeaponUse[0] = GameApp::s_WeaponEquip[0];
    m_iGunWeapon = GameApp::s_WeaponUse[1];
    m_iWeaponDamage[0] = GameApp::WeaponDamage(m_iSpecialWeapon);
    m_iWeaponSpeed[0] = GameApp::WeaponSpeed(m_iSpecialWeapon);
    m_iWeaponDamage[1] = GameApp::WeaponDamage(m_iGunWeapon);
    m_iWeaponSpeed[1] = GameApp::WeaponSpeed(m_iGunWeapon);
    if (m_iGunWeapon >= 0 && m_iGunWeapon < kWeaponIds)
        m_iClipLeft = GameApp::ClipNum[m_iGunWeapon] - UseNum[m_iGunWeapon];
    if (m_pHero) {
        m_pHero->ChangeWeapon(m_iSlot == 0 ? m_iSpecialWeapon : m_iGunWeapon);
        m_pHero->RunAction(1);
        m_pHero->HeroAim(0, m_fFacing);
    }
}
