#pragma once
// The intro comic. Minimal screen: the comic's music, command 102, and an end by a tap (only for a
// returning player: on a fresh install the comic cannot be skipped) or after a few seconds; the
// comic told by its five armature parts replaces it.

#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

/// The comic layer: back key enabled and ignored; taps end the comic when allowed.
class ComicLayer : public engine::Layer {
  public:
    /// How long the comic runs before it ends by itself, in seconds.
    static constexpr float kComicSeconds = 3.0f;
    /// Tag of the tap hint on the scene (returning players only).
    static constexpr int kTapHintTag = 100;

    /// The first scene of the run (the argument is not used): the layer at z -1, the tap hint for
    /// a returning player, touches from 0.1 s on, then command 102 is sent.
    static engine::RefPtr<engine::Scene> CreateScene(bool unused);
    ComicLayer();
    const char* kind() const override { return "ComicLayer"; }

    /// Ends the comic: on a fresh install or during the tutorial the initial profile is written,
    /// then a one-second fade leads to the first-login scene. Runs once.
    void Over();
    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;

    /// A tap may skip the comic (a player who has been here before).
    static bool m_bCanPress;

  private:
    bool m_bOver = false;
};
