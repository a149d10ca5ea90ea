// The controller's scene-object stages.
#include "game/battle/game_controler.h"

// Scene objects (boxes, traps, gates, pickups) against the hero and his attacks.
void CGameControler::ObjectRun() {}

void CGameControler::PrisonStep() {
    // Held in the prison: one health point every 10 frames (the prison's effect comes with the objects).
    if (!m_bInPrison) return;
    if (++m_iPrisonFrames % 10 == 0) --m_iHp;
}
