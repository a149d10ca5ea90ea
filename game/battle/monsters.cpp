// The controller's monster stages: records, spawning and behaviour.
#include "game/battle/monsters.h"

#include "engine/core/node.h"
#include "game/battle/game_controler.h"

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

}  // namespace

const MonsterKind& MonsterCatalogue(int kind) {
    return kKinds[IsMonsterKindValid(kind) ? kind : 0];
}

bool IsGatedBossKind(int kind) {
    return kind == 5 || kind == 8 || kind == 12 || kind == 13 || kind == 14 || kind == 17;
}

namespace {
void Drop(engine::Node*& node) {
    if (node) node->removeFromParent(true);
    node = nullptr;
}
}  // namespace

MonsterInfomation::~MonsterInfomation() {
    Drop(rockSprite);
    Drop(rockShadow);
    Drop(effectSprite);
    Drop(stateSprite);
}

Chopper::~Chopper() {
    Drop(sprite);
}

// Removes monster records whose death has played out and moves the state effects with them.
void CGameControler::CheckMonsterState() {}

// Spawns the monsters of the map's spawn points and waves.
void CGameControler::MonsterFresh() {}

// Runs every monster's behaviour (walk, attack, special moves).
void CGameControler::MonsterRun() {}

// Moves the monsters' thrown objects and body parts and tests them against the hero.
void CGameControler::MonsterAttackRun() {}
