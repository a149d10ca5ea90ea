// The controller's boss stages.
#include "game/battle/bosses.h"

#include "game/battle/game_controler.h"

// The boss reward box and the clear-all: true while they end the frame.
bool CGameControler::BossBoxRun() {
    return false;
}
