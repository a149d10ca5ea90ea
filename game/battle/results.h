#pragma once
// The result screen read from "gamel.ccbi". This stand-in shows the victory or defeat timeline and
// leads back to the menus or into a replay; grading, rewards and the card flip come with the
// results work.

#include "engine/core/ref.h"
#include "game/menus/menu_layout_layer.h"

class CGameControler;

/// The result layer: "OnWinContinue", "On2" (end of the card flip), "On3" replay, "On4" return.
class ccbGameoverBtnMenu : public MenuLayoutLayer {
  public:
    ccbGameoverBtnMenu();
    ~ccbGameoverBtnMenu() override;
    const char* kind() const override { return "ccbGameoverBtnMenu"; }
    /// The live result layer, or null.
    static ccbGameoverBtnMenu* s_pccbGameoverBtnMenu;
    /// Gives it the controller (non-owning; null detaches).
    void SetGame(CGameControler* controler) { m_pGame = controler; }
    /// The victory screen ("winTimeline").
    void Win();
    /// The defeat screen ("loseTimeline").
    void Lose();
    /// Continue after a victory: back to the level map.
    void OnWinContinue(engine::Ref* sender);
    /// Ends the card flip (comes with the card flip).
    void OnClose(engine::Ref* sender);
    /// A new battle of the same level and difficulty.
    void OnReplay(engine::Ref* sender);
    /// Back to the level map.
    void OnReturn(engine::Ref* sender);

  private:
    CGameControler* Game() const;
    CGameControler* m_pGame = nullptr;
    bool m_bLeaving = false;  // every button works once
};
