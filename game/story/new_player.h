#pragma once
// The new-player tutorial overlay. A new player is led through the game by numbered steps 1..37:
// 1..16 inside the tutorial battle (the controls one by one), 17..36 in the menus (main menu,
// level map, activities, weapon shop, the start of the first real level), 37 ends the tutorial.
// Each step is shown by a NewPlayer overlay that lets through only touches on one highlighted
// control (the hole), points at it and may show the step's text (guide.xml). The step is saved in
// the profile (GameApp::s_FirstLogin, key "f"); an interrupted tutorial resumes at a fixed
// restart point (the normalisation at the first overlay of a run).
//
// At most one overlay is live (s_newPlayer); it is owned by the layer it was added to, and the
// destructor clears s_newPlayer when it still points at the dying overlay.

#include <nlohmann/json.hpp>

#include "engine/core/ref.h"
#include "game/story/guide_overlay.h"

namespace engine {
class Node;
}

class NewPlayer : public GuideOverlay {
  public:
    /// Tag of the overlays the battle's CheckGuide adds (the battle looks them up by it).
    static constexpr int kBattleTag = 99999;
    /// Tag the weapon shop gives its overlay.
    static constexpr int kShopTag = 10000;
    /// Tag of the text label inside the text box.
    static constexpr int kTalkLabelTag = 10;
    /// The last step; setting it up saves 38 (the tutorial is finished).
    static constexpr int kLastStep = 37;

    /// The tutorial runs (true at process start; cleared when step 37 is set up, and by any
    /// set-up once the saved step is past 37).
    static bool isNewPlayer;
    /// The step reached in this run: touches advance it without saving; every overlay's
    /// construction and every set-up set it to the saved step.
    static int currentNewPlayerIndex;
    /// The restart normalisation has not yet run in this process.
    static bool isGameBegin;
    /// The live overlay, or null.
    static NewPlayer* s_newPlayer;

    /// Removes the live overlay (children and itself) and makes a new one the live one. The
    /// caller then calls setCurrentTouchArea(step) and adds it to its layer at kZOrder.
    static engine::RefPtr<NewPlayer> create();
    /// create() + setCurrentTouchArea(step) + adding it to `parent` at kZOrder with `tag`
    /// (-1: none). Returns the overlay (null without a parent).
    static NewPlayer* ShowStep(engine::Node* parent, int step, int tag = -1);
    /// ShowStep while the tutorial runs (isNewPlayer); null otherwise.
    static NewPlayer* ShowWhileTutorial(engine::Node* parent, int step, int tag = -1);
    /// ShowStep while the tutorial runs and its current step is `step`; null otherwise.
    static NewPlayer* ShowAtStep(engine::Node* parent, int step, int tag = -1);
    /// Where a menu screen's overlay goes: the screen while it shows, else the running scene
    /// (a screen that hides itself must not hide the overlay that still takes the touches).
    static engine::Node* MenuParent(engine::Node* screen);
    /// Back to the process-start values (tests and a fresh start).
    static void ResetStatics();

    NewPlayer();
    ~NewPlayer() override;
    const char* kind() const override { return "NewPlayer"; }
    void describe(nlohmann::json& out) const override;

    /// Sets the overlay up for a step: its hole, pointer, glow and text; saves the step.
    void setCurrentTouchArea(int step);
    /// Adds the step's text box (the des text of guide.xml; empty when the step has none).
    void addTalkNode(int step);
    /// Shows only the text of `step`: no hole, no pointer, no glow, nothing saved (the special
    /// weapon's note at step 8).
    void ShowNote(int step);
    /// A new overlay with only the text of the current step, added to `parent`; the current step
    /// stays what it is (the step reached by touches is not lost to the saved one).
    static NewPlayer* ShowNoteOn(engine::Node* parent);
    /// Removes the text box, if any.
    void removeTalkNode();
    bool HasTalk() const { return m_pTalk != nullptr; }
    /// current step = saved step; the saved step is written (SaveGuide).
    void updateIndex();
    /// The touch rule of the current step: true swallows, false passes the touch on.
    bool checkIsTouchCurrentButton(const engine::Touch& touch);
    /// The step this overlay was last set up for (0 before any set-up).
    int SetUpStep() const { return m_iStep; }

    bool onTouchBegan(const engine::Touch& touch) override;
    void onTouchMoved(const engine::Touch&) override {}
    void onTouchEnded(const engine::Touch&) override {}
    void onEnter() override;

    /// The tutorial for the dump: isNewPlayer, the saved and current step, and the live overlay
    /// (its step, hole rectangle, pointer, text) or null.
    static nlohmann::json StateToJson();

  protected:
    void OnRemoved() override;

  private:
    /// The step's hole-less text overlays dismissed by any touch.
    void Remove();

    engine::Node* m_pTalk = nullptr;  ///< the text box (a child), or null
    int m_iStep = 0;
    static int64_t s_lastTouchMs;  ///< when the last accepted touch on a tutorial overlay began
};
