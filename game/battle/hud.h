#pragma once
// The battle's layout layers of the HUD: the control menu ("fight.ccbi"), the pause menu
// ("pause.ccbi") and the wave banner ("14.ccbi"). Each reaches the battle through the controller it
// is given, or through CGameControler::GetGameControler(), and checks it for null every time: the
// same classes can outlive a battle for a frame while the scene changes.

#include "engine/core/ref.h"
#include "game/menus/menu_layout_layer.h"

class CGameControler;

/// Sound every button of the battle's menus plays.
inline constexpr const char* kClickSound = "SoundEffect/click.mp3";

/// The HUD buttons read from "fight.ccbi": "OnPause" and "OnStore".
class ccbControlMenu : public MenuLayoutLayer {
  public:
    ccbControlMenu();
    const char* kind() const override { return "ccbControlMenu"; }
    /// Remembers the level (the layout's manager comes through setAnimationManager).
    void SetLevel(int level) { m_iLevel = level; }
    /// Gives it the controller (non-owning; null detaches).
    void SetGame(CGameControler* controler) { m_pGame = controler; }
    /// Does nothing (kept for the layout's callers).
    void SetType(int) {}
    /// Shows the buttons ("Default Timeline").
    void Appear();
    /// The pause button: outside the tutorial, click sound and PauseGame.
    void OnPause(engine::Ref* sender);
    /// The store button: outside the tutorial, click sound, PauseAllGame and the store.
    void OnStore(engine::Ref* sender);

  private:
    CGameControler* Game() const;
    CGameControler* m_pGame = nullptr;
    int m_iLevel = 0;
};

/// The pause menu read from "pause.ccbi": "On1" resume, "On3" sound switches, "On4" quit.
class ccbPauseMenu : public MenuLayoutLayer {
  public:
    ccbPauseMenu();
    const char* kind() const override { return "ccbPauseMenu"; }
    /// Gives it the controller (non-owning; null detaches).
    void SetGame(CGameControler* controler) { m_pGame = controler; }
    /// Shows the menu ("showTimeline"), takes touches and pauses the audio. The argument is ignored.
    void Appear(int unused = 0);
    /// Resume: "backTimeline", audio back, and 1.3 s later BackTime.
    void OnBack(engine::Ref* sender);
    /// Unpauses the battle and removes the dark cover (one-shot timer).
    void BackTime(float dt);
    /// Quit to the level map.
    void OnReturn(engine::Ref* sender);
    /// The music (tag 1) and effects (tag 2) switches.
    void OnVoice(engine::Ref* sender);
    /// Sets the two switches from the profile (state 0 on, 1 off).
    void MusicShow();
    /// True while the menu is shown.
    bool IsShown() const { return m_bShown; }

  private:
    CGameControler* Game() const;
    CGameControler* m_pGame = nullptr;
    bool m_bShown = false;
};

/// The wave banner read from "14.ccbi", hidden until used.
class ccbGameStart : public MenuLayoutLayer {
  public:
    ccbGameStart();
    const char* kind() const override { return "ccbGameStart"; }
    /// Shows the start banner ("Default Timeline"), hidden again 1.5 s later.
    void Appear();
    /// Shows the banner of wave n ("Default Timeline1"), hidden again 1.5 s later.
    void Wave(int n);
};
