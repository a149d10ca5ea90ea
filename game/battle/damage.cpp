// The controller's hit resolution.
#include "game/battle/game_controler.h"

// Tests every attack of the hero against every monster and applies the damage.
void CGameControler::AttackCheck() {}
