// Monsters: the kind catalogue, the level multipliers, spawning from the map's spawn list and the
// escort waves, summons, falling rocks, culling, death and removal, and the monsters in the dump.
// Behaviour and the flying pieces are in monster_behaviour.cpp; preloading and the hero's monster
// set in monster_set.cpp.
#include "game/battle/monsters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/actions.h"
#include "engine/core/node.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/tilemap/tile_map.h"
#include "game/app/game_app.h"
#include "game/battle/bosses.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "game/battle/hud.h"
#include "game/battle/map_layers.h"
#include "game/battle/monster_stages.h"
#include "game/data/items_configs.h"
#include "game/ui/common.h"

namespace {

// The eighteen kinds. Columns: armature, boss bar, half width, height, health, damage, speed,
// aggro range, cool-down, appear delay, first movement, revives, score, hit stun, hit movement,
// death movement, explosion death movement, loop frames.
constexpr MonsterKind kKinds[kMonsterKinds] = {
    {"js1dz", false, 40, 80, 100, 8, 0.8f, 200, 65, 65, 4, false, 100, 25, 5, 3, 2, 60},
    {"js2dz", false, 40, 80, 120, 11, 0, 300, 90, 0, 0, false, 160, 25, 5, 4, 3, 60},
    {"js4dz", false, 40, 80, 180, 13, 1.5f, 200, 80, 0, 4, false, 200, 25, 5, 3, 2, 60},
    {"js5dz", false, 40, 80, 200, 15, 1.0f, 200, 80, 65, 4, true, 240, 25, 5, 3, 2, 60},
    {"js3dz", false, 40, 80, 150, 14, 1.2f, 200, 75, 65, 4, true, 220, 25, 5, 3, 2, 60},
    {"jsboss1dz", true, 50, 100, 10080, 30, 1.0f, 800, 105, 65, 7, false, 400, 0, 6, 8, 8, 40},
    {"js9dz", false, 65, 53, 100, 11, 2.5f, 200, 90, 0, 0, false, 160, 25, 4, 3, 2, 60},
    {"js10dz", false, 60, 60, 100, 11, 2.0f, 400, 130, 0, 0, false, 160, 25, 4, 3, 2, 18},
    {"jsboss2_shenti", true, 80, 100, 10020, 35, 0, 800, 230, 0, 0, false, 600, 0, -1, 3, 2, 40},
    {"js7dz", false, 40, 80, 250, 18, 1.5f, 200, 90, 65, 4, false, 300, 25, 5, 3, 2, 60},
    {"js8dz", false, 40, 80, 100, 18, 0.5f, 300, 80, 0, 0, false, 300, 25, 3, 4, 4, 60},
    {"js6dz", false, 40, 80, 100, 25, 0.8f, 300, 70, 65, 0, false, 100, 25, 3, 4, 4, 60},
    {"jsboss3", true, 40, 120, 9800, 30, 0, 800, 130, 0, 4, false, 600, 0, -1, 9, 8, 60},
    {"jsboss4", true, 80, 120, 10000, 40, 1.0f, 800, 110, 0, 0, false, 600, 0, -1, 12, 12, 60},
    {"jsboss5", true, 190, 120, 80000, 10, 0, 800, 0, 0, 0, false, 0, 0, -1, 9, 9, 60},
    {"js11dz", true, 40, 80, 5500, 25, 1.5f, 800, 108, 65, 3, false, 600, 10, 4, 6, 5, 60},
    {"jsboss5_feiji", false, 30, 60, 800, 5, 1.0f, 800, 0, 0, 0, false, 0, 0, -1, 4, 4, 60},
    {"jsboss6", true, 40, 120, 2666, 45, 3.0f, 800, 0, 0, 0, false, 600, 0, -1, 7, 7, 60},
};

// The boss bar on the controller.
constexpr int kBossBarTag = 19;
// Warning marks of falling rocks sit this far below and left of where the rock starts.
constexpr float kRockRainDrop = 370;
// A monster that fell this far below the map's bottom is gone.
constexpr float kLostBelow = -300;

// Takes the node out of the scene before letting go of the reference, because the scene keeps the
// node alive on its own and a bare reset would leave it on screen. Null is accepted, so it can be
// called again on something already dropped.
void Drop(engine::RefPtr<engine::Node>& node) {
    if (node) node->removeFromParent(true);
    node.reset();
}
// The same for members held as a derived type: a RefPtr<T> cannot bind to the RefPtr<Node>& that
// Drop takes, and Drop has to reset the caller's own pointer.
template <class T>
void DropAs(engine::RefPtr<T>& node) {
    if (node) node->removeFromParent(true);
    node.reset();
}

// A sprite running a numbered frame animation at `at` on `parent`; `remove` takes it away at the end.
engine::RefPtr<engine::Sprite> FrameAnimation(engine::Node* parent, const std::string& prefix, int count,
                                              float delay, engine::Vec2 at, engine::Vec2 anchor, int z,
                                              bool loop, bool remove) {
    // Null comes back without a parent or when the animation cannot be made, so callers that keep
    // the result test it. With `remove` the sprite detaches itself after its last frame, and such
    // callers ignore the result.
    if (!parent) return nullptr;
    engine::RefPtr<engine::Sprite> s = common::CreateAnimation(
        prefix + "1.png", at, anchor, prefix, count, {}, loop, false, delay,
        remove ? common::AnimationCallback([](engine::Node* n) { n->removeFromParent(true); }) : nullptr);
    if (s) parent->addChild(s, z, -1);
    return s;
}

}  // namespace

