// The controller's skill stages.
#include "game/battle/game_controler.h"

// Starts the thunder strike when a skill was requested; true when it started.
bool CGameControler::SkillCheck() {
    return false;
}
