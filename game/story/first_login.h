#pragma once
// The first-login scene: a static title backdrop during which the configuration tables are loaded
// and the profile is read, then the main menu (a returning player) or the tutorial battle.

#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/layout/layout_reader.h"

/// The layout layer of "firstloading.ccbi" (loader class "ccbFirstLogin"). Constructing it loads
/// the configuration tables.
class ccbFirstLogin : public engine::Layer, public engine::LayoutOwner {
  public:
    ccbFirstLogin();
    const char* kind() const override { return "ccbFirstLogin"; }
    void setAnimationManager(engine::TimelinePlayer* player) override { m_animationManager = player; }
    /// The layout's timeline player (retained), null when the layout was missing.
    engine::TimelinePlayer* animationManager() const { return m_animationManager.get(); }

  private:
    engine::RefPtr<engine::TimelinePlayer> m_animationManager;
};

/// The first-login layer: back key enabled and ignored, touches ignored.
class CFirstLogin : public engine::Layer {
  public:
    /// Tag of the ccbFirstLogin layout layer on the scene.
    static constexpr int kLayoutTag = 1;

    /// The first-login scene. With `withMenu` the main menu is built into it at once; else with
    /// `loadData` the first-load step runs 0.1 s after it starts (after the fade that brings it in,
    /// if one runs); else it decides at once.
    static engine::RefPtr<engine::Scene> CreateScene(bool loadData, bool withMenu);
    CFirstLogin();
    const char* kind() const override { return "CFirstLogin"; }

    /// The first-load step: music preloads, the profile read (or written on a fresh install), the
    /// music switch applied and saved; then Over().
    void FirstLoad();
    /// Decides: the main menu for a player past the tutorial's first part, else the tutorial
    /// battle from its first step 0.1 s later.
    void Over();

    /// The layout layer (non-owning: the scene owns it).
    ccbFirstLogin* m_pLayout = nullptr;
    /// The first-login scene (non-owning: it owns this layer).
    engine::Scene* m_pScene = nullptr;

  private:
    void StartTutorialBattle();
};