// A kind out of range falls back to record 0, so the reference is always valid and callers need no
// check before reading it. CreateMonster and SummonMonster still refuse bad kinds themselves, so
// that no stray kind 0 appears.
const MonsterKind& MonsterCatalogue(int kind) {
    return kKinds[IsMonsterKindValid(kind) ? kind : 0];
}

// These kinds wait in SpawnStep until the screen has reached the end of the map. Kind 15 has a
// boss bar but is not in the list, and kind 16 has neither, so this is not the same question as
// the catalogue's bossBar.
bool IsGatedBossKind(int kind) {
    return kind == 5 || kind == 8 || kind == 12 || kind == 13 || kind == 14 || kind == 17;
}

// Erasing a record from m_vMonsters is enough to clear its nodes from the map. hpBar is only
// reset, because it is a child of hpBarFrame and leaves with it. The hero's monster set is not
// touched here, so a record with a body has to go through LeaveMonsterSet first, as DeathStep
// does.
MonsterInfomation::~MonsterInfomation() {
    Drop(rockSprite);
    Drop(rockShadow);
    Drop(effectSprite);
    Drop(stateSprite);
    DropAs(hpBarFrame);
    hpBar.reset();
    DropAs(armature);
    DropAs(partArmature1);
    DropAs(partArmature2);
    DropAs(partArmature3);
    DropAs(damageLabel);
    DropAs(critBadge);
}

Chopper::~Chopper() {
    Drop(sprite);
}

// -------------------------------------------------------------------------------------------------
// Level multipliers.
// -------------------------------------------------------------------------------------------------

float CGameControler::CreateNum(int a, int b) {
    // Draws a multiplier in tenths, both ends included: 8 and 12 give r % 5, so 0.8, 0.9, 1.0, 1.1
    // or 1.2. A negative a becomes 0 and b is raised to at least a, which keeps the divisor at 1
    // or more. The generator is seeded again from the whole second on each call.
    a = std::max(a, 0);
    b = std::max(b, a);
    engine::seedRandom(static_cast<unsigned>(engine::clock().nowSeconds()));
    const int r = engine::randomInt();
    return static_cast<float>(a + r % (b - a + 1)) / 10.0f;
}

// Fills the five strength numbers, in tenths, so 10 means strength 1. Slots 0 and 1 bound the
// health multiplier and slots 2 and 3 the damage multiplier. The defaults go in first, so that a
// missing record or a bad entry still leaves usable values. Level type 10 reads record 30 whatever
// m_iLevel is.
void CGameControler::LoadMonsterAdd() {
    for (int& v : m_iMonsterAdd) v = 10;
    const int index = m_iLevelType == 10 ? 30 : m_iLevel;
    if (index < 0) return;
    const bool hell = GameApp::levels_state == 1;
    const char* file = hell ? "config/hell_levels.xml" : "config/levels.xml";
    const std::string* text = nullptr;
    if (hell) {
        if (const Hell_Levels* r = ItemsConfigs::GetInstance()->FindHellLevels(index)) text = &r->monsteradd;
    } else if (const Levels* r = ItemsConfigs::GetInstance()->FindLevels(index)) {
        text = &r->monsteradd;
    }
    if (!text) {
        engine::log("monsters: %s has no record %d, monster strength 1", file, index);
        return;
    }
    int item = 0;
    const char* p = text->c_str();
    bool bad = false;
    while (item < 5 && *p) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        // A number must run right up to a bar or the end of the text. A bad entry still uses up
        // its slot, so the later ones keep their places: "12|x|9|9|9" gives 12, 10, 9, 9, 9.
        // Moving to the next bar, or to the end when there is none, also guarantees that the loop
        // ends.
        if (end == p || (*end != '|' && *end != '\0')) {
            bad = true;
            const char* bar = std::strchr(p, '|');
            p = bar ? bar + 1 : p + std::strlen(p);
            ++item;
            continue;
        }
        // A number out of range is clamped, not replaced by the default: 1500 becomes 1000 and -3
        // becomes 0. Zero is allowed, which is why the health computed from it is held at 1 or
        // more.
        if (v < 0 || v > 1000) {
            bad = true;
            v = std::clamp<long>(v, 0, 1000);
        }
        m_iMonsterAdd[item++] = static_cast<int>(v);
        p = *end == '|' ? end + 1 : end;
    }
    if (bad || item < 5)
        engine::log(
            "monsters: %s record %d monsteradd \"%s\" is not five numbers 0..1000; 10 used for the rest",
            file, index, text->c_str());
}

// The fraction is cut off, not rounded. For kind 1 (damage 11) with both bounds at 15 the hit is
// 16.5, so 16; in skill state 13 it is 8.25, so 8. The multiplier is drawn anew for each hit.
int CGameControler::HeroDamage(const MonsterInfomation& m) {
    const double mult = CreateNum(MonsterAdd(2), MonsterAdd(3));
    const double damage = MonsterCatalogue(m.kind).damage;
    if (m.skillState == 13) return static_cast<int>(damage * 0.5 * mult);
    return static_cast<int>(damage * mult);
}

// -------------------------------------------------------------------------------------------------
// Creation.
// -------------------------------------------------------------------------------------------------

namespace {

// The small bar over a monster (hidden until it is hit).
void AddSmallBar(MonsterInfomation& m, engine::Node* world) {
    if (!world) return;
    engine::RefPtr<engine::Sprite> frame = engine::Sprite::create("Monster/xue1.png");
    if (!frame) return;
    frame->setAnchorPoint({0.5f, 0.5f});
    // The frame's centre sits 50 above the top of the monster. The fill is a child of the frame,
    // so moving or hiding the frame is enough for both.
    frame->setPosition(m.x, m.y + m.height + 50);
    frame->setVisible(false);
    world->addChild(frame, 3, -1);
    if (engine::RefPtr<engine::ProgressBar> bar = common::CreateFillBar("Monster/xue2.png")) {
        bar->setAnchorPoint({0, 0});
        bar->setPosition(0, 0);
        frame->addChild(bar, 0, -1);
        m.hpBar = bar;
    }
    m.hpBarFrame = frame;
}

}  // namespace

