// The controller's story and tutorial hooks.
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"

void CGameControler::StartTalk() {
    // The story before play (when the level has one) comes with the plot dialogue; either way the
    // battle is marked as started here, which is what allows pausing.
    m_bStarted = true;
}

// True when the level has a story scene after the battle (comes with the plot dialogue).
bool CGameControler::HasEndStory() const {
    return false;
}

// Shows the end story, which calls Win when it closes (comes with the plot dialogue).
void CGameControler::ShowEndStory() {}

bool CGameControler::IsTutorialStep(int step) const {
    return m_iLevelType == 10 && GameApp::s_FirstLogin == step;
}

// The tutorial's check when the hero lands (comes with the tutorial overlays).
void CGameControler::CheckGuide() {}
