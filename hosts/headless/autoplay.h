#pragma once
// The autoplay bot (`--autoplay`): plays a battle the way a person would, through the same
// on-screen controls. Once a frame it reads the live battle (the "battleLive" view of the state
// dump: the hero, the monsters, the HUD, the ground on screen; never the map files, the spawn list
// or anything still to come) and answers with keys to press or release and, at most, one tap. It has no
// randomness of its own, so a run with the same seed and start time is played the same way every time.
//
// What it does, in order of urgency: taps through the victory's card flip, taps the revive
// offer, taps the tutorial's highlighted control while a tutorial overlay is up (from the
// dump's hole), takes a heal box when low, jumps over shots about to hit and steps out from under
// what comes down, backs away from a boss that fights at close quarters, throws a grenade into a
// crowd in front, turns to the nearest monster behind, stops to shoot the ones in front (hopping to
// shoot a walker too low for the gun in hand, its one shot pulled early in the hop), climbs
// (from the ground on screen) to the floor of a monster above, otherwise walks on to the right
// (through the section walk-outs; a quiet last section is swept end to end), jumping onto steps
// it walks into and double-jumping over gaps it starts to fall into. The trigger is held all
// battle. In an escort mission it guards the companion instead
// (PlanEscort): from the ground between the barricades, on the side the nearest threat comes
// from, hopping to shoot walkers too low for the gun in hand and jumping at flyers in the lulls.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/types.h"
#include "hosts/headless/key_controls.h"

namespace hosts {

/// What the bot does in one frame.
struct BotInput {
    struct Key {
        ControlKey key;
        bool down;
    };
    std::vector<Key> keys;            ///< in this order
    std::optional<engine::Vec2> tap;  ///< a finger down this frame and up the next (design points)
};

/// What the bot does in an escort mission (mission type 2) to keep the companion alive: where it
/// stands, where it looks, whether it shoots, jumps or throws a grenade (autoplay.cpp, "Escort").
struct EscortPlan {
    bool active = false;  ///< an escort mission with the companion alive: the plan moves the hero
    int walk = 0;         ///< -1 left, 0 stand, 1 right
    int face = 0;         ///< standing: the side to look to (-1, 1; 0 as he is)
    bool fire = false;    ///< something to shoot at in front (a bought gun is spared otherwise)
    bool jump = false;    ///< a double jump now: a flyer over the field is shot at its top
    bool hop = false;     ///< a single jump now: the shot early in it dips onto a walker it passes over
    bool grenade = false;
    bool skill = false;      ///< the thunder strike: she is in danger
    bool stuckJump = false;  ///< outside the barricades: a step walked into is jumped as elsewhere
};

/// How the battle ended for the bot.
struct BotOutcome {
    bool finished = false;  ///< the battle ended (a result, or the tutorial's victory)
    bool won = false;
    int frames = 0;      ///< frames of the run until the end was seen
    int level = 0;       ///< the battle's level (-2 the tutorial)
    int difficulty = 0;  ///< 0 normal, 1 hell
    int health = 0;      ///< the hero's health left
    int kills = 0;
    int gold = 0;       ///< gold won (the result's pay once shown, else gold picked up)
    std::string grade;  ///< "S".."D"; "" when none is shown
};

class AutoplayBot {
  public:
    /// Reads `battle` (null while no battle runs) before frame `frame` and says what to do.
    BotInput Think(int frame, const nlohmann::json& battle);
    /// The battle's end, once seen (finished() false until then).
    const BotOutcome& Outcome() const { return outcome_; }
    /// The outcome so far of a battle that has not ended: how far it got by frame `frame`.
    BotOutcome SoFar(int frame) const;
    bool Finished() const { return outcome_.finished; }

