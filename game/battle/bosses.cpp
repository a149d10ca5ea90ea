// The controller's boss stages: the boss entrance's end, the reward box rain after a boss's death
// and the reward layout ("26.ccbi") that ends the battle.
#include "game/battle/bosses.h"

#include <algorithm>
#include <cmath>

#include "engine/core/actions.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/hud.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/menus/menu_layout_layer.h"

namespace {

constexpr int kBossBannerTag = 798;
constexpr int kBossBarFrameTag = 19;
constexpr int kBlankObjects = 255;
constexpr float kBoxFall = 10;
constexpr float kBoxWidth = 68;
constexpr float kBoxHeight = 50;

// The reward layout: its timeline's "over" callback tells the battle that the reward is done.
// Built in code (no file), it says so after the same 2.5 s.
class ccbBossBox : public MenuLayoutLayer {
  public:
    const char* kind() const override { return "ccbBossBox"; }
    void setOwner(CGameControler* owner) { m_pOwner = owner; }
    std::function<void()> resolveCallback(const std::string& name) override {
        if (name == "over") return [this] { Over(); };
        return nullptr;
    }
    void BuildWithoutLayout() override {
        scheduleOnce(
            "over", [this](float) { Over(); }, 2.5f);
    }
    void Over() {
        if (m_pOwner) m_pOwner->m_bBossBoxDone = true;
    }

  private:
    CGameControler* m_pOwner = nullptr;
};

}  // namespace

namespace bosses {

float BoxLandingHeight(int level) {
    if (level == 30) return 180;
    if (level >= 56) return 110;
    return 100;
}

}  // namespace bosses

// The rest of a boss's death once every monster is gone: the hero's state, the arena emptied of
// its scene objects for the boxes to come.
void CGameControler::BossBoxOpened() {
    BossEffectsClear();
    m_fRightLimit = 0;  // no boss holds the hero back any more (there may have been a second one)
    m_bBossBoxDone = false;
    m_bWinCountdown = false;
    m_iWinFrames = bosses::kBoxRainFirst;
    m_iBoxesLanded = 0;
    if (m_pControlMenu) m_pControlMenu->SetType(0);
    for (const auto& b : m_vBoxDowns)
        if (b->node) b->node->removeFromParent(true);
    m_vBoxDowns.clear();
    if (m_pFrontground) {
        std::vector<MapObject>& objects = m_pFrontground->GetMapObjects();
        for (MapObject& o : objects) {
            for (engine::Node** n : {&o.state1, &o.state2, &o.state3}) {
                if (!*n) continue;
                (*n)->stopAllActions();
                (*n)->removeFromParent(true);
                *n = nullptr;
            }
        }
        objects.clear();
        objects.reserve(kBlankObjects);
    }
}

