// The controller's drop and item stages.
#include "game/battle/items.h"

#include "game/battle/game_controler.h"

// Moves dropped items, picks them up under the hero, expires old ones, runs the buffs.
void CGameControler::ItemCheck() {}

// The escort companion: walking along, its health bar, its loss.
void CGameControler::VIPCheck() {}
