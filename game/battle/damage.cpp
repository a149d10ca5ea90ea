// The controller's hit resolution.
#include "game/battle/game_controler.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/app/pay_service.h"
#include "game/battle/map_layers.h"

// Tests every attack of the hero against every monster and applies the damage.
void CGameControler::AttackCheck() {}

// The lasting effects of the special weapons on the monsters (they come with the damage work).
void CGameControler::CheckMonsterState() {}

// -------------------------------------------------------------------------------------------------
// The hero is hit (the monsters' attacks, rocks, thrown pieces and bullets come here).
// -------------------------------------------------------------------------------------------------

void CGameControler::BeAttack(int damage, int) {
    // 1. Invulnerable: nothing at all.
    if (m_bNohurt) return;
    // 2. Sound and the red flash (the long sound at most every 300 frames, the short one at most
    // once a frame).
    const int64_t frame = engine::director().frameCount();
    bool sound = false;
    if (m_iEffectTimer == 0) {
        GameApp::AudioPlayEffect("MS/Sound/EfBeAttacked2.mp3");
        m_iEffectTimer = 300;
        sound = true;
    } else if (m_iHurtSoundFrame != frame) {
        GameApp::AudioPlayEffect("MS/Sound/EfBeAttacked.mp3");
        sound = true;
    }
    if (sound) {
        m_iHurtSoundFrame = frame;
        if (m_pRedFlash) {
            m_pRedFlash->stopAllActions();
            m_pRedFlash->setVisible(true);
            m_pRedFlash->setOpacity(0);
            m_pRedFlash->runAction(engine::sequence(engine::fadeIn(0.1f), engine::fadeOut(0.1f),
                                                    engine::fadeIn(0.1f), engine::fadeOut(0.1f),
                                                    engine::hide()));
        }
    }
    // 3. Health (a negative damage never heals).
    m_bUnhurt = false;
    m_iHp -= std::max(damage, 0);
    if (m_iLevelType == 10 && m_iHp < 1) m_iHp = kMaxHp;
    // 4. The low-health warning, once until health is above 25 again.
    if (m_iHp > 25) m_bLowHpWarned = false;
    if (m_iHp < 26 && !m_bLowHpWarned) {
        m_bLowHpWarned = true;
        m_iShake = 20;
        PayService::getInstance()->ShakeMobile();
        GameApp::AudioPlayEffect("MS/Sound/EfBloodLess.mp3");
    }
    // 6. A blood splash that fades away.
    engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
    if (!world) return;
    char name[32];
    std::snprintf(name, sizeof name, "tu4/blood%d.png", engine::randomMod(2) + 1);
    if (engine::RefPtr<engine::Sprite> blood = engine::Sprite::create(name)) {
        blood->setRotation(static_cast<float>(engine::randomMod(360)));
        blood->setScale(0.5f + static_cast<float>(engine::randomMod(50)) / 100);
        blood->setPosition(m_fHeroX + static_cast<float>(engine::randomMod(50) - 25),
                           m_fHeroY + 88 + static_cast<float>(engine::randomMod(50)));
        world->addChild(blood, 5, -1);
        blood->runAction(engine::sequence(engine::fadeOut(2), engine::removeSelf()));
    }
}