void CGameControler::PlayMonster(MonsterInfomation& m, int index, int frames, int loop) {
    // A negative index leaves the running movement alone. The catalogue uses -1 as the hit
    // movement of several bosses, so they are not interrupted.
    if (m.armature && index >= 0) m.armature->animation().playByIndex(index, -1, frames, loop);
}

namespace {

// Common set-up of a new record: catalogue size and values, the body on the map.
void MakeBody(CGameControler& c, MonsterInfomation& m) {
    // Ordinary monsters get here on creation, but a falling rock only when it lands, so a falling
    // record has no armature. The position must be final before the call, since both the body and
    // the facing are taken from it.
    const MonsterKind& k = MonsterCatalogue(m.kind);
    m.appearDelay = k.appearDelay;
    m.canRevive = k.revives ? 1 : 0;
    m.anim = k.firstAnim;
    m.attackTimer = 0;
    // Turns the monster towards the hero: -1 when it stands to his right, otherwise 1. The same
    // number is used as the horizontal scale, which mirrors the armature.
    m.dir = m.x > c.m_fHeroX ? -1 : 1;
    engine::Node* world = c.m_pFrontground ? c.m_pFrontground->GetWorld() : nullptr;
    m.armature = g_pHero->CreateMonster(m.kind, m.x, m.y, world);
    if (m.armature) {
        m.armature->setScaleX(static_cast<float>(m.dir));
        CGameControler::PlayMonster(m, m.anim, k.loopFrames, engine::kLoopFromFile);
    }
}

// A falling rock (kind 4) starting at (x, y): the warning mark where it will come down.
void StartRock(CGameControler& c, MonsterInfomation& m, float dist) {
    m.falling = 1;
    m.vy = -1.5f;
    m.fallDelay = 100;
    m.dropDist = dist;
    engine::Node* world = c.m_pFrontground ? c.m_pFrontground->GetWorld() : nullptr;
    // The mark lies half as far to the left as it lies below, because RockStep moves x by half of
    // each vertical step. A rock starting at (1000, 480) with dist 370 gets its mark at (815,
    // 110). Changing the slope of the fall means changing this too.
    m.rockShadow = FrameAnimation(world, "Animation/rock/c", 4, 0.1f, {m.x - dist / 2, m.y - dist},
                                  {0.5f, 0.5f}, 2, true, false);
}

// An extra body of a boss (kind 8's parts, kind 17's ghosts) on the monster's parent, in the set.
engine::RefPtr<engine::Armature> ExtraBody(const MonsterInfomation& m, const char* name, float x, float y) {
    // The extra body is put on the parent of the main armature, so MakeBody must have run before.
    // It also joins the hero's monster set, and LeaveMonsterSet has to take it out again; a body
    // kept in another member would have to be added there.
    engine::RefPtr<engine::Armature> a = engine::Armature::create(name);
    if (!a) return nullptr;
    a->setPosition(x, y);
    if (m.armature && m.armature->parent()) m.armature->parent()->addChild(a, 3, -1);
    if (CHero* hero = g_pHero->GetHero()) hero->SetMonster(a.get());
    return a;
}

// The timers, parts and flags a boss starts with (its fight itself is the bosses' work).
void SetUpBoss(CGameControler& c, MonsterInfomation& m) {
    auto timers = [&m](int t1, int t2, int t3, int t4, int t5, int t6) {
        m.bossTimer1 = t1, m.bossTimer2 = t2, m.bossTimer3 = t3;
        m.bossTimer4 = t4, m.bossTimer5 = t5, m.bossTimer6 = t6;
    };
    switch (m.kind) {
        case 5:
            timers(200, 200, 1, 0, 0, 0);
            break;
        case 8: {
            timers(100, 110, 120, 510, 500, 490);
            // Each of the three parts gets the full health of the kind, with one draw shared by
            // all: a multiplier of 1.5 gives 15030 per part. This replaces the hp that
            // CreateMonster has set, while maxHp keeps its value.
            const int part = std::max(1, static_cast<int>(MonsterCatalogue(8).health *
                                                          c.CreateNum(c.MonsterAdd(0), c.MonsterAdd(1))));
            m.partHp1 = m.partHp2 = m.partHp3 = part;
            m.hp = 1;  // its health lives in the parts
            m.partArmature1 = ExtraBody(m, "jsboss2_du", m.x - 53, m.y + 62);
            m.partArmature2 = ExtraBody(m, "jsboss2_zhu", m.x - 10, m.y + 66);
            m.partArmature3 = ExtraBody(m, "jsboss2_hou", m.x + 20, m.y + 66);
            for (engine::Armature* a : {m.partArmature1.get(), m.partArmature2.get(), m.partArmature3.get()})
                if (a) a->animation().playByIndex(0, -1, 60, engine::kLoopFromFile);
            break;
        }
        case 12:
            // The fourth timer starts at 3, 4 or 5, and the sixth holds the starting height cut to
            // a whole number, not a countdown.
            timers(5000, 200, 0, 3 + engine::randomMod(3), 0, static_cast<int>(m.y));
            m.hittable = 0;  // only while it attacks (boss_behaviour.cpp)
            break;
        case 13:
            timers(400, 270, 100, 100, 0, 0);
            break;
        case 14:
            timers(0, 400, 200, 0, 11000, 100);
            break;
        case 16:
            timers(100, 400, 300, 0, 0, 50);
            m.bossTimer7 = engine::randomMod(200);
            break;
        case 17:
            timers(1000, 200, 800, 2500, 0, 0);
            m.partArmature1 = ExtraBody(m, "jsboss6", m.x + 20, m.y + 170);
            m.partArmature2 = ExtraBody(m, "jsboss6", m.x - 720, m.y + 170);
            for (engine::Armature* a : {m.partArmature1.get(), m.partArmature2.get()}) {
                if (!a) continue;
                // Both extra bodies start hidden and half transparent (128 of 255).
                a->setVisible(false);
                a->setOpacity(128);
                a->setScale(0.8f);
            }
            // Mirrors the second body. This has to follow the loop, because setScale sets both
            // axes and would undo the negative x.
            if (m.partArmature2) m.partArmature2->setScaleX(-0.8f);
            break;
        default:
            break;
    }
}

}  // namespace

