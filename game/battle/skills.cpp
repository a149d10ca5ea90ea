// The controller's skill stages.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/armature/armature.h"
#include "engine/core/actions.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/battle/weapons.h"
#include "game/menus/achievements.h"
#include "game/ui/common.h"

// ---------------------------------------------------------------------------------------------------
// The skill item: an intro that pauses the battle, then the thunder strike on every monster on the
// screen.
// ---------------------------------------------------------------------------------------------------

namespace {

// Dealt to each target through MonsterBeAttack when the strike ends in SkillThunderOver, not when
// the marks appear.
constexpr int kSkillDamage = 12000;

// Takes the pointer by reference and nulls it, so a second call does nothing. SkillStart and
// OpenSkill both rely on this: each removes the intro picture, whichever runs first.
void RemoveNode(engine::Node*& node) {
    if (!node) return;
    node->stopAllActions();
    node->removeFromParent(true);
    node = nullptr;
}

}  // namespace

// The screen's left edge in world units is the hero's world x less his x on the screen. With the
// hero at 1000 and drawn at 300, monsters from 700 to 1500 count, both ends included. Dead or
// falling monsters and those without an armature never do.
bool CGameControler::StrikeTargetOnScreen(const MonsterInfomation& m) const {
    const float left = m_fHeroX - m_fScreenX;
    return m.alive && !m.falling && m.armature && m.x >= left && m.x <= left + 800;
}

// First stage of the skill: checks that it may start, pauses the battle and shows the intro. The
// strike itself begins later, when SkillCheck finds the request that OpenSkill leaves. The item is
// not spent here but in SkillThunderOver.
void CGameControler::OnSkillButton() {
    // The tutorial unlocks the skill when the invincibility of its step 15 ends.
    if (TutorialUpTo(15) && !m_bGuideNext) return;
    // Between them the intro, requested and running flags cover the time from the press to the end
    // of the strike, so a second press cannot start an overlapping one.
    if (m_iKnockBack > 0 || m_iSkillItems < 1 || m_bStrikeRunning || m_bSkillRequested || m_bBossBoxOpen ||
        m_bSkillIntro)
        return;
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    removeChildByTag(39, true);
    AchieveAdd::Add(36, 0, m_iLevel);
    m_bSkillRequested = false;
    m_iSkillEnergy[0] = 0;
    m_bSkillIntro = true;
    if (m_pSkillGlow) m_pSkillGlow->setVisible(false);
    // Stays set until OpenSkill clears it at the end of the intro.
    m_bPaused = true;
    if (m_pHero) m_pHero->RunAction(kActSkillItem, 35);
    if (engine::RefPtr<engine::Sprite> picture = engine::Sprite::create("tu4/img_zddz0.png")) {
        picture->setPosition(400, 500);
        addChild(picture, 10, -1);
        // A plain pointer: the parent keeps the sprite alive after addChild, so whoever removes
        // the sprite must also null this, as RemoveNode does.
        m_pSkillPicture = picture.get();
        // The picture drops from y 500 to 260 in half a second, and only then plays its burst,
        // whose end calls SkillStart.
        picture->runAction(engine::sequence(
            engine::moveBy(0.5f, {0, -240}), engine::callFuncN([this](engine::Node* n) {
                common::RunNewAnimation(static_cast<engine::Sprite*>(n), "Animation/skill/3/bao", 3,
                                        {0, 0, 381, 283}, false, false, 0.1f,
                                        [this](engine::Node*) { SkillStart(); });
            })));
    }
    // Scheduled on the controller and outside the picture's block, so the battle resumes after 1.5
    // s even when the image could not be created.
    scheduleOnce(
        "OpenSkill", [this](float) { OpenSkill(nullptr); }, 1.5f);
}

// Only clears the picture away after its burst; the strike waits for OpenSkill.
void CGameControler::SkillStart() {
    RemoveNode(m_pSkillPicture);
}