// One frame of the box rain: the boxes fall and land as scene objects; between the countdown's
// 450 and 300 a new one starts every 10 frames, and at 330 the reward layout comes.
void CGameControler::BossBox() {
    engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
    const float land = bosses::BoxLandingHeight(m_iLevel + (GameApp::levels_state == 1 ? 30 : 0));
    size_t i = 0;
    while (i < m_vBoxDowns.size()) {
        BoxDown& b = *m_vBoxDowns[i];
        b.y -= kBoxFall;
        if (b.node) b.node->setPosition(b.x, b.y);
        if (b.y >= land) {
            ++i;
            continue;
        }
        if (m_pFrontground && m_iBoxesLanded < kBlankObjects) {
            MapObject box;
            box.id = 1;
            box.x = b.x;
            box.y = b.y;
            box.image = "Tile/xiangzi.png";
            box.width = kBoxWidth;
            box.height = kBoxHeight;
            box.item = -1;
            m_pFrontground->GetMapObjects().push_back(box);
            ++m_iBoxesLanded;
        }
        if (b.node) b.node->removeFromParent(true);
        m_vBoxDowns.erase(m_vBoxDowns.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const int count = m_iWinFrames;
    if (count < bosses::kBoxRainLast || count > bosses::kBoxRainFirst || count % 10 != 0) return;
    if (count == bosses::kRewardAt) {
        if (world) world->removeChildByTag(bosses::kRewardParticlesTag, true);
        // The HUD's buttons share the tag: the layout is kept by pointer, never looked up by it.
        if (m_pBossBoxLayer) m_pBossBoxLayer->removeFromParent(true);
        engine::RefPtr<ccbBossBox> reward = MenuLayoutLayer::Load<ccbBossBox>("26.ccbi", "ccbBossBox");
        reward->setOwner(this);
        reward->setPosition(-60, 80);
        reward->setScale(0.9f);
        addChild(reward, 4, bosses::kBossBoxTag);
        m_pBossBoxLayer = reward.get();
    }
    auto box = std::make_unique<BoxDown>();
    box->x = static_cast<float>(engine::randomMod(800)) + (m_iMapWidth - 1) * 800.0f;
    box->y = 480;
    if (world) {
        if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create("Tile/xiangzi.png")) {
            s->setPosition(box->x, box->y);
            world->addChild(s, 3, -1);
            box->node = s.get();
        }
    }
    m_vBoxDowns.push_back(std::move(box));
}

// Main loop step 7 while the boss box is open: the rain, the countdown, and the end of the battle
// once the reward layout is done (or, should it never say so, a while after the rain).
bool CGameControler::BossBoxRun() {
    BossBarRefresh();
    if (!m_bBossBoxOpen || m_bBattleEnded) return false;
    BossBox();
    --m_iWinFrames;
    if (!m_bBossBoxDone && m_iWinFrames < bosses::kBoxRainLast - bosses::kRewardGrace) {
        engine::log("boss box: the reward layout never ended, the battle ends without it");
        m_bBossBoxDone = true;
    }
    if (!m_bBossBoxDone) return false;
    if (HasEndStory())
        ShowEndStory();
    else
        Win(0);
    return true;
}

// The end of the boss entrance: the camera is free, the monsters met on the way are gone (a boss
// that already came in while the camera panned stays: without it the arena could not be won), the
// banner goes and the hero moves again.
void CGameControler::BossMovie(float) {
    m_bCameraPan = false;
    const size_t before = m_vMonsters.size();
    m_vMonsters.erase(std::remove_if(m_vMonsters.begin(), m_vMonsters.end(),
                                     [this](const std::unique_ptr<MonsterInfomation>& m) {
                                         const bool boss = IsGatedBossKind(m->kind) || HasBossBar(m->kind);
                                         if (!boss) {
                                             // Its bodies leave the map (the record's end) and the set.
                                             monster_stages::LeaveMonsterSet(*m);
                                             ForgetSkillTarget(m.get());
                                         }
                                         return !boss;
                                     }),
                      m_vMonsters.end());
    if (m_vMonsters.size() != before) ++m_iMonsterGeneration;
    removeChildByTag(kBossBannerTag, true);
    m_bHeroFrozen = false;
}

// The beams and the laser go with their boss, and so does the prison of its beam.
void CGameControler::BossEffectsClear() {
    for (engine::RefPtr<engine::Node>& beam : m_pBeamEffects) {
        if (beam) beam->removeFromParent(true);
        beam.reset();
    }
    if (m_pLaser) {
        m_pLaser->stopAllActions();
        m_pLaser->removeFromParent(true);
    }
    m_pLaser.reset();
    if (m_iBossPrisonFrames > 0) {
        m_iBossPrisonFrames = 0;
        m_bInPrison = false;
    }
}

// The prison of kind 8's beam lasts its frames (a heal box lets the hero out earlier).
void CGameControler::BossPrisonStep() {
    if (m_iBossPrisonFrames <= 0) return;
    if (!m_bInPrison) {
        m_iBossPrisonFrames = 0;
        return;
    }
    CreateInPrisonPlist();
    if (--m_iBossPrisonFrames == 0) m_bInPrison = false;
}

// A boss's death: every monster's bodies and parts leave the hero's monster set before the records go.
void CGameControler::BossMonstersLeaveSet() {
    for (const auto& m : m_vMonsters) monster_stages::LeaveMonsterSet(*m);
}

// The big boss bar (its frame on the controller, tag 19, made with the boss) follows what the hits
// and heals set: one tag lookup a frame.
void CGameControler::BossBarRefresh() {
    engine::Node* frame = getChildByTag(kBossBarFrameTag);
    if (!frame) return;
    const float percent = static_cast<float>(std::clamp(m_iBossBarPercent, 0, 100));
    for (const auto& child : frame->children()) {
        if (auto* bar = dynamic_cast<engine::ProgressBar*>(child.get())) {
            if (bar->percentage() != percent) bar->setPercentage(percent);
            return;
        }
    }
}