// Builds a monster from a spawn record and hands it to m_vMonsters, which owns it. The returned
// pointer stays good while the vector grows, because the vector holds unique_ptrs, but it dies
// when the record is erased. Null means the kind was invalid and nothing was added.
MonsterInfomation* CGameControler::CreateMonster(const MonsterObject& spawn) {
    if (!IsMonsterKindValid(spawn.kind)) {
        engine::log("monsters: spawn record %d has kind %d outside 0..17, skipped", spawn.id, spawn.kind);
        return nullptr;
    }
    const MonsterKind& k = MonsterCatalogue(spawn.kind);
    auto m = std::make_unique<MonsterInfomation>();
    m->kind = spawn.kind;
    // The map x of the screen's left edge: where the hero is on the map minus where he is on the
    // screen.
    const float left = m_fHeroX - m_fScreenX;
    if (m_iLevelType == 2) {
        // Level type 2 ignores the record's x and lets monsters walk in from 40 beyond either end
        // of the map: -40, or 2440 on a map three screens wide.
        m->x = spawn.toward == 0 ? -40.0f : m_iMapWidth * 800.0f + 40;
    } else {
        float x = spawn.x;
        // A range of 100 shifts x by -50 to 49. The clamp then keeps the monster at least 50
        // inside both edges of the 800 wide screen, even if the record lies outside it.
        if (spawn.range > 0) x += static_cast<float>(engine::randomMod(spawn.range) - spawn.range / 2);
        m->x = std::clamp(x, left + 50, left + 750);
    }
    m->y = spawn.y;
    m->spawnX = m->x;
    m->spawnY = m->y;
    m->halfWidth = k.halfWidth;
    m->height = k.height;
    // Kept at 1 or more, since a multiplier of 0 is possible and would create a monster without
    // health.
    m->hp = m->maxHp = std::max(1, static_cast<int>(k.health * CreateNum(MonsterAdd(0), MonsterAdd(1))));
    engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
    if (k.bossBar) {
        // There is one boss bar on the controller, found by its tag, so a newer boss takes the
        // place of the older one's bar.
        removeChildByTag(kBossBarTag);
        if (engine::RefPtr<engine::Sprite> frame = engine::Sprite::create("Monster/shang.png")) {
            frame->setPosition(520, 400);
            if (engine::RefPtr<engine::Sprite> back = engine::Sprite::create("Monster/xia.png")) {
                back->setPosition(231, 20);
                frame->addChild(back, -2, -1);
            }
            if (engine::RefPtr<engine::ProgressBar> bar = common::CreateFillBar("Monster/zhong.png")) {
                bar->setAnchorPoint({0, 0});
                bar->setPosition(8, 0);
                frame->addChild(bar, -1, -1);
            }
            addChild(frame, 0, kBossBarTag);
        }
    } else {
        AddSmallBar(*m, world);
    }
    // A rock gets its values now but no body; RockStep calls MakeBody when it lands.
    if (m->kind == 4) {
        StartRock(*this, *m, spawn.dist);
        m->appearDelay = k.appearDelay;
        m->canRevive = 1;
        m->anim = k.firstAnim;
    } else {
        MakeBody(*this, *m);
    }
    // Must follow MakeBody, because the extra bodies of kinds 8 and 17 hang on the parent of the
    // main armature.
    SetUpBoss(*this, *m);
    // A boss where no boss belongs still fights and ends the battle when it dies (bosses.cpp).
    if (IsGatedBossKind(m->kind) && m_iLevelType != 5 && m_iLevelType != 10)
        engine::log("monsters: boss kind %d in level %d, which is no boss level", m->kind, m_iLevel);
    // The limit moves to the left of the boss's centre. Kind 14 has a half width of 190, so x -
    // 195 lies 5 clear of its side; for kind 8 the limit lies inside its half width of 80. The x
    // used is the clamped one, not the record's.
    if (m->kind == 14) m_fRightLimit = m->x - 195;
    if (m->kind == 8) m_fRightLimit = m->x - 10;
    m_vMonsters.push_back(std::move(m));
    return m_vMonsters.back().get();
}