// Ends the intro: lifts the pause and leaves the request for SkillCheck. The picture is removed
// here as well, in case its animation has not finished by now.
void CGameControler::OpenSkill(engine::Node*) {
    RemoveNode(m_pSkillPicture);
    m_bSkillIntro = false;
    m_bPaused = false;
    m_bSkillRequested = true;
}

// Starts the thunder strike when a skill was requested; true when it started.
bool CGameControler::SkillCheck() {
    // Refreshed on every call, before the request is looked at, so the glow follows the item count
    // even when no strike starts.
    if (m_pSkillGlow) m_pSkillGlow->setVisible(m_iSkillItems > 0);
    if (!m_bSkillRequested) return false;
    // The request flag stays set during the strike and is cleared only in SkillThunderOver. A
    // further call before then would pass the test above and begin the stages anew, so call this
    // only while no strike is playing.
    m_bSkillPlaying = true;
    m_bStrikeRunning = true;
    GameApp::AudioPlayEffect("MS4/skillstart.mp3");
    // Without a world layer or the image the thunder is not drawn, but the stages below still run
    // and the damage is still dealt.
    engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
    if (world) {
        if (engine::RefPtr<engine::Sprite> thunder = engine::Sprite::create("Animation/skill/1/huo/a1.png")) {
            thunder->setAnchorPoint({0.45f, 0.1f});
            thunder->setPosition(m_fHeroX, m_fHeroY);
            world->addChild(thunder, 4, -1);
            common::RunNewAnimation(thunder.get(), "Animation/skill/1/huo/a", 2, {0, 0, 319, 548}, false,
                                    false, 0.1f);
            m_pThunder = thunder.get();
        }
    }
    // The stages follow each other by timers: 0.3 s to the second, 0.4 s to the third and 2 s to
    // the end, so the damage falls about 2.7 s after this call.
    scheduleOnce(
        "SkillThunderSecond", [this](float dt) { SkillThunderSecond(dt); }, 0.3f);
    return true;
}

// Second stage: shakes the screen, switches the thunder to its looping picture, and marks the
// monsters on the screen. No damage is dealt yet.
void CGameControler::SkillThunderSecond(float) {
    m_iShake = 150;
    m_fShakeX = 10;
    GameApp::AudioPlayEffect("MS4/skillcontinue.mp3");
    if (auto* thunder = static_cast<engine::Sprite*>(m_pThunder)) {
        // The opening animation has to stop first, or two animations would set the sprite's frames
        // at once.
        thunder->stopAllActions();
        common::RunNewAnimation(thunder, "Animation/skill/1/huo/", 3, {0, 0, 319, 548}, true, false, 0.1f);
    }
    if (m_pHero) m_pHero->ResumeMonster();
    m_pStrikeMarks.clear();
    for (const auto& mp : m_vMonsters) {
        MonsterInfomation& m = *mp;
        // The mark is added beside the armature under the same parent, so a monster whose armature
        // is detached is passed over.
        if (!StrikeTargetOnScreen(m) || !m.armature->parent()) continue;
        if (engine::RefPtr<engine::Sprite> mark = engine::Sprite::create("Animation/skill/1/dian1.png")) {
            mark->setAnchorPoint({0.5f, 0});
            mark->setPosition(m.x, m.y);
            m.armature->parent()->addChild(mark, m.armature->zOrder(), -1);
            common::RunNewAnimation(mark.get(), "Animation/skill/1/dian", 3, {0, 0, 182, 480}, true, false,
                                    0.1f);
            m_pStrikeMarks.push_back(mark);
        }
        // These kinds get a mark but keep their current animation; they are still hit at the end.
        if (m.kind == 5 || m.kind == 8 || m.kind == 12) continue;
        const MonsterKind& kind = MonsterCatalogue(m.kind);
        // A revived monster uses animation 10 in place of its catalogue entry. An entry below 1
        // means there is no hit animation to play.
        const int hit = m.revived ? 10 : kind.hitAnim;
        if (hit >= 1) PlayMonster(m, hit, 30, engine::kLoopForever);
    }
    scheduleOnce(
        "SkillThunderThird", [this](float dt) { SkillThunderThird(dt); }, 0.4f);
}

