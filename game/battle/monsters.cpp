// The controller's monster stages: records, spawning and behaviour.
#include "game/battle/monsters.h"

#include "game/battle/game_controler.h"

// Removes monster records whose death has played out and moves the state effects with them.
void CGameControler::CheckMonsterState() {}

// Spawns the monsters of the map's spawn points and waves.
void CGameControler::MonsterFresh() {}

// Runs every monster's behaviour (walk, attack, special moves).
void CGameControler::MonsterRun() {}

// Moves the monsters' thrown objects and body parts and tests them against the hero.
void CGameControler::MonsterAttackRun() {}