// Unlike CreateMonster, this takes the position as given, sets hp from the catalogue without the
// level multiplier, and adds the small bar even for kinds with a boss bar. A kind 4 falls as a
// rock only when rockDrop is positive; otherwise it appears with its body at once.
MonsterInfomation* CGameControler::SummonMonster(int kind, float x, float y, float rockDrop) {
    if (!IsMonsterKindValid(kind)) {
        engine::log("monsters: summon of kind %d outside 0..17 ignored", kind);
        return nullptr;
    }
    const MonsterKind& k = MonsterCatalogue(kind);
    auto m = std::make_unique<MonsterInfomation>();
    m->kind = kind;
    m->x = m->spawnX = x;
    m->y = m->spawnY = y;
    m->halfWidth = k.halfWidth;
    m->height = kind == 16 ? 0 : k.height;
    m->hp = m->maxHp = k.health;
    AddSmallBar(*m, m_pFrontground ? m_pFrontground->GetWorld() : nullptr);
    if (kind == 4 && rockDrop > 0) {
        StartRock(*this, *m, rockDrop);
        m->canRevive = 1;
        m->anim = k.firstAnim;
        m->appearDelay = k.appearDelay;
    } else {
        MakeBody(*this, *m);
        // Summoned monsters face left whichever side the hero is on, so this has to come after
        // MakeBody, which has just turned them towards him.
        m->dir = -1;
        if (m->armature) m->armature->setScaleX(-1);
        // Halts the movement that MakeBody has just started for kind 16.
        if (kind == 16 && m->armature) m->armature->animation().stop();
        SetUpBoss(*this, *m);
    }
    m_vMonsters.push_back(std::move(m));
    return m_vMonsters.back().get();
}

// -------------------------------------------------------------------------------------------------
// Culling.
// -------------------------------------------------------------------------------------------------

bool CGameControler::SetVisible(engine::Node* armature, float x, float y) {
    // Measured from the middle of the 800 wide screen, so the body is shown up to 20 beyond its
    // left and right edges. Further out it is hidden but may stay active: with the left edge at 0,
    // a monster at x 900 (dx 500) is hidden and still runs, while one at 1250 (dx 850) stands
    // still. In level type 2 monsters run at any distance. A null armature changes nothing in the
    // result.
    const float dx = std::fabs(x - (m_fHeroX - m_fScreenX) - 400);
    const float dy = std::fabs(y - m_fHeroY);
    if (dx < 420 && dy < 480) {
        if (armature) armature->setVisible(true);
        return true;
    }
    if (armature) armature->setVisible(false);
    return (dx < 800 && dy < 600) || m_iLevelType == 2;
}

// -------------------------------------------------------------------------------------------------
// Spawning.
// -------------------------------------------------------------------------------------------------

namespace {

// The delay before the next repeat of a record, in frames.
int RepeatDelay(const MonsterObject& s) {
    // One unit is 50 frames, and the upper bound is left out: 2 and 5 give 100, 150 or 200 frames.
    // When the bounds are equal or reversed the lower one is used, which also keeps randomMod from
    // getting zero or less.
    if (s.timeMax <= s.timeMin) return std::max(s.timeMin, 0) * 50;
    return (engine::randomMod(s.timeMax - s.timeMin) + s.timeMin) * 50;
}

}  // namespace

namespace monster_stages {

// Walks the spawn list; the first record that is ready spawns one monster.
void SpawnStep(CGameControler& c) {
    if (!c.m_pFrontground) return;
    auto& list = c.m_pFrontground->GetSpawnList();
    const float left = c.m_fHeroX - c.m_fScreenX;
    const bool escort = c.m_iLevelType == 2;
    // Gated bosses wait until the screen's left edge passes this line. With a map three screens
    // wide it is 1.6 * 800 = 1280, which is 320 before the last screen begins.
    const float bossLine = (c.m_iMapWidth - 1.4f) * 800;
    float mapHeight = 0;
    if (engine::TileMap* map = c.m_pFrontground->GetTileMap())
        mapHeight = map->mapSize().height * map->tileSize().height;
    for (size_t i = 0; i < list.size(); ++i) {
        MonsterObject& s = *list[i];
        // Outside level type 2 a record must lie on the current screen and within 300 of the
        // hero's height. The delay is counted below these tests, so a record pauses while he is
        // elsewhere.
        if (!escort && (s.x > left + 800 || s.x < left || std::fabs(s.y - c.m_fHeroY) > 300)) continue;
        if (IsGatedBossKind(s.kind) && left < bossLine) continue;
        if (c.m_iLevel == 30 && s.kind == 17 && c.m_fHeroY < mapHeight - 480) continue;
        if (s.area != c.m_iArea) continue;
        // A delay of 3 uses up three frames and the monster comes on the fourth. Records share the
        // frames and count down side by side, except that those behind a record that spawns miss
        // that frame.
        if (s.delay > 0) {
            --s.delay;
            continue;
        }
        c.CreateMonster(s);
        // count is the number of repeats after this spawn: 2 gives three monsters in all, 0 drops
        // the record, and a negative count repeats without end. The erase destroys s, so s is only
        // touched in the other branch.
        if (s.count == 0) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            if (s.count > 0) --s.count;
            if (s.timeMax == 0)
                s.delay = 0;
            else if (!escort)
                s.delay = RepeatDelay(s);
        }
        // Leaving after one spawn keeps it to one monster per frame, and means the loop never goes
        // on over a list that has just been shortened.
        return;
    }
}