// A pure delay: the marks and the looping thunder stay for two more seconds.
void CGameControler::SkillThunderThird(float) {
    scheduleOnce(
        "SkillThunderOver", [this](float dt) { SkillThunderOver(dt); }, 2.0f);
}

// Last stage: removes the effects, deals the damage, spends the item and gives the hero his gun
// back.
void CGameControler::SkillThunderOver(float) {
    if (auto* thunder = static_cast<engine::Sprite*>(m_pThunder)) {
        thunder->stopAllActions();
        // The closing animation removes the sprite by itself, so the member is nulled right after
        // and no later stage can touch a removed node.
        common::RunNewAnimation(thunder, "Animation/skill/1/huo/b", 3, {0, 0, 319, 548}, false, false, 0.1f,
                                [](engine::Node* n) { n->removeFromParent(true); });
        m_pThunder = nullptr;
    }
    for (const auto& mark : m_pStrikeMarks) mark->removeFromParent(true);
    m_pStrikeMarks.clear();
    m_bStrikeRunning = false;
    // A kill may end the wave (or a boss's death empty the list): the pass stops with the list.
    const uint32_t generation = m_iMonsterGeneration;
    const size_t count = m_vMonsters.size();
    for (size_t i = 0; i < m_vMonsters.size(); ++i) {
        MonsterInfomation* m = m_vMonsters[i].get();
        // Tested again rather than taken from the marks: a monster that came into view since then
        // is hit, and one that left is spared.
        if (!StrikeTargetOnScreen(*m)) continue;
        MonsterBeAttack(m, kSkillDamage, 1);
        // After a change of the list, neither the index nor the remaining entries can be relied
        // on. The generation and the count were both taken before the first hit.
        if (m_vMonsters.empty() || MonsterListChanged(generation, count)) break;
    }
    m_bSkillRequested = false;
    // The item is paid only now, so 3 become 2 once the strike is over. The test keeps the count
    // from going below zero if it changed in the meantime.
    if (m_iSkillItems > 0) {
        --m_iSkillItems;
        m_iSkillEnergy[0] = 100;
    } else {
        m_iSkillEnergy[0] = 0;
    }
    m_bSkillPlaying = false;
    if (m_pHero) {
        m_pHero->ResumeHero();
        m_pHero->ChangeWeapon(m_iGunWeapon);
    }
    // Must come after the item is taken, as it writes the new count to the label and hides the
    // glow at zero. It also turns the energy of 100 set above into 0.
    SkillFullCheck();
    // The tutorial's strike at step 16 is followed by the newcomer gift (tutorial.cpp).
    if (IsTutorialStep(16))
        scheduleOnce(
            "ShowNewGift", [this](float) { ShowNewGift(); }, 0.2f);
}

// An energy pickup's particle has reached the HUD (its tag is the item kind: 5 gives 10, 10 gives 5).
void CGameControler::CallBackRemoveSelfP(engine::Node* particle, int itemKind) {
    // Even when the energy is not raised, the particle is removed and the button pulses.
    if (m_iSkillEnergy[0] < 100) {
        if (itemKind == 5) m_iSkillEnergy[0] += 10;
        if (itemKind == 10) m_iSkillEnergy[0] += 5;
        SkillFullCheck();
    }
    if (particle) particle->removeFromParent(true);
    if (engine::Node* button = getChildByTag(28))
        button->runAction(engine::sequence(engine::scaleTo(0.1f, 1.5f), engine::scaleTo(0.1f, 1.0f)));
}

// Brings the energy, label and glow into line; call it after changing the energy or the items.
// Energy of 100 or more becomes 0 and the surplus is lost: 95 plus 10 gives 105, which becomes 0,
// not 5.
void CGameControler::SkillFullCheck() {
    if (m_iSkillEnergy[0] > 99) m_iSkillEnergy[0] = 0;
    if (m_pSkillLabel) m_pSkillLabel->setText(std::to_string(m_iSkillItems));
    if (m_pSkillGlow) m_pSkillGlow->setVisible(m_iSkillItems > 0);
}

