#pragma once
// The result screen read from "gamel.ccbi": it grades a won battle (S..D), pays and saves gold and
// medals, opens the next level and leads back to the menus or into a replay. It lives in the battle
// scene from loading on and shows only at the end. The card flip shown inside it after a victory
// comes with the card flip; until then FlipView goes straight on to the graded result.

#include <string>

#include "engine/core/ref.h"
#include "game/menus/menu_layout_layer.h"

class CGameControler;

/// The partial scores and the result of the grading (pure functions of the battle's numbers).
namespace grading {
/// Partial score of the time in whole seconds: 100 up to 40 s, then 80, 60, 40, 20, 0.
int TimeScore(int seconds);
/// Partial score of the health left: 100 from 225, then 80, 60, 40, 20, 0.
int HealthScore(int hp);
/// Partial score of the hits taken: 100 for none, then 80, 60, 40 (3 or 4), 20 (5..9), 0.
int HitScore(int hits);
/// Partial score of the battle's score: 100 from 2500, then 80, 60, 40, 20, 0.
int PointScore(int score);
/// The result 0..100 by mission type (single precision, truncated); 0 for types without grading.
int Result(int missionType, int seconds, int hp, int hits, int score);
/// Stars of a result: 5 (S) above 84, 4 (A) from 75, 3 (B) from 60, 2 (C) from 40, else 1 (D).
int Stars(int result);
/// The grade's letter for 1..5 stars ("D".."S"), "" otherwise.
const char* Letter(int stars);
/// The grade stamp's image for 1..5 stars, "" otherwise.
const char* StampImage(int stars);
}  // namespace grading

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

    /// Starts the card flip after a victory; until the card flip exists it goes on at once.
    void FlipView();
    /// The victory screen: next level, unlocks, grading, rewards, saving; the win buttons.
    void Win();
    /// The defeat screen: the labels without a grade, saving; the lose buttons.
    void Lose();
    /// Grades a won battle: stars, stamp, medals for a first clear, the labels.
    void ShowWinHoner();
    /// The labels of a lost battle (no grade, no medals).
    void ShowHoner();
    /// The result 0..100 of the battle for a mission type.
    int LevelsScore(int type) const;
    /// Pays the battle's gold, takes its consumables and rounds into the profile, and saves.
    void SaveData();
    /// After a victory: the lent gun's offer (comes with the gift offers), then the win buttons.
    void WinGift();
    /// After a defeat: the lent gun's or the defeat offer (comes with the gift offers), the lose buttons.
    void LoseGift();
    /// Counts the labels up, every frame while the result shows.
    void UpdateNum(float dt);
    /// Puts the labels at their final values.
    void FinishScore();
    /// The stamp has landed.
    void CallBackBg();
    /// The card flip closed: the result.
    void CloseCallBack();
    /// The card flip closed by its button: child 1000 goes, then the result.
    void CloseGoto();

    /// Continue after a victory: back to the level map (once).
    void OnWinContinue(engine::Ref* sender);
    /// Ends the card flip.
    void OnClose(engine::Ref* sender);
    /// A new battle of the same level and difficulty (once).
    void OnReplay(engine::Ref* sender);
    /// Back to the level map (once).
    void OnReturn(engine::Ref* sender);

    /// "win" or "lose" once a result shows, else "".
    const std::string& Shown() const { return m_sShown; }
    /// The stars of the grade shown (1..5), 0 when no grade is shown.
    int Grade() const { return m_iGrade; }
    /// The graded result 0..100 (valid when Grade() is above 0).
    int Result() const { return m_iResult; }
    /// Medals paid for this victory.
    int MedalsWon() const { return m_iMedals; }
    /// The graded time in seconds.
    int GradedTime() const { return m_iTime; }
    /// The gold the battle paid (kills × 10 + gold picked up).
    int GoldWon() const { return m_iGold; }

    /// Weapon indices unlocked by winning a level, "|"-separated ("" for none or a bad index).
    static const char* UnlockList(int level);
    /// The gun a level lends for a trial, 0 for none or a bad index.
    static int LentGun(int level);
    /// The weapon the defeat offer of a level shows, 0 for none or a bad index.
    static int DefeatOffer(int level);

  private:
    CGameControler* Game() const;
    void Leave(bool replay);
    CGameControler* m_pGame = nullptr;
    bool m_bLeaving = false;  // every button works once
    bool m_bSaved = false;    // the battle's numbers went into the profile
    std::string m_sShown;
    int m_iGrade = 0;
    int m_iResult = 0;
    int m_iMedals = 0;
    int m_iTime = 0;
    int m_iGold = 0;
    int m_iGoldShown = 0;  // the counting-up gold label
};