// The summon request of the bosses: a rock rain (5) or one monster of kind request - 1.
void SummonStep(CGameControler& c) {
    const int request = c.m_iSummonRequest;
    if (request == 0) return;
    // Cleared before it is carried out, so that one request is served once.
    c.m_iSummonRequest = 0;
    if (request == 5) {
        const int rocks = 3 + engine::randomMod(3);
        for (int i = 0; i < rocks; ++i) {
            // Rocks start 200 to 599 into the last screen: on a map three screens wide, x from
            // 1800 to 2199.
            const float x = static_cast<float>(engine::randomMod(400) + 200 + (c.m_iMapWidth - 1) * 800);
            if (MonsterInfomation* m = c.SummonMonster(4, x, 480, kRockRainDrop)) m->hp = m->maxHp = 150;
        }
        return;
    }
    // Request 1 is kind 0, and so on. Kind 4 cannot be asked for alone, because its number, 5,
    // stands for the rock rain.
    c.SummonMonster(request - 1, static_cast<float>(c.m_iSummonX), static_cast<float>(c.m_iSummonY));
}

}  // namespace monster_stages

// Runs the escort waves, one step per call, and acts only once the spawn list and the monsters are
// both gone. After wave 1 it first sets m_iWave to 2 and a pause of 250, then counts that down,
// then loads wave 2. m_iLastWave remembers the loaded wave and so tells "just finished" from
// "ready to load".
void CGameControler::MonsterFresh() {
    if (m_iLevelType != 2 || !m_pFrontground) return;
    if (!m_pFrontground->GetSpawnList().empty() || !m_vMonsters.empty()) return;
    if (m_iWavePause > 0) {
        --m_iWavePause;
        return;
    }
    if (m_iWave == m_iLastWave) {
        ++m_iWave;
        m_iWavePause = 250;
        return;
    }
    auto& list = m_pFrontground->GetSpawnList();
    int delay = 0;
    bool first = true;
    const std::string file =
        m_pFrontground->GetTileMap() ? m_pFrontground->GetTileMap()->fileName() : std::string("(no map)");
    int index = 0;
    for (const engine::PropertyMap& o : m_pFrontground->GetSpawnGroup()->objects()) {
        ++index;
        if (o.intForKey("wave") != m_iWave) continue;
        // The last two digits of the id, less one, give the kind: 203 is kind 2. An id ending in
        // 00 gives -1 and is skipped.
        const int kind = o.intForKey("id") % 100 - 1;
        if (!IsMonsterKindValid(kind)) {
            engine::log("monsters: %s wave object %d has id %d (kind %d outside 0..17), skipped",
                        file.c_str(), index, o.intForKey("id"), kind);
            continue;
        }
        int num = o.intForKey("num");
        if (num < 0 || num > 100) {
            engine::log("monsters: %s wave object %d asks for %d monsters, clamped to 0..100", file.c_str(),
                        index, num);
            num = std::clamp(num, 0, 100);
        }
        for (int n = 0; n < num; ++n) {
            auto s = std::make_unique<MonsterObject>();
            s->y = o.floatForKey("y");
            s->kind = kind;
            s->toward = o.intForKey("toward");
            // Each record spawns once, and num is met by making that many records. The x is left
            // unset because CreateMonster places monsters of level type 2 by `toward` alone.
            s->count = 0;
            s->area = 0;
            // Delays add up across the whole wave, since SpawnStep counts the records down side by
            // side. With draws of 30 and 70 the first record waits 80 and the second 80 + 120 =
            // 200; without the sum they would come almost together.
            delay = (first ? 0 : delay) + 50 + engine::randomMod(100);
            first = false;
            s->delay = delay;
            s->id = static_cast<int>(list.size());
            list.push_back(std::move(s));
        }
    }
    m_iLastWave = m_iWave;
    // Six levels make a chapter: level 20 is chapter 3, with 4 waves. The table only limits the
    // announcement below; the wave's monsters have been queued by then in any case.
    const int chapter = m_iLevel >= 0 ? m_iLevel / 6 : 0;
    static constexpr int kWaves[6] = {3, 3, 3, 4, 3, 100};
    const int waves = kWaves[std::clamp(chapter, 0, 5)];
    if (m_iWave <= waves && m_pGameStart) m_pGameStart->Wave(m_iWave);
}

// -------------------------------------------------------------------------------------------------
// Falling rocks, death and removal.
// -------------------------------------------------------------------------------------------------