// ---------------------------------------------------------------------------------------------------
// The special weapon's button: a swing of the special slot, its cool-down dial and the hold time of
// the states it puts on monsters.
// ---------------------------------------------------------------------------------------------------

namespace {

// Button images and achievement counter of each special weapon.
struct SpecialButton {
    int weapon;
    const char* normal;
    const char* pressed;
    int counter;
};
// A special weapon needs a row here, or OnSpecialButton refuses to swing it. It also needs a case
// in SkillCollTime, or its cool-down is 0.
constexpr SpecialButton kSpecialButtons[] = {{2, "tu4/button_zdan5.png", "tu4/button_zdan5_down.png", 41},
                                             {6, "tu4/button_zdan7.png", "tu4/button_zdan7_down.png", 43},
                                             {13, "tu4/button_zdan6.png", "tu4/button_zdan6_down.png", 45},
                                             {14, "tu4/button_zdan4.png", "tu4/button_zdan4_down.png", 49},
                                             {15, "tu4/button_zdan8.png", "tu4/button_zdan8_down.png", 47}};

// Null for a weapon without a row, which callers must test. Otherwise it points into the constant
// table, so nobody owns or frees it.
const SpecialButton* ButtonOf(int weapon) {
    for (const SpecialButton& b : kSpecialButtons)
        if (b.weapon == weapon) return &b;
    return nullptr;
}

// Clamps the stored level, not the index: the weapon must be a valid index of s_WeaponLevel.
int LevelOf(int weapon) {
    return std::clamp(GameApp::s_WeaponLevel[weapon], 0, GameApp::kMaxWeaponLevel);
}

}  // namespace

const char* CGameControler::GetSkillNomal(int weapon) {
    const SpecialButton* button = ButtonOf(weapon);
    return button ? button->normal : nullptr;
}

const char* CGameControler::GetSkillSelected(int weapon) {
    const SpecialButton* button = ButtonOf(weapon);
    return button ? button->pressed : nullptr;
}

// Cool-down in seconds, written as frames at 60 per second. Weapon 2 gets faster with its level:
// 330 / 60 = 5.5 s at level 0, 300 / 60 = 5 s at level 1. Weapon 13 gets slower: 3 s at level 0,
// 200 / 60 or about 3.3 s at level 1.
float CGameControler::SkillCollTime(int weapon) {
    switch (weapon) {
        case 2:
            return static_cast<float>(330 - 30 * LevelOf(2)) / 60;
        case 6:
            return 180.f / 60;
        case 13:
            return static_cast<float>(180 + 20 * LevelOf(13)) / 60;
        case 14:
            return 240.f / 60;
        case 15:
            return 300.f / 60;
        default:
            return 0;
    }
}

float CGameControler::SkillStallTime(int weapon) {
    // The same formula as the cool-down of weapon 13, so its hold lasts as long as its dial.
    // Change both together.
    if (weapon == 13) return static_cast<float>(180 + 20 * LevelOf(13)) / 60;
    return weapons::IsSpecial(weapon) ? 2.5f : 0;
}

void CGameControler::OnSpecialButton() {
    if (TutorialUpTo(7)) return;
    if (!m_bSpecialReady) return;
    const SpecialButton* button = ButtonOf(m_iSpecialWeapon);
    // Leaves before the ready flag is cleared; otherwise the button would stay locked with no
    // cool-down running to free it.
    if (!button) {
        engine::log("battle: weapon %d in the special slot has no button; it does not swing",
                    m_iSpecialWeapon);
        return;
    }
    // Set again only by ChangeKongFuState when the cool-down started below runs out, so presses
    // until then are ignored.
    m_bSpecialReady = false;
    m_vSkillTargets.clear();
    CreateKongfuCool();
    AchieveAdd::Add(button->counter, 0, m_iLevel);
    // The hold: the states the swing puts on monsters end after the weapon's hold time.
    scheduleOnce(
        "SkillStall", [this](float) { CheckMonsterDead(nullptr); }, SkillStallTime(m_iSpecialWeapon));
    if (m_iSpecialWeapon == 14 || m_iSpecialWeapon == 15) AddBuffEffect(m_iSpecialWeapon);
    // The swing: the special slot fires while the finger stays on the button.
    m_iSlot = 0;
    g_pHero->m_iSlot = 0;
    if (m_pHero) m_pHero->ChangeWeapon(m_iSpecialWeapon);
    m_bWeaponChange = true;
    m_bFiring = true;
    m_bSwingRequested = true;
    m_pMoveKeys[2] = -1;  // no finger holds this fire: lifting one must not cancel the swing
}

