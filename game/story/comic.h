#pragma once
// The intro comic: five skeletal-animation parts played one after another at 90 % speed, each
// handing over to the next on its frame event. A returning player may tap it away; on a fresh
// install it cannot be skipped. Its end leads through a one-second fade to the first-login scene.

#include <nlohmann/json_fwd.hpp>

#include "engine/armature/armature.h"
#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

/// The comic layer: back key enabled and ignored; a tap ends the comic when m_bCanPress allows.
/// It lives in the comic scene, which owns it; the scene change at its end destroys both.
class ComicLayer : public engine::Layer {
  public:
    /// Number of comic parts.
    static constexpr int kPartCount = 5;
    /// Tag of the tap hint on the scene (returning players only).
    static constexpr int kTapHintTag = 100;
    /// The engine's time scale while the comic runs.
    static constexpr float kComicTimeScale = 0.9f;

    /// One part of the comic: its data file, armature, place and movement.
    struct Part {
        const char* dataFile;
        const char* armature;
        float x, y;
        const char* movement;
        const char* event;  ///< the frame event on which the part hands over
    };
    /// The five parts, in playing order.
    static const Part kParts[kPartCount];

    /// The first scene of the run (the argument is not used): the layer at z -1 playing part 1,
    /// the tap hint for a returning player, touches from 0.1 s on, then command 102 is sent.
    static engine::RefPtr<engine::Scene> CreateScene(bool unused);
    /// Enables the back key and starts the comic's music.
    ComicLayer();
    /// Puts the time scale back and unregisters any part's data still held (a comic that did not
    /// reach its end).
    ~ComicLayer() override;
    const char* kind() const override { return "ComicLayer"; }
    /// Adds the part playing, its movement and frame, and whether a tap may skip.
    void describe(nlohmann::json& out) const override;

    /// Sets the 0.9 time scale and starts part 1 on this layer.
    bool init();
    /// Ends the comic: on a fresh install or during the tutorial the initial profile is written,
    /// then a one-second fade leads to the first-login scene. Runs once.
    void Over();
    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;

    /// The comic running now, or null.
    static ComicLayer* Current() { return s_current; }
    /// Index of the part playing (0..4), -1 once the comic has ended.
    int CurrentPart() const { return m_iPart; }
    /// The comic's state for the headless dump.
    nlohmann::json StateToJson() const;

    /// A tap may skip the comic (a player who has been here before).
    static bool m_bCanPress;
    /// The armature of each part, null until created and again once removed (non-owning: the
    /// layer or the scene owns it).
    engine::Armature* m_pArmature[kPartCount] = {};
    /// The comic scene (non-owning: it owns this layer).
    engine::Scene* m_pScene = nullptr;

  private:
    // Loads part `index`'s data, creates, places and starts its armature under `parent`.
    void StartPart(int index, engine::Node* parent);
    // Removes part `index`'s armature and unregisters its data.
    void EndPart(int index);
    // The frame-event handler shared by every part.
    void OnFrameEvent(const std::string& event);

    static ComicLayer* s_current;
    int m_iPart = -1;
    bool m_bOver = false;
    bool m_bScaled = false;  // this comic set the time scale and has not put it back yet
};