namespace monster_stages {

// One frame of a falling rock. Removed when it met the hero.
Step RockStep(CGameControler& c, size_t index) {
    // A rock passes through three phases: the warning, the fall, and either a hit on the hero or a
    // landing that turns it into a normal monster. It moves in none of the warning frames, not
    // even the one that creates its sprite.
    MonsterInfomation& m = *c.m_vMonsters[index];
    engine::Node* world = c.m_pFrontground ? c.m_pFrontground->GetWorld() : nullptr;
    if (m.fallDelay > 0) {
        if (--m.fallDelay > 0) return Step::Next;
        GameApp::AudioPlayEffect("MS/Sound/EfRock.mp3");
        if (engine::RefPtr<engine::Sprite> rock =
                FrameAnimation(world, "Animation/rock/", 4, 0.1f, {m.x, m.y}, {0.5f, 0.5f}, 2, true, false)) {
            rock->setScale(0.2f);
            rock->runAction(engine::scaleTo(1, 1.2f));
            m.rockSprite = rock;
        }
        if (m.rockShadow) {
            if (auto* mark = dynamic_cast<engine::Sprite*>(m.rockShadow.get())) {
                mark->stopAllActions();
                common::RunNewAnimation(mark, "Animation/rock/b", 3, {}, true, false, 0.2f);
            }
        }
        return Step::Next;
    }
    // Speed grows by 0.8 a frame: the first step is -2.3 down and -1.15 sideways. Keep the half in
    // step with the mark placed by StartRock.
    m.vy -= 0.8f;
    m.y += m.vy;
    m.x += m.vy / 2;
    if (m.rockSprite) m.rockSprite->setPosition(m.x, m.y);
    if (std::fabs(m.x - c.m_fHeroX) < 50 && CGameControler::RectInRect(m.y, m.height, c.m_fHeroY, 88)) {
        c.BeAttack(c.HeroDamage(m), 0);
        // Destroys m, and its destructor removes the rock and the mark, so nothing may use m after
        // this. No armature exists yet, so there is nothing to take out of the hero's set. Damage
        // is worked out before the erase because it reads m.
        c.m_vMonsters.erase(c.m_vMonsters.begin() + static_cast<std::ptrdiff_t>(index));
        return Step::Removed;
    }
    if (c.CheckInWall(m.x, m.y, 5, 10) || m.y < kLostBelow) {
        float ground = m.y;
        // Lifts the rock out of the ground in steps of 2, at most 120, because a fast fall can end
        // deep inside the wall.
        for (int i = 0; i < 60 && c.CheckInWall(m.x, ground, 5, 10); ++i) ground += 2;
        m.y = ground;
        m.falling = 0;
        m.vy = 0;
        Drop(m.rockSprite);
        Drop(m.rockShadow);
        FrameAnimation(world, "Animation/rock/a", 5, 0.1f, {m.x, m.y}, {0.5f, 0.3f}, 2, false, true);
        // The landing point becomes the monster's home instead of the point in the air. The bar
        // was placed for the starting height, so it is moved below as well.
        m.spawnX = m.x;
        m.spawnY = m.y;
        MakeBody(c, m);
        if (m.hpBarFrame) m.hpBarFrame->setPosition(m.x, m.y + m.height + 50);
    }
    return Step::Next;
}

// The burst of a monster: its head and five distinct body parts fly off.
void Burst(CGameControler& c, MonsterInfomation& m, engine::Node* world) {
    const int k = m.kind;
    if (k <= 4 || k == 9 || k == 10 || k == 12) {
        int parts[6] = {-1, 0, 0, 0, 0, 0};
        int chosen = 1;
        // Draws from 1 to 9 until five different parts are found; a part already in the list is
        // drawn again. With nine to choose from it can always finish.
        while (chosen < 6) {
            const int p = engine::randomMod(9) + 1;
            if (std::find(parts + 1, parts + chosen, p) != parts + chosen) continue;
            parts[chosen++] = p;
        }
        for (int i = 0; i < 6; ++i) {
            char name[40];
            if (i == 0)
                std::snprintf(name, sizeof name, "Monster/head/%d.png", k);
            else
                std::snprintf(name, sizeof name, "Monster/body/%d.png", parts[i]);
            auto piece = std::make_unique<Chopper>();
            // A negative thrower marks the piece as a body part, which ChoppersToJson leaves out
            // when only threats are wanted.
            piece->thrower = -1;
            piece->x = m.x;
            piece->y = m.y;
            // Sideways speed runs from -5 to 4 and upward speed from 10 to 14. A piece with no
            // sideways speed counts as facing left.
            piece->vx = static_cast<float>(engine::randomMod(10) - 5);
            piece->vy = static_cast<float>(engine::randomMod(5) + 10);
            piece->gravity = 0.8f;
            piece->power = 20;
            piece->timer = 5;
            piece->dir = piece->vx <= 0 ? -1 : 1;
            piece->launched = 1;
            piece->width = 12;
            piece->height = 18;
            if (world) {
                if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create(name)) {
                    s->setPosition(m.x, m.y);
                    world->addChild(s, 3, -1);
                    piece->sprite = s;
                }
            }
            c.m_vChoppers.push_back(std::move(piece));
        }
    }
    const int z = m.armature ? m.armature->zOrder() : 3;
    FrameAnimation(world, "Animation/MonsterDaed/", 4, 0.1f, {m.x, m.y}, {0.44f, 0.2f}, z, false, true);
}

// Takes every armature of a record out of the hero's monster set.
void LeaveMonsterSet(MonsterInfomation& m) {
    CHero* hero = g_pHero->GetHero();
    if (!hero) return;
    for (engine::Armature* a :
         {m.armature.get(), m.partArmature1.get(), m.partArmature2.get(), m.partArmature3.get()})
        if (a) hero->RemoveMonster(a);
}

// One frame of a dead monster. Removed when its record went.
Step DeathStep(CGameControler& c, size_t index) {
    MonsterInfomation& m = *c.m_vMonsters[index];
    // The hero's set and m_vSkillTargets point at this record or its bodies, so both are cleaned
    // before the erase frees it. After this call m is gone and the caller must return at once.
    auto remove = [&] {
        LeaveMonsterSet(m);
        c.m_vSkillTargets.erase(std::remove(c.m_vSkillTargets.begin(), c.m_vSkillTargets.end(), &m),
                                c.m_vSkillTargets.end());
        c.m_vMonsters.erase(c.m_vMonsters.begin() + static_cast<std::ptrdiff_t>(index));
        return Step::Removed;
    };
    if (!m.armature) return remove();
    engine::Node* world = m.armature->parent();
    // The ways out are tested in order: burnt leaves ash, a countdown of -1 bursts, and any other
    // death runs its countdown. The ash belongs to the map, not to the record, so it can stay for
    // its half second after the record has gone.
    if (m.burnt) {
        if (world) {
            engine::RefPtr<engine::Sprite> ash = common::CreateAnimation(
                "Animation/FireDead/hui1.png", {m.x, m.y}, {0.5f, 0.05f}, "Animation/FireDead/hui", 5, {},
                false, false, 0.1f, [](engine::Node* n) {
                    n->runAction(engine::sequence(engine::delayTime(0.5f), engine::removeSelf()));
                });
            if (ash) world->addChild(ash, m.armature->zOrder() - 1, -1);
        }
        return remove();
    }
    if (m.deathCountdown == -1) {
        Burst(c, m, world);
        return remove();
    }
    if (m.kind == 6) {
        m.vy -= 0.8f;
        m.y += m.vy;
        m.armature->setPosition(m.x, m.y);
    }
    // A countdown of 1 reaches 0 and finishes in the same frame, and one that is already 0
    // finishes too.
    if (m.deathCountdown > 0) --m.deathCountdown;
    if (m.deathCountdown > 0) return Step::Next;
    // A reviving monster gets up with half its catalogue health, without the level multiplier: 100
    // for kind 3 and 75 for kind 4. reviving is cleared, so its next death is final unless the
    // flag is set again.
    if (!m.reviving) return remove();
    m.deathCountdown = 100;
    m.alive = 1;
    m.reviving = 0;
    m.revived = 1;
    m.anim = -1;
    m.hp = MonsterCatalogue(m.kind).health / 2;
    return Step::Next;
}

}  // namespace monster_stages