// Starts the cool-down of the current special weapon. Either the dial's action or the plain timer
// calls ChangeKongFuState at the end, never both.
void CGameControler::CreateKongfuCool() {
    const SpecialButton* button = ButtonOf(m_iSpecialWeapon);
    // An earlier dial must go first: the dump looks the dial up by this tag and expects a single
    // one.
    removeChildByTag(kHeroFollowerTag2, true);
    engine::RefPtr<engine::Sprite> image = button ? engine::Sprite::create(button->pressed) : nullptr;
    engine::RefPtr<engine::ProgressBar> dial = image ? engine::ProgressBar::create(image) : nullptr;
    const float seconds = SkillCollTime(m_iSpecialWeapon);
    if (!dial) {
        // No dial to show: the cool-down still runs.
        scheduleOnce(
            "ChangeKongFuState", [this](float) { ChangeKongFuState(nullptr); }, seconds);
        return;
    }
    dial->setMidpoint({0.5f, 0.5f});
    dial->setBarChangeRate({1, 1});
    dial->setPosition(640, 35);
    addChild(dial, 10, kHeroFollowerTag2);
    dial->runAction(engine::sequence(engine::progressFromTo(seconds, 0, 100),
                                     engine::callFuncN([this](engine::Node* n) { ChangeKongFuState(n); })));
}

// Makes the button usable again. The dial is null when the cool-down ran on the timer alone.
void CGameControler::ChangeKongFuState(engine::Node* dial) {
    m_bSpecialReady = true;
    if (dial) dial->removeFromParent(true);
}

// What the dump shows of the skills and the bosses' effects: the energy, the items, where the
// thunder strike stands, how far the two dials have run (null when none runs).
nlohmann::json CGameControler::BossSkillsToJson() const {
    auto dial = [this](int tag) -> nlohmann::json {
        // The cast gives null both for a missing child and for one that is not a progress bar, and
        // either is reported as null.
        const auto* bar = dynamic_cast<const engine::ProgressBar*>(getChildByTag(tag));
        if (!bar) return nullptr;
        return bar->percentage();
    };
    // The order of the tests matters: the request flag is still set while the strike plays, so the
    // playing flag has to be asked first.
    const char* strike = m_bSkillPlaying     ? (m_bStrikeRunning ? "marks" : "thunder")
                         : m_bSkillIntro     ? "intro"
                         : m_bSkillRequested ? "requested"
                                             : "idle";
    nlohmann::json beams = nlohmann::json::array();
    // Only whether each beam exists is written, one entry per slot, so the positions in the array
    // match those of the member.
    for (const auto& beam : m_pBeamEffects) beams.push_back(beam != nullptr);
    return {{"m_iSkillItems", m_iSkillItems},
            {"m_iSkillEnergy", m_iSkillEnergy[0]},
            {"strike", strike},
            {"specialDial", dial(kHeroFollowerTag2)},
            {"nohurtDial", dial(kHeroFollowerTag1)},
            {"bossBeams", beams},
            {"bossLaser", m_pLaser != nullptr},
            {"m_iSlowFrames", m_iSlowFrames},
            {"m_bInPrison", m_bInPrison},
            {"m_iBossPrisonFrames", m_iBossPrisonFrames}};
}
