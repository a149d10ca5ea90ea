#include "game/menus/card_flip.h"

#include "engine/platform/random.h"
#include "game/app/game_app.h"

int CardFlip::Tap(int card) {
    if (Done() || card < 0 || card >= kCards) return -1;
    m_chosen = card;
    const int won = engine::randomMod(3) + 1;
    m_amounts[card] = won;
    for (int i = 0; i < kCards; ++i)
        if (i != card) m_amounts[i] = engine::randomMod(76) + 5;  // display only
    GameApp::AddMedal(won);
    GameApp::SaveMedal();
    return won;
}

int CardFlip::Figure(int i) const {
    if (!Done() || i < 0 || i >= kCards) return 0;
    return i == m_chosen ? m_amounts[i] : m_amounts[m_chosen] + m_amounts[i];
}