  private:
    void Hold(BotInput& in, ControlKey key, bool down);
    void Press(BotInput& in, int frame, ControlKey key, int& lastAt, int gap);
    void NoteEnd(int frame, const nlohmann::json& battle, bool won);
    /// A tutorial overlay is up: taps its highlighted control (true: nothing else this frame).
    bool TutorialOverlay(int frame, const nlohmann::json& battle, BotInput& in);
    static bool TutorialWalksOn(const nlohmann::json& battle);
    /// The victory's card flip (the dump's "cardFlip"): a card, then the button to the result.
    void TapCardFlip(BotInput& in, int frame, const nlohmann::json& flip);
    /// An escort mission: the guard's plan for this frame (inactive elsewhere).
    EscortPlan PlanEscort(int frame, const nlohmann::json& battle);
    /// A walker in front too low for the shot of the gun in hand (`low`), in any mission: whether
    /// the trigger is kept for the one shot of a hop (while one is in front, and to the hop's end),
    /// and whether this is the frame to pull it.
    struct HopFire {
        bool narrows = false;
        bool now = false;
    };
    HopFire HopShotAt(int frame, const nlohmann::json& battle, bool low) const;
    /// Whether to hop at it now (`standing`: the hero is meant to stay where he is), once a hop's length.
    bool TakeHop(int frame, const nlohmann::json& battle, bool low, bool standing);

    bool held_[10] = {};
    std::vector<std::pair<int, ControlKey>> releases_;  ///< short presses to let go of: (frame, key)
    bool seenBattle_ = false;
    nlohmann::json last_;  ///< the last battle seen (the tutorial's ends as its scene goes)
    int lastX_ = 0, lastXFrame_ = 0;
    float groundY_ = 0;
    int healAt_ = -100000, grenadeAt_ = -100000, jumpAt_ = -100000, reviveAt_ = -100000, turnAt_ = -100000;
    int specialAt_ = -100000, skillAt_ = -100000, nohurtAt_ = -100000;
    int secondJumpAt_ = -1;
    int retreatUntil_ = -100000, retreatDir_ = 0;  ///< a step back from a monster too close to shoot
    int sweepDir_ = 0;      ///< sweeping the last section for what is left (-1 left, 1 right, 0 not)
    float sweepMarkX_ = 0;  ///< where the sweep last got further, and when
    int sweepMarkAt_ = 0;
    int dodgeUntil_ = -100000, dodgeDir_ = 0;  ///< a step out from under a blow coming down
    int loadedGun_ = -1;                       ///< the last gun seen with rounds in its clip
    int switchAt_ = -1;          ///< when the gun display was tapped to switch guns (-1: not switching)
    engine::Vec2 switchButton_;  ///< the switch panel's button of the gun switched to
    int refillAt_ = -100000;     ///< the refill offer was last tapped
    bool refillTried_ = false;   ///< its confirm was tapped (the close comes next)
    int storyTapAt_ = -100000;
    int tutorialTouchAt_ = -100000;  ///< when the bot last touched a tutorial overlay
    int tutorialGrabStep_ = 0;       ///< the joystick step the walk was pressed again for
    int tutorialShownStep_ = 0;      ///< the step of the overlay last seen
    int fireSince_ = 0;              ///< since when the trigger is held without a shot
    int revives_ = 0;
    int64_t dialogueTapAt_ = -1000;  ///< when a story dialogue was last tapped
    int64_t offerTapAt_ = -1000;     ///< when an open gift offer or price box was last tapped
    bool reviveTried_ = false;       ///< the revive was tapped in the dialog that is up
    int kills_ = 0, killFrame_ = 0;
    int flipTapAt_ = -100000;  ///< when the card flip was last tapped
    // Escort missions.
    int guardSide_ = 0;           ///< the side of the companion the hero guards (-1, 1; 0 none yet)
    int escortJumpAt_ = -100000;  ///< the last jump at a flyer
    // The hop at a walker too low for the gun (every mission).
    int hopAt_ = -100000;  ///< the last hop taken
    BotOutcome outcome_;
};

/// "autoplay: level 0 normal won in 6523 frames (1:48), health 230, kills 41, gold 120, grade B".
std::string AutoplaySummary(const BotOutcome& outcome);

}  // namespace hosts
