#pragma once
// A battle on the monster fixture maps (tests/game/battle/monsters/fixtures: "Tile/6_0.tmx" is
// ground of top 40 over three screens with a step and a wall, and no spawn records of its own),
// with helpers that start it and put monsters on its floor.

#include <string>

#include "engine/assets/file_system.h"
#include "game/battle/game_controler.h"
#include "game/battle/monsters.h"
#include "tests/game/battle/battle_fixture.h"

/// Fixture: the battle fixture with the monster maps first on the search paths.
class MonsterFixtureTest : public BattleTest {
  protected:
    /// Feet on the fixture's floor.
    static constexpr float kGround = 40.8f;

    MonsterFixtureTest() {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/monsters/fixtures",
             std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/fixtures",
             std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
    }
    /// The fixture battle started, the hero standing at x 80 on the floor, multipliers 1.
    CGameControler* StartOnFloor(int level = 6) {
        CGameControler* c = Start(level);
        h.step(60);
        for (int& v : c->m_iMonsterAdd) v = 10;
        return c;
    }
    /// A monster ready to act at x on the floor.
    static MonsterInfomation* Put(CGameControler* c, int kind, float x, float y = kGround) {
        MonsterObject s;
        s.kind = kind;
        s.x = x;
        s.y = y;
        MonsterInfomation* m = c->CreateMonster(s);
        m->x = m->spawnX = x;  // wherever the test wants it, not clamped to the screen
        m->appearDelay = 0;
        m->falling = 0;
        return m;
    }
};
