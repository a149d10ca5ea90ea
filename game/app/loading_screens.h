#pragma once
// The two loading screens: CMenuLoading in front of the menu layers, CGameLoading in front of a
// battle, both showing the ccbGameLoadingMenu animation ("loading.ccbi") with a tip. Each places
// three children into the target scene: the animation layer (z 21, tag 4), the loading layer itself
// (z 20, tag 3) and a backdrop of colour (20, 20, 20) (z 19, tag 2). Every delay is a one-shot timer
// of the loading layer.

#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/layout/layout_reader.h"

class CGameControler;

/// Tags and z-orders of the loading screens' children in the target scene.
enum LoadingChild {
    kLoadingBackdropTag = 2,  ///< the backdrop colour layer
    kLoadingLayerTag = 3,     ///< CMenuLoading / CGameLoading
    kLoadingMenuTag = 4,      ///< the ccbGameLoadingMenu animation layer
    kLoadingBackdropZ = 19,   ///< z of the backdrop
    kLoadingLayerZ = 20,      ///< z of the loading layer
    kLoadingMenuZ = 21,       ///< z of the animation layer
};

/// The loading animation read from "loading.ccbi" (loader class "ccbGameLoadingMenu"): tag 1 a
/// nine-slice background, tag 2 the tip label; timelines "inTimeline", "loadTimeline", "outTimeline".
class ccbGameLoadingMenu : public engine::Layer, public engine::LayoutOwner {
  public:
    /// An empty animation layer (the layout reader fills it).
    static engine::RefPtr<ccbGameLoadingMenu> create();
    /// Reads "loading.ccbi"; when the file is missing, builds the background and label in code
    /// (without timelines) so that the loading flow still runs.
    static engine::RefPtr<ccbGameLoadingMenu> read();
    const char* kind() const override { return "ccbGameLoadingMenu"; }

    /// Draws a tip (rand() % 18 + 1) from loading.xml into the label, fits the background to the
    /// label (+50 wide, +10 high) and runs "inTimeline".
    void Appear();
    /// Runs "loadTimeline".
    void Loading();
    /// Runs "outTimeline".
    void Disappear();
    /// The layout's timeline player (retained), null when the layout was built in code.
    engine::TimelinePlayer* animationManager() const { return m_animationManager.get(); }

    void setAnimationManager(engine::TimelinePlayer* player) override { m_animationManager = player; }

  private:
    void runTimeline(const char* name);
    engine::RefPtr<engine::TimelinePlayer> m_animationManager;
};

/// Places a full-screen layer at (0, 0), anchored at (0, 0) and scaled so the 800 × 480 design
/// fills the window.
void FitToWindow(engine::Node* layer);

/// The loading screen in front of the menu layers.
class CMenuLoading : public engine::Layer {
  public:
    /// Builds the menu loading screen into `scene` (stopping the music first) and starts its timers.
    static CMenuLoading* GetMenuLoadingLayer(engine::Scene* scene, int chapter, int difficulty,
                                             bool openShop);
    const char* kind() const override { return "CMenuLoading"; }

    int chapter;               ///< chapter to return to; -1 none
    engine::Scene* scene;      ///< the scene being built (non-owning: it owns this layer)
    int difficulty;            ///< difficulty of the battle left, -1 none
    bool openShop;             ///< whether the weapon shop opens instead of the level map
    ccbGameLoadingMenu* menu;  ///< the animation layer (non-owning: the scene owns it)

  private:
    CMenuLoading(engine::Scene* scene, int chapter, int difficulty, bool openShop);
    void StepLoad();
    void StepWait();
    void StepDisappear();
    void StepFinish();
};

/// The loading screen in front of a battle.
class CGameLoading : public engine::Layer {
  public:
    /// Builds the battle loading screen into `scene` (stopping the music first) and starts its timers.
    static CGameLoading* GetGameLoadingLayer(engine::Scene* scene, int level, int difficulty);
    const char* kind() const override { return "CGameLoading"; }

    int level;                            ///< level index of the battle
    engine::Scene* scene;                 ///< the scene being built (non-owning: it owns this layer)
    int difficulty;                       ///< difficulty of the battle
    ccbGameLoadingMenu* menu;             ///< the animation layer (non-owning: the scene owns it)
    CGameControler* controler = nullptr;  ///< the battle created during loading (owned by the scene)

  private:
    CGameLoading(engine::Scene* scene, int level, int difficulty);
    void StepLoad();
    void StepCreateBattle();
    void StepLoadSecond();
    void StepStart();
    void StepFinish();
};
