#pragma once
// The boss stages: the falling reward boxes after a boss's death, the reward layout, and the
// behaviour of the boss kinds inside the monster pass.

#include <nlohmann/json.hpp>

#include "game/battle/monster_stages.h"

namespace engine {
class Node;
}

/// One falling reward box, owned by CGameControler::m_vBoxDowns.
struct BoxDown {
    engine::Node* node = nullptr;  ///< its picture (owned by the map's tree), or null
    float x = 0;                   ///< where it falls, in map points
    float y = 0;
};

namespace bosses {

/// Frames of the victory countdown at a boss's death; boxes start every 10 frames down to
/// kBoxRainLast, the reward layout comes at kRewardAt.
constexpr int kBoxRainFirst = 450;
constexpr int kBoxRainLast = 300;
constexpr int kRewardAt = 330;
/// How long past the end of the rain the reward layout may take before the battle ends anyway.
constexpr int kRewardGrace = 600;
/// Tags: the reward layout on the controller, the reward particles on the tile map.
constexpr int kBossBoxTag = 50;
constexpr int kRewardParticlesTag = 932;

/// The landing height of the boxes on a level index.
float BoxLandingHeight(int level);

/// The behaviour step of a boss kind (5, 8, 12, 13, 14, 16, 17), called by the monster pass.
monster_stages::Step Behave(CGameControler& c, MonsterInfomation& m);

/// The boss part of a monster's dump entry: its timers, and per kind its phase, stance, form or
/// parts' health.
nlohmann::json BossToJson(const MonsterInfomation& m);

}  // namespace bosses