// Clearing `reviving` stops anyone from getting up again. The records go in later passes of
// MonsterRun, one per pass, because a removal ends the pass: five monsters take five frames.
void CGameControler::MarkMonstersDead() {
    for (auto& m : m_vMonsters) {
        m->alive = 0;
        m->reviving = 0;
        m->deathCountdown = 1;
    }
}

// One frame for all monsters. Spawning comes first, so a new monster is stepped in the frame it
// appears. bestAim starts at 500 and is handed from one monster to the next, which makes the loop
// order part of the aiming.
void CGameControler::MonsterRun() {
    using namespace monster_stages;
    SpawnStep(*this);
    SummonStep(*this);
    m_bAimTarget = false;
    float bestAim = 500;
    for (size_t i = 0; i < m_vMonsters.size(); ++i) {
        MonsterInfomation& m = *m_vMonsters[i];
        if (!m.alive) {
            // A removal shifts the indices, so the pass ends here and the remaining monsters get
            // their step in the next frame.
            if (DeathStep(*this, i) == Step::Removed) return;
            continue;
        }
        if (m.falling) {
            if (RockStep(*this, i) == Step::Removed) return;
            continue;
        }
        // Dead monsters and rocks have been dealt with above, so distance does not hold up a death
        // or a fall; only living monsters are culled.
        m.active = SetVisible(m.armature.get(), m.x, m.y) ? 1 : 0;
        if (!m.active) {
            if (m.hpBarFrame) m.hpBarFrame->setVisible(false);
            continue;
        }
        if (m.barTimer > 0) {
            if (--m.barTimer == 0 && m.hpBarFrame) m.hpBarFrame->setVisible(false);
        }
        if (m.y < kLostBelow) {
            // Fell out of the map: it goes without a kill.
            m.alive = 0;
            m.deathCountdown = 1;
            continue;
        }
        if (Behave(*this, m, bestAim) == Step::EndFrame) return;
    }
}

// -------------------------------------------------------------------------------------------------
// The dump.
// -------------------------------------------------------------------------------------------------

nlohmann::json CGameControler::MonstersToJson() const {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& m : m_vMonsters) {
        a.push_back({{"kind", m->kind},
                     {"x", m->x},
                     {"y", m->y},
                     {"halfWidth", m->halfWidth},
                     {"height", m->height},
                     {"hp", m->hp},
                     {"maxHp", m->maxHp},
                     {"action", m->anim},
                     {"facing", m->dir},
                     {"dead", m->alive == 0},
                     {"attackTimer", m->attackTimer},
                     {"appearDelay", m->appearDelay},
                     {"hitStun", m->hitStun},
                     {"skillState", m->skillState},
                     {"frozen", m->frozen != 0},
                     {"burnt", m->burnt != 0},
                     {"reviving", m->reviving != 0},
                     {"falling", m->falling != 0},
                     {"revived", m->revived != 0},
                     {"active", m->active != 0}});
        // Kind 16 is named on its own because it has no boss bar and is not gated, yet SetUpBoss
        // gives it boss timers too.
        if (IsGatedBossKind(m->kind) || HasBossBar(m->kind) || m->kind == 16)
            a.back()["boss"] = bosses::BossToJson(*m);  // bosses.cpp
    }
    return a;
}

nlohmann::json CGameControler::ChoppersToJson(bool threatsOnly) const {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& p : m_vChoppers) {
        if (threatsOnly && p->thrower < 0) continue;  // a body part: harmless
        a.push_back({{"kind", p->thrower},
                     {"x", p->x},
                     {"y", p->y},
                     {"vx", p->vx},
                     {"vy", p->vy},
                     {"width", p->width},
                     {"height", p->height},
                     {"timer", p->timer},
                     {"launched", p->launched != 0}});
    }
    return a;
}

nlohmann::json CGameControler::SpawnsToJson() const {
    nlohmann::json a = nlohmann::json::array();
    if (!m_pFrontground) return a;
    // A minute is 3600 frames here: 2 minutes and 90 frames are frame 7290, and a delay of 50
    // gives 7340. That is the earliest possible frame, since SpawnStep does not count a delay down
    // while the record fails its tests.
    const int now = m_iMinutes * 3600 + m_iFrames;
    for (const auto& s : m_pFrontground->GetSpawnList()) {
        a.push_back({{"id", s->id},
                     {"kind", s->kind},
                     {"x", s->x},
                     {"y", s->y},
                     {"area", s->area},
                     {"count", s->count},
                     {"delay", s->delay},
                     {"nextSpawnFrame", now + s->delay}});
    }
    return a;
}
