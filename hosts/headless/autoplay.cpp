#include "hosts/headless/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hosts {
namespace {

// Where the revive offer's accept button is (design points).
constexpr engine::Vec2 kReviveButton{510, 140};
// Where a story dialogue is tapped to go on, and how often.
constexpr engine::Vec2 kStoryTap{400, 300};
constexpr int kStoryTapGap = 20;
// And the revive offer's close button.
constexpr engine::Vec2 kReviveClose{670, 365};
// Monsters this far above or below the hero are out of the line of fire: walked past.
constexpr float kLineOfFire = 100;
// How far the bot looks for monsters to stop and shoot at, and how close a crowd is.
constexpr float kSightRange = 430;
constexpr float kCrowdRange = 280;
constexpr int kCrowdSize = 3;
// Health (percent of the bar) under which a heal box is taken.
constexpr float kLowHealth = 40;
// Frames between two uses of the same thing.
constexpr int kHealGap = 150, kGrenadeGap = 90, kReviveGap = 90, kJumpGap = 24;
constexpr int kMaxRevives = 3;
// Where and how often a story dialogue is tapped (anywhere on it does).
constexpr engine::Vec2 kDialogueTap{400, 300};
constexpr int kDialogueTapGap = 4;
// Frames the trigger is held without a shot before it is pressed again.
constexpr int kRefireFrames = 30;
// Frames without a kill before the bot stops waiting for monsters and walks on, and for how long.
constexpr int kStallFrames = 420, kPressOnFrames = 300;
// Frames between two touches the bot gives a tutorial overlay: more than its 200 ms debounce.
constexpr int kTutorialTouchGap = 15;
// Where a tutorial step without a highlighted control is tapped away.
constexpr engine::Vec2 kTutorialAnywhere{400, 240};
// Frames a short press (a grenade, a heal, a jump, a turn) is held.
constexpr int kShortPress = 3;
// Frames between two taps on the victory's card flip.
constexpr int kFlipTapGap = 10;
// Frames between two taps on an open offer (it grows in for 0.3 s).
constexpr int kOfferTapGap = 20;
// The special weapon is swung at a monster this close; the skill strike is called on a crowd this
// big (or a boss); invincibility is taken under this much health with no heal box left.
constexpr float kSwingRange = 160;
constexpr int kSkillCrowd = 4, kSkillGap = 600, kSpecialGap = 40, kNohurtGap = 600;
constexpr float kNohurtHealth = 30;
// Monsters of this much health are bosses (the skill is saved for them and for crowds).
constexpr float kBossHealth = 3000;
// Items on the ground this near (and this high or low) are walked over when nothing is to be shot.
constexpr float kItemRange = 320, kItemHeight = 60;
// The starting pistol; the gun display that opens the switch panel, and the panel's button for
// the one other gun (the panel is 125 wide, centred, its buttons 6 over its bottom at 90).
constexpr int kStartingGun = 3;
// Closer than this a monster is past the muzzle; the hero steps back this long, at most this often.
constexpr float kPointBlank = 45;
constexpr int kRetreatFrames = 16, kRetreatGap = 45;
constexpr float kShootRange = 600, kBreakRange = 300;
constexpr engine::Vec2 kGunDisplay{400, 32};
// Where the refill offer (out of rounds) is confirmed and closed.
constexpr engine::Vec2 kRefillOk{400, 195}, kRefillClose{618, 290};
constexpr int kRefillGap = 40;
constexpr int kSwitchSlide = 18;
// A walker lower than the shot of the gun in hand (its top under the shot's bottom, this far under
// its line) is shot from a hop: pulled in the fourth frame of the jump (the hero rising at 11.6 a
// frame), the shot, aimed along the rise, dips onto it from 80 to 300 in front, and over a
// barricade onto one held up behind it. One hop in so many frames (the guns fire at most every
// 30, and only that shot is fired). In every mission (HopShotAt, TakeHop).
constexpr float kShotBelowLine = 3, kSameFloor = 20;
constexpr float kHopFireFast = 12.0f, kHopFireSlow = 11.2f;
constexpr int kHopCycle = 42;
// Escort missions (PlanEscort below). A barricade's width; walkers are this near the companion's
// ground, anything higher flies.
constexpr float kBarricadeWidth = 100, kGroundBand = 60;
// The guard stands this far out from the companion, and keeps the walker nearest to her on his side
// this far in front (closer, it is past the muzzle); he stands still within the slack.
constexpr float kGuardGap = 60, kGuardShot = 80, kGuardSlack = 10;
// A walker a standing barricade still holds up counts as this much farther from her (while the
// barricade has more than a blow or two left); the guard changes sides for a threat this much nearer.
constexpr float kHeldFarther = 350, kWeakBarricade = 40, kSideSwitch = 60;
// No walker this near her: time to pick up the lent gun and what lies in the field.
constexpr float kCalm = 420;
// A flyer this far in front is jumped at (the shot at the top of a double jump reaches its height).
constexpr float kFlyerNear = 60, kFlyerFar = 260;
constexpr int kFlyerJumpGap = 60;
// The companion's health under which a walker at her calls for the thunder strike.
constexpr float kEscortLow = 75;
// Grenades: into two walkers in this reach in front, or at one that is at the companion.
constexpr float kGrenadeNear = 50, kGrenadeFar = 300, kAtCompanion = 70;
// The sweep of a last section with nothing left in sight: it turns this near a map end, or when it
// has not got this far in this many frames.
constexpr float kScreenWidth = 800, kSweepTurn = 120, kSweepProgress = 40;
constexpr int kSweepBlocked = 180;
// The mission type of the ordinary levels (a kill target).
constexpr int kOrdinaryLevel = 0;

float Num(const nlohmann::json& j, const char* key, float fallback = 0) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}
bool Flag(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}
std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Whether the shot of the gun in hand, along `shotLine` (the hero's height and the muzzle's),
// passes over monster `m` (its body height in the dump): only a shot from a hop reaches it.
bool UnderTheShot(const nlohmann::json& m, float shotLine) {
    return m.contains("height") && shotLine - kShotBelowLine > Num(m, "y") + Num(m, "height");
}

// What to dodge this frame, from the flying pieces and the monsters of the live view.
struct Dodge {
    bool jump = false;  ///< a straight shot is about to cross the hero at body height
    int step = 0;       ///< walk this way out from under what comes down or breaks out (0: stay)
};

// Straight shots (the kinds that throw them) are jumped over when they cross the hero's x within
// this many frames: early enough to be up, late enough to be still up when they pass. A shock
// wave (kind 13's) breaks out where the hero stood: he steps away while it is near and not yet
// out. A boss high over him, or a rock falling on him, is stepped out from under.
constexpr int kShotJumpEarliest = 6, kShotJumpLatest = 22;
constexpr float kHeroHalfWidth = 20, kHeroHeight = 88;
constexpr float kWaveReach = 85, kOverheadReach = 110, kOverheadLow = 100;
constexpr int kWaveBreaksOut = -36;
constexpr int kDodgeFrames = 24;

// Bosses kept at a distance (kinds 5, 12, 13, 17; the others stand still behind a limit the hero
// cannot pass), how far, and how long the hero backs off from one.
constexpr float kBossKeepAway = 220;
constexpr int kBossBackOff = 24;
bool IsCloseQuartersBoss(int kind) {
    return kind == 5 || kind == 12 || kind == 13 || kind == 17;
}

bool IsStraightShot(int thrower) {
    return thrower == 10 || thrower == 12 || thrower == 14;
}

Dodge DodgeOf(const nlohmann::json& battle, float x, float y) {
    Dodge d;
    auto away = [&](float from) { return from > x ? -1 : 1; };
    auto pieces = battle.find("m_vChoppers");
    if (pieces != battle.end() && pieces->is_array())
        for (const nlohmann::json& p : *pieces) {
            const int thrower = static_cast<int>(Num(p, "kind", -1));
            const float px = Num(p, "x"), py = Num(p, "y"), vx = Num(p, "vx"), vy = Num(p, "vy");
            if (thrower == 13 && std::fabs(px - x) < kWaveReach && Num(p, "timer") > kWaveBreaksOut) {
                d.step = away(px);
            } else if (IsStraightShot(thrower) && Flag(p, "launched") && std::fabs(vx) > 0.1f) {
                const float t = (x - px) / vx;
                const float at = py + vy * t, height = Num(p, "height", 10);
                if (t >= kShotJumpEarliest && t <= kShotJumpLatest && at < y + kHeroHeight && at + height > y)
                    d.jump = true;
            }
        }
    auto monsters = battle.find("m_vMonsters");
    if (d.step == 0 && monsters != battle.end() && monsters->is_array())
        for (const nlohmann::json& m : *monsters) {
            if (Flag(m, "dead") || Num(m, "hp") <= 0) continue;
            const float mx = Num(m, "x"), dy = Num(m, "y") - y;
            const auto boss = m.find("boss");
            const bool leaping = boss != m.end() && boss->is_object() && Text(*boss, "stance") == "air";
            if ((leaping || Flag(m, "falling")) && std::fabs(mx - x) < kOverheadReach + kHeroHalfWidth &&
                dy > kOverheadLow) {
                d.step = away(mx);
                break;
            }
        }
    return d;
}

// Climbing onto the floor of a monster above the line of fire, from the solid ground the live view
// shows: the hero makes for the floor's near edge and jumps (twice for a high one) from a little
// short of it. Floors higher than a double jump carries are left alone.
struct Climb {
    int walk = 0;        ///< which way to go (0: no climb)
    bool jump = false;   ///< take off now
    bool twice = false;  ///< with the second jump at the top of the first
};
constexpr float kClimbRange = 420, kFloorMatch = 12, kSingleJumpRise = 100, kDoubleJumpRise = 220;
constexpr float kTakeOffNear = 30, kTakeOffFar = 120;

Climb ClimbTo(const nlohmann::json& battle, float x, float y, float mx, float my) {
    Climb c;
    auto solids = battle.find("solids");
    if (solids == battle.end() || !solids->is_array()) return c;
    for (const nlohmann::json& r : *solids) {
        const float left = Num(r, "x"), right = left + Num(r, "width"), top = Num(r, "y") + Num(r, "height");
        if (mx < left || mx > right || std::fabs(top - my) > kFloorMatch) continue;
        const float rise = top - y;
        if (rise <= 0 || rise > kDoubleJumpRise) return c;
        if (x >= left - kTakeOffNear && x <= right + kTakeOffNear) {
            // Under the floor or right at its lip: out to the nearer side first, for a run-up.
            c.walk = x - left < right - x ? -1 : 1;
            return c;
        }
        c.walk = x < left ? 1 : -1;
        const float gap = x < left ? left - x : x - right;
        c.jump = gap <= kTakeOffFar;
        c.twice = rise > kSingleJumpRise;
        return c;
    }
    return c;
}

// Where to tap to answer an open offer: the newcomer gift is taken (it is free, and in the
// tutorial it has no close button), a picked-up gun is tried, any other offer is closed, and so is
// the price box that follows a declined one. False when nothing is open.
bool OfferTap(const nlohmann::json& offers, engine::Vec2& at) {
    auto point = [&](const nlohmann::json& j, const char* key) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_array() || it->size() != 2) return false;
        at = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        return true;
    };
    if (auto box = offers.find("priceBox"); box != offers.end() && box->is_object())
        return point(*box, "closeButton");
    auto gift = offers.find("gift");
    if (gift == offers.end() || !gift->is_object() || Text(*gift, "panel").empty()) return false;
    if (Text(*gift, "panel") == "newcomer") return point(*gift, "getButton");
    return point(*gift, "tryButton") || point(*gift, "closeButton");
}

// The guns in the slots, as the battle shows them.
struct Guns {
    int handClip = 0, handRounds = 0;
    bool handEmpty = false;  ///< a gun that uses rounds, with none in the clip or the bag
    int spare = -1;          ///< index among the switch candidates of one with rounds (-1 none)
    int candidates = 0;      ///< guns the switch panel offers (every slotted gun but the one in hand)
};

bool IsGunWeapon(int w) {
    return w >= 3 && w != 6 && w != 13 && w != 14 && w != 15 && w < 22;
}

Guns GunsOf(const nlohmann::json& battle) {
    Guns g;
    const int hand = static_cast<int>(Num(battle, "m_iGunWeapon", kStartingGun));
    auto slots = battle.find("slots");
    if (slots == battle.end() || !slots->is_array()) return g;
    for (size_t i = 1; i < slots->size(); ++i) {
        const nlohmann::json& sl = (*slots)[i];
        const int w = static_cast<int>(Num(sl, "weapon"));
        if (!IsGunWeapon(w)) continue;
        const int clip = static_cast<int>(Num(sl, "clip")), rounds = static_cast<int>(Num(sl, "rounds"));
        if (w == hand) {
            g.handClip = clip, g.handRounds = rounds;
            g.handEmpty = w != kStartingGun && clip <= 0 && rounds <= 0;
            continue;
        }
        if (g.spare < 0 && (w == kStartingGun || rounds > 0 || clip > 0)) g.spare = g.candidates;
        ++g.candidates;
    }
    return g;
}

// The switch panel's button of candidate `index` of `count` (the panel is centred, 105 a gun and
// 20 wide, its buttons 100 apart from 50 in, 6 over its bottom at 90).
engine::Vec2 SwitchButton(int index, int count) {
    const float width = 105.f * static_cast<float>(count) + 20;
    return {400 - width / 2 + 50 + 100.f * static_cast<float>(index), 115};
}

}  // namespace

void AutoplayBot::Hold(BotInput& in, ControlKey key, bool down) {
    bool& h = held_[static_cast<size_t>(key)];
    if (h == down) return;
    h = down;
    in.keys.push_back({key, down});
}

void AutoplayBot::Press(BotInput& in, int frame, ControlKey key, int& lastAt, int gap) {
    if (frame - lastAt < gap || held_[static_cast<size_t>(key)]) return;
    lastAt = frame;
    Hold(in, key, true);
    releases_.emplace_back(frame + kShortPress, key);
}

// The tutorial keeps its last monster alive until its skill steps (14 and 15): the player walks on
// past it to where those steps show.
bool AutoplayBot::TutorialWalksOn(const nlohmann::json& battle) {
    auto tutorial = battle.find("tutorial");
    if (tutorial == battle.end() || !tutorial->is_object() || !Flag(*tutorial, "isNewPlayer")) return false;
    const int step = static_cast<int>(Num(*tutorial, "currentNewPlayerIndex"));
    return Num(battle, "m_iLevelType") == 10 && (step == 14 || step == 15);
}

bool AutoplayBot::TutorialOverlay(int frame, const nlohmann::json& battle, BotInput& in) {
    auto tutorial = battle.find("tutorial");
    if (tutorial == battle.end() || !tutorial->is_object()) return false;
    auto overlay = tutorial->find("overlay");
    if (overlay == tutorial->end() || !overlay->is_object()) return false;
    const int step = static_cast<int>(Num(*tutorial, "currentNewPlayerIndex"));
    // A step that has just shown is read first, as a person would.
    const int shown = static_cast<int>(Num(*overlay, "step"));
    if (shown != tutorialShownStep_) {
        tutorialShownStep_ = shown;
        tutorialTouchAt_ = frame;
    }
    const bool gapOver = frame - tutorialTouchAt_ >= kTutorialTouchGap;
    if (step == 2 || step == 3) {
        // The joystick is the hole: a fresh press of the walk reaches it through the overlay.
        for (size_t i = 0; i < 10; ++i)
            if (static_cast<ControlKey>(i) != ControlKey::Right) Hold(in, static_cast<ControlKey>(i), false);
        if (gapOver && tutorialGrabStep_ != step) {
            Hold(in, ControlKey::Right, false);
            Hold(in, ControlKey::Right, true);
            tutorialGrabStep_ = step;
            tutorialTouchAt_ = frame;
        }
        return true;
    }
    tutorialGrabStep_ = 0;
    // Any other step: let go of everything and tap the highlighted control (anywhere when the
    // step has none).
    for (size_t i = 0; i < 10; ++i) Hold(in, static_cast<ControlKey>(i), false);
    releases_.clear();
    if (!gapOver) return true;
    tutorialTouchAt_ = frame;
    const nlohmann::json& hole = (*overlay)["hole"];
    if (hole.is_object())
        in.tap =
            engine::Vec2{Num(hole, "x") + Num(hole, "width") / 2, Num(hole, "y") + Num(hole, "height") / 2};
    else
        in.tap = kTutorialAnywhere;
    return true;
}

void AutoplayBot::NoteEnd(int frame, const nlohmann::json& battle, bool won) {
    outcome_.finished = true;
    outcome_.won = won;
    outcome_.frames = frame;
    outcome_.level = static_cast<int>(Num(battle, "m_iLevel"));
    outcome_.difficulty = static_cast<int>(Num(battle, "m_iDifficult"));
    outcome_.health = std::max(0, static_cast<int>(Num(battle, "m_iHp")));
    const nlohmann::json& hud = battle.contains("hud") ? battle["hud"] : battle;
    outcome_.kills = static_cast<int>(Num(hud, "m_iKills"));
    outcome_.gold =
        static_cast<int>(hud.contains("goldWon") ? Num(hud, "goldWon") : Num(hud, "m_iGoldGained"));
    outcome_.grade = Text(hud, "grade");
}

void AutoplayBot::TapCardFlip(BotInput& in, int frame, const nlohmann::json& flip) {
    // A card as soon as one may be taken (the first: the bot has no favourite), then, once every
    // card has turned, the button that goes on to the result (the lower one, clear of the HUD).
    if (frame - flipTapAt_ < kFlipTapGap) return;
    const nlohmann::json* rect = nullptr;
    auto rectOf = [](const nlohmann::json& list, size_t i) -> const nlohmann::json* {
        if (!list.is_array() || list.size() <= i || !list[i].contains("rect")) return nullptr;
        const nlohmann::json& r = list[i]["rect"];
        return r.is_array() && r.size() == 4 ? &r : nullptr;
    };
    if (Flag(flip, "touchAllowed") && flip.contains("cards")) {
        rect = rectOf(flip["cards"], 0);
    } else if (Flag(flip, "buttonsEnabled") && flip.contains("buttons")) {
        rect = rectOf(flip["buttons"], flip["buttons"].size() > 1 ? 1 : 0);
    }
    if (!rect) return;
    flipTapAt_ = frame;
    in.tap = engine::Vec2{(*rect)[0].get<float>() + (*rect)[2].get<float>() / 2,
                          (*rect)[1].get<float>() + (*rect)[3].get<float>() / 2};
}

BotInput AutoplayBot::Think(int frame, const nlohmann::json& battle) {
    BotInput in;
    if (outcome_.finished) return in;
    if (!battle.is_object()) {
        // Out of a battle: let go of everything. The tutorial's victory leaves its scene at once,
        // without a result screen: the last battle seen tells it.
        for (size_t i = 0; i < 10; ++i) Hold(in, static_cast<ControlKey>(i), false);
        releases_.clear();
        // (Its defeat shows the result screen, seen above, and leaving it early needs the back key,
        // which the bot never presses.)
        if (seenBattle_ && Num(last_, "m_iLevelType") == 10) NoteEnd(frame, last_, true);
        return in;
    }
    if (!seenBattle_) {
        seenBattle_ = true;
        killFrame_ = frame;
        lastXFrame_ = frame;
        lastX_ = static_cast<int>(Num(battle, "m_fHeroX"));
    }
    last_ = battle;
    const nlohmann::json& hud = battle.contains("hud") ? battle["hud"] : nlohmann::json::object();
    const std::string result = Text(hud, "resultLayer");
    const bool tutorialWon =
        Flag(battle, "m_bBattleEnded") && Num(battle, "m_iLevelType") == 10 && result.empty();
    if (!result.empty() || tutorialWon) {
        for (size_t i = 0; i < 10; ++i) Hold(in, static_cast<ControlKey>(i), false);
        NoteEnd(frame, battle, result == "win" || tutorialWon);
        return in;
    }

    // The victory's card flip (before the result shows): the bot's own step, below.
    if (hud.contains("cardFlip") && hud["cardFlip"].is_object()) {
        for (size_t i = 0; i < 10; ++i) Hold(in, static_cast<ControlKey>(i), false);
        releases_.clear();
        TapCardFlip(in, frame, hud["cardFlip"]);
        return in;
    }

    // Short presses end.
    for (size_t i = 0; i < releases_.size();) {
        if (releases_[i].first <= frame) {
            Hold(in, releases_[i].second, false);
            releases_.erase(releases_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }

    // A story dialogue pauses the battle and lets go of the controls: tap its lines away.
    if (battle.contains("plot") && Flag(battle["plot"], "open")) {
        for (size_t i = 0; i < 10; ++i) Hold(in, static_cast<ControlKey>(i), false);
        if (frame - dialogueTapAt_ >= kDialogueTapGap) {
            dialogueTapAt_ = frame;
            in.tap = kDialogueTap;
        }
        return in;
    }

    // A gift offer or the single-item price box freezes the battle: answer it (the store and the
    // gift offers).
    if (battle.contains("offers")) {
        engine::Vec2 at;
        if (OfferTap(battle["offers"], at)) {
            for (ControlKey k : {ControlKey::Left, ControlKey::Right, ControlKey::Fire}) Hold(in, k, false);
            if (frame - offerTapAt_ >= kOfferTapGap) {
                offerTapAt_ = frame;
                in.tap = at;
            }
            return in;
        }
    }

    if (Flag(hud, "reviveDialog")) {
        Hold(in, ControlKey::Left, false);
        Hold(in, ControlKey::Right, false);
        Hold(in, ControlKey::Fire, false);
        if (!reviveTried_ && revives_ < kMaxRevives) {
            reviveTried_ = true;
            reviveAt_ = frame;
            ++revives_;
            in.tap = kReviveButton;
        } else if (frame - reviveAt_ >= kReviveGap) {
            // Still up: the revive could not be paid for (or none is left to try). Close the
            // dialog, which ends the battle.
            reviveAt_ = frame;
            in.tap = kReviveClose;
        }
        return in;
    }
    reviveTried_ = false;
    // The controls wait for the start (the hero's drop into the level runs before it); levels with a
    // time limit (types 1 and 3) never mark their start: the limit intro runs instead.
    const int type = static_cast<int>(Num(battle, "m_iLevelType"));
    const bool started = Flag(battle, "m_bStarted") || type == 1 || type == 3;
    if (switchAt_ >= 0) {
        // The switch panel slides up (a fifth of a second) and waits for its button.
        if (frame - switchAt_ == kSwitchSlide) in.tap = switchButton_;
        if (frame - switchAt_ >= kSwitchSlide + 30) switchAt_ = -1;
        if (frame - switchAt_ <= kSwitchSlide) return in;
    }
    if (started && Flag(battle, "m_bPaused") && !Flag(battle, "m_bBattleEnded") && !Flag(hud, "pauseMenu")) {
        // Paused without the pause menu: a story dialogue over the battle. Tap through its lines,
        // as a reader would, with the controls let go. With the gun in hand out of rounds it is
        // the refill offer: take it (for medals), and close it when it stays up (too few medals).
        for (ControlKey k : {ControlKey::Left, ControlKey::Right, ControlKey::Fire}) Hold(in, k, false);
        if (GunsOf(battle).handEmpty) {
            if (frame - refillAt_ >= kRefillGap) {
                in.tap = refillTried_ ? kRefillClose : kRefillOk;
                refillTried_ = !refillTried_;
                refillAt_ = frame;
            }
            return in;
        }
        if (frame - storyTapAt_ >= kStoryTapGap) {
            storyTapAt_ = frame;
            in.tap = kStoryTap;
        }
        return in;
    }
    if (!started || Flag(battle, "m_bPaused") || Flag(battle, "m_bBattleEnded")) return in;
    if (TutorialOverlay(frame, battle, in)) return in;

    const float x = Num(battle, "m_fHeroX"), y = Num(battle, "m_fHeroY");
    const float facing = Num(battle, "m_fFacing", 1) < 0 ? -1.0f : 1.0f;
    const bool inAir = Flag(battle, "m_bInAir");
    const int jumps = static_cast<int>(Num(battle, "m_iJumps"));
    const float vy = Num(battle, "m_fVy");
    const int kills = static_cast<int>(Num(hud, "m_iKills"));
    if (kills != kills_) {
        kills_ = kills;
        killFrame_ = frame;
    }
    if (!inAir && jumps == 0) groundY_ = y;

    // A heal box when low.
    if (Num(hud, "hpBar", 100) < kLowHealth && Num(battle, "m_iHealBoxes") > 0)
        Press(in, frame, ControlKey::Heal, healAt_, kHealGap);

    // An escort mission has its own plan for where to stand and what to shoot (PlanEscort).
    const EscortPlan escort = PlanEscort(frame, battle);

    // The monsters in the line of fire: the nearest on each side, and the crowd in front.
    float ahead = 1e9f, behind = 1e9f;  // distances, in the direction the hero faces and behind him
    int crowd = 0, alive = 0;
    bool nearAny = false;   // a monster on screen, at any height: worth the rounds
    float nearestX = 1e9f;  // where the nearest live monster is, at any height and distance (dx)
    bool boss = false;
    float bossDx = 1e9f;  // to the nearest boss that is not fought at close quarters (map x)
    float aboveX = 0, aboveY = 0, aboveDx = 1e9f;  // the nearest monster above the line of fire
    // (Whether the shot of the gun in hand, fired standing, flies over the nearest one in front on
    // the same floor: a hop reaches it. In the air the shot dips on its own.)
    bool frontLow = false;
    const bool standing = !inAir && jumps == 0;
    const float shotLine = y + Num(battle, "m_fMuzzleY");
    auto monsters = battle.find("m_vMonsters");
    if (monsters != battle.end() && monsters->is_array()) {
        for (const nlohmann::json& m : *monsters) {
            if (Flag(m, "dead") || !Flag(m, "active") || Num(m, "hp") <= 0) continue;
            ++alive;
            if (std::fabs(Num(m, "x") - x) < kShootRange) nearAny = true;
            if (std::fabs(Num(m, "x") - x) < std::fabs(nearestX)) nearestX = Num(m, "x") - x;
            if (Num(m, "y") - y > kLineOfFire && std::fabs(Num(m, "x") - x) < std::fabs(aboveDx)) {
                aboveDx = Num(m, "x") - x;
                aboveX = Num(m, "x"), aboveY = Num(m, "y");
            }
            if (std::fabs(Num(m, "y") - y) > kLineOfFire) continue;
            const float dx = (Num(m, "x") - x) * facing;
            if (dx >= 0 && dx < kSightRange && dx < ahead) {
                ahead = dx;
                frontLow = standing && std::fabs(Num(m, "y") - y) <= kSameFloor && UnderTheShot(m, shotLine);
            }
            if (dx < 0 && -dx < kSightRange) behind = std::min(behind, -dx);
            if (dx >= 0 && dx < kCrowdRange) ++crowd;
            if (Num(m, "maxHp") >= kBossHealth && std::fabs(dx) < kSightRange) boss = true;
            if (IsCloseQuartersBoss(static_cast<int>(Num(m, "kind"))) && std::fabs(dx) < std::fabs(bossDx))
                bossDx = Num(m, "x") - x;
        }
    }
    // The trigger: held all battle with the starting pistol (its rounds are free, and a person
    // would hold it too), with a bought gun only while something is there to shoot. A press the
    // fire button missed (it was not up yet, or another control took the touch) is let go and
    // pressed again, as a thumb would.
    const int gun = static_cast<int>(Num(battle, "m_iGunWeapon", kStartingGun));
    // (Also at something in the way that shots break: a wall or a crate with health left.)
    bool breakable = false;
    auto objects = battle.find("mapObjects");
    if (objects != battle.end() && objects->is_array())
        for (const nlohmann::json& o : *objects) {
            const float dx = (Num(o, "x") - x) * facing;
            if (Num(o, "hp") > 0 && Text(o, "state") != "gone" && dx > -20 && dx < kBreakRange &&
                std::fabs(Num(o, "y") - y) < kLineOfFire)
                breakable = true;
        }
    // (A walker in front too low for the shot: only the one shot of a hop is fired at it, with any
    // gun. The escort plan has its own.)
    frontLow = frontLow && !escort.active;
    const HopFire hop = escort.active ? HopFire{} : HopShotAt(frame, battle, frontLow);
    const bool target = escort.active ? escort.fire : hop.narrows ? hop.now : nearAny || boss || breakable;
    const bool firing = Flag(battle, "m_bFiring") || Flag(battle, "m_bReloading");
    if (firing || !held_[static_cast<size_t>(ControlKey::Fire)]) fireSince_ = frame;
    if ((gun != kStartingGun || hop.narrows) && !target) {
        Hold(in, ControlKey::Fire, false);
    } else if (frame - fireSince_ > kRefireFrames) {
        Hold(in, ControlKey::Fire, false);
        fireSince_ = frame;
    } else {
        Hold(in, ControlKey::Fire, true);
    }
    // A gun about to run dry: over to another gun in the slots that has rounds (the gun display
    // opens the switch panel, one button a gun), before the refill offer stops the battle; with
    // none left the trigger is let go.
    // (A gun only counts as running dry once it was seen loaded: its slot reads empty until then.)
    const Guns guns = GunsOf(battle);
    if (guns.handClip > 2) loadedGun_ = gun;
    if (guns.handEmpty && guns.spare < 0) Hold(in, ControlKey::Fire, false);
    if (gun != kStartingGun && gun == loadedGun_ && switchAt_ < 0 && guns.handRounds <= 0 &&
        guns.handClip <= 2 && guns.spare >= 0) {
        switchAt_ = frame;
        switchButton_ = SwitchButton(guns.spare, guns.candidates);
        Hold(in, ControlKey::Fire, false);
        in.tap = kGunDisplay;
    }

    if ((crowd >= kCrowdSize || escort.grenade) && Num(battle, "m_iGrenades") > 0 && !inAir)
        Press(in, frame, ControlKey::Grenade, grenadeAt_, kGrenadeGap);
    // The special weapon whenever it is ready and a monster is in reach; the skill strike on a
    // crowd or a boss; invincibility when low with nothing left to heal.
    if (Flag(battle, "m_bSpecialReady") && ahead < kSwingRange)
        Press(in, frame, ControlKey::Special, specialAt_, kSpecialGap);
    if (Num(battle, "m_iSkillItems") > 0 && !Flag(battle, "m_bSkillPlaying") &&
        (crowd >= kSkillCrowd || boss || escort.skill))
        Press(in, frame, ControlKey::Skill, skillAt_, kSkillGap);
    if (Num(hud, "hpBar", 100) < kNohurtHealth && Num(battle, "m_iHealBoxes") <= 0 &&
        Num(battle, "m_iNohurtItems") > 0 && !Flag(battle, "m_bNohurt") &&
        (ahead < kSightRange || behind < kSightRange))
        Press(in, frame, ControlKey::Invincible, nohurtAt_, kNohurtGap);

    // Something on the ground near by, to walk over (the nearest one).
    float item = 1e9f;
    auto items = battle.find("m_vItems");
    if (items != battle.end() && items->is_array())
        for (const nlohmann::json& it : *items) {
            const float dx = Num(it, "x") - x;
            if (std::fabs(dx) < kItemRange && std::fabs(Num(it, "y") - y) < kItemHeight &&
                std::fabs(dx) < std::fabs(item))
                item = dx;
        }
    // Waiting too long for a kill (monsters out of reach, or none left in this section): walk on;
    // in the last section, where there is nowhere further to go, look the other way for a while
    // (what the level still wants may be behind).
    const bool lastSection = Num(battle, "m_iMapIndex") + 1 >= Num(battle, "m_iSections", 1);
    const int sinceKill = frame - killFrame_;
    // (Never with a boss to keep away from in sight: it takes long to kill, and walking on takes
    // the hero into it.)
    const bool stalled = std::fabs(bossDx) >= kSightRange && sinceKill > kStallFrames &&
                         (sinceKill - kStallFrames) % (kStallFrames + kPressOnFrames) < kPressOnFrames;
    // (Towards the nearest monster left alive, where there is one; the tutorial brings its own.)
    const bool searchLeft =
        stalled && lastSection && type != 10 &&
        (alive > 0 ? nearestX < 0 : ((sinceKill - kStallFrames) / (kStallFrames + kPressOnFrames)) % 2 == 0);
    const bool pressOn = stalled && (!lastSection || type != 10);
    // A kill target (ordinary levels), nothing left alive in the last section and no kill for a
    // while: sweep the section from end to end, as a player looking for the rest would. A spawn point only
    // wakes while it is on screen, so what the level still sends may be waiting anywhere behind; the sweep
    // turns at either end of the map, or where the way stays shut for a while.
    const float mapRight = Num(battle, "m_iMapWidth", 1) * kScreenWidth;
    if (lastSection && type == kOrdinaryLevel && alive == 0 && sinceKill > kStallFrames) {
        if (sweepDir_ == 0) {
            sweepDir_ = x > mapRight / 2 ? -1 : 1;
            sweepMarkX_ = x, sweepMarkAt_ = frame;
        }
        if (std::fabs(x - sweepMarkX_) >= kSweepProgress) {
            sweepMarkX_ = x, sweepMarkAt_ = frame;
        } else if (frame - sweepMarkAt_ >= kSweepBlocked) {
            sweepDir_ = -sweepDir_;
            sweepMarkX_ = x, sweepMarkAt_ = frame;
        }
        if (x < kSweepTurn) sweepDir_ = 1;
        if (x > mapRight - kSweepTurn) sweepDir_ = -1;
    } else {
        sweepDir_ = 0;
    }
    const bool walkOut =
        Flag(battle, "m_bWalkOut") || Flag(battle, "m_bSwitching") || TutorialWalksOn(battle);
    const bool fightBehind = !walkOut && !pressOn && behind < ahead;
    const bool fightAhead = !walkOut && !pressOn && ahead < kSightRange;

    int walking = 0;  // -1 left, 0 standing, 1 right
    auto walk = [&](int direction) {
        Hold(in, direction < 0 ? ControlKey::Right : ControlKey::Left, false);
        if (direction != 0) Hold(in, direction < 0 ? ControlKey::Left : ControlKey::Right, true);
        if (direction == 0) Hold(in, ControlKey::Right, false);
        walking = direction;
    };
    // A monster at point-blank range is inside the muzzle's reach and cannot be shot: step back
    // from it first, then turn and shoot again.
    const float closest = std::min(ahead, behind);
    if (!walkOut && closest < kPointBlank && frame >= retreatUntil_ + kRetreatGap) {
        retreatUntil_ = frame + kRetreatFrames;
        retreatDir_ = ahead <= behind ? -static_cast<int>(facing) : static_cast<int>(facing);
    }
    // A boss that smashes, leaps or shoots from close by is kept at a distance: there its blows
    // land and its shots leave no time to jump. Too close, the hero backs off, then turns again.
    if (!walkOut && std::fabs(bossDx) < kBossKeepAway && frame >= retreatUntil_ + kRetreatGap) {
        retreatUntil_ = frame + kBossBackOff;
        retreatDir_ = bossDx > 0 ? -1 : 1;
    }
    // Dodging what comes at the hero: a step out from under it, a jump over a shot.
    const Dodge dodge = walkOut ? Dodge{} : DodgeOf(battle, x, y);
    if (dodge.step != 0 && frame >= dodgeUntil_) {
        dodgeUntil_ = frame + kDodgeFrames;
        dodgeDir_ = dodge.step;
    }
    // Nothing to fight in the line of fire, a monster on a floor above within reach: climb to it.
    const Climb climb = !walkOut && !escort.active && !inAir && ahead >= kSightRange &&
                                behind >= kSightRange && std::fabs(aboveDx) < kClimbRange
                            ? ClimbTo(battle, x, y, aboveX, aboveY)
                            : Climb{};
    if (escort.active) {
        // (Escort: the guard's place and the side he looks to.)
        if (escort.walk != 0 || escort.face == 0 || escort.face == static_cast<int>(facing)) {
            walk(escort.walk);
        } else {
            Hold(in, escort.face > 0 ? ControlKey::Left : ControlKey::Right, false);
            Press(in, frame, escort.face > 0 ? ControlKey::Right : ControlKey::Left, turnAt_,
                  kShortPress + 2);
        }
    } else if (frame < dodgeUntil_ && !walkOut) {
        walk(dodgeDir_);
    } else if (frame < retreatUntil_ && !walkOut) {
        walk(retreatDir_);
    } else if (fightBehind) {
        // Turn round: a short push of the joystick the other way.
        const ControlKey back = facing > 0 ? ControlKey::Left : ControlKey::Right;
        Hold(in, facing > 0 ? ControlKey::Right : ControlKey::Left, false);
        Press(in, frame, back, turnAt_, kShortPress + 2);
    } else if (fightAhead) {
        walk(0);  // stand and shoot
    } else if (!walkOut && item < 1e8f && std::fabs(item) > 8) {
        walk(item < 0 ? -1 : 1);  // pick it up
    } else if (climb.walk != 0) {
        walk(climb.walk);  // up to the floor of a monster above
    } else if (sweepDir_ != 0 && !walkOut) {
        walk(sweepDir_);
    } else if (searchLeft && !walkOut) {
        walk(-1);
    } else {
        walk(1);
    }

    // Jumps: onto a step walked into, over a gap started to fall into, and the second jump of each.
    if (secondJumpAt_ >= 0 && frame >= secondJumpAt_) {
        secondJumpAt_ = -1;
        int at = -100000;
        Press(in, frame, ControlKey::Jump, at, 0);
    }
    bool stuck = false;
    if (walking == 0) {
        lastX_ = static_cast<int>(x);
        lastXFrame_ = frame;
    } else if (frame - lastXFrame_ >= 20) {
        stuck = !inAir && jumps == 0 && (x - lastX_) * static_cast<float>(walking) < 4;
        lastX_ = static_cast<int>(x);
        lastXFrame_ = frame;
    }
    if (dodge.jump && !escort.active && !inAir && jumps == 0)
        Press(in, frame, ControlKey::Jump, jumpAt_, kShortPress);
    if (climb.jump && walking == climb.walk && jumps == 0 && frame - jumpAt_ >= kJumpGap) {
        Press(in, frame, ControlKey::Jump, jumpAt_, kJumpGap);
        if (climb.twice) secondJumpAt_ = frame + 14;
    }
    const bool falling = walking != 0 && inAir && jumps == 0 && vy < -2 && y < groundY_ - 8;
    // (The hop at a walker too low for the shot, from where the hero stands to shoot.)
    const bool hopNow = !escort.active && TakeHop(frame, battle, frontLow, walking == 0 && fightAhead);
    if ((escort.jump || escort.hop || hopNow) && frame - jumpAt_ >= kJumpGap) {
        Press(in, frame, ControlKey::Jump, jumpAt_, kJumpGap);
        if (escort.jump) secondJumpAt_ = frame + 14;
    }
    if ((stuck || falling) && (!escort.active || escort.stuckJump) && frame - jumpAt_ >= kJumpGap) {
        Press(in, frame, ControlKey::Jump, jumpAt_, kJumpGap);
        secondJumpAt_ = frame + (falling ? 6 : 14);
    }
    return in;
}

// A walker too low for the gun in hand: the hero hops, and pulls the trigger only in the frame of
// the hop whose shot dips onto it (and keeps it so for the rest of the hop, once it is dead too).
AutoplayBot::HopFire AutoplayBot::HopShotAt(int frame, const nlohmann::json& battle, bool low) const {
    HopFire h;
    h.narrows = low || frame - hopAt_ < kHopCycle;
    const bool onGround = !Flag(battle, "m_bInAir") && Num(battle, "m_iJumps") == 0;
    const float rise = Num(battle, "m_fVy");
    h.now = h.narrows && !onGround && rise <= kHopFireFast && rise >= kHopFireSlow;
    return h;
}

bool AutoplayBot::TakeHop(int frame, const nlohmann::json& battle, bool low, bool standing) {
    const bool onGround = !Flag(battle, "m_bInAir") && Num(battle, "m_iJumps") == 0;
    if (!low || !standing || !onGround || frame - hopAt_ < kHopCycle) return false;
    hopAt_ = frame;
    return true;
}

// Escort. The walkers come from both ends of the map for the companion at its centre, each held up
// by the first standing barricade on its way until it has broken it; the flyers cross the map over
// them, and a wave ends only when both are dead. The hero keeps to the ground between the two
// barricades (his shots fly over them; from on top of one they would fly over the walkers' heads),
// on the companion's side the nearest threat comes from, looking at it, with the walker nearest
// to her far enough in front to be shot. While no walker is near her he picks up the lent gun and
// what lies in the field, and jumps at the flyers that come over.
EscortPlan AutoplayBot::PlanEscort(int frame, const nlohmann::json& battle) {
    EscortPlan plan;
    auto escort = battle.find("escort");
    if (Num(battle, "m_iLevelType") != 2 || escort == battle.end() || !escort->is_object() ||
        Num(*escort, "hp") <= 0)
        return plan;
    plan.active = true;
    const float cx = Num(*escort, "x"), ground = Num(*escort, "y");
    const float x = Num(battle, "m_fHeroX");
    const int facing = Num(battle, "m_fFacing", 1) < 0 ? -1 : 1;
    const bool onGround = !Flag(battle, "m_bInAir") && Num(battle, "m_iJumps") == 0;

    // The field: between the standing barricades nearest to her.
    float fieldLeft = -1e9f, fieldRight = 1e9f, healthLeft = 0, healthRight = 0;
    const nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json& objects = battle.contains("mapObjects") ? battle["mapObjects"] : empty;
    for (const nlohmann::json& o : objects) {
        if (Num(o, "kind") != 9 || Num(o, "hp") <= 0 || Text(o, "state") == "gone") continue;
        const float ox = Num(o, "x");
        if (ox + kBarricadeWidth <= cx && ox + kBarricadeWidth > fieldLeft) {
            fieldLeft = ox + kBarricadeWidth;
            healthLeft = Num(o, "hp");
        } else if (ox >= cx && ox < fieldRight) {
            fieldRight = ox;
            healthRight = Num(o, "hp");
        }
    }

    // The walkers on each side (0 left, 1 right): how near the nearest comes to her, counting one
    // still held up as farther; and the flyer nearest to the hero.
    float threat[2] = {1e9f, 1e9f}, nearest[2] = {1e9f, 1e9f};
    int walkers = 0, bunch = 0;
    bool inFront = false, atHer = false;
    float flyer = 1e9f;  // its x from the hero's
    float front = 1e9f;  // the walker nearest in front of the hero, and whether the shot flies over it
    bool frontLow = false;
    const float shotLine = Num(battle, "m_fHeroY") + Num(battle, "m_fMuzzleY");
    const nlohmann::json& monsters = battle.contains("m_vMonsters") ? battle["m_vMonsters"] : empty;
    for (const nlohmann::json& m : monsters) {
        if (Flag(m, "dead") || !Flag(m, "active") || Num(m, "hp") <= 0) continue;
        const float mx = Num(m, "x"), ahead = (mx - x) * static_cast<float>(facing);
        if (std::fabs(Num(m, "y") - ground) > kGroundBand) {
            if (std::fabs(mx - x) < std::fabs(flyer)) flyer = mx - x;
            if (ahead > 0 && ahead < kShootRange && !onGround) inFront = true;
            continue;
        }
        ++walkers;
        const int side = mx < cx ? 0 : 1;
        const bool held = side == 0 ? mx < fieldLeft && healthLeft > kWeakBarricade
                                    : mx > fieldRight && healthRight > kWeakBarricade;
        threat[side] = std::min(threat[side], std::fabs(mx - cx) + (held ? kHeldFarther : 0));
        if (std::fabs(mx - cx) < std::fabs(nearest[side] - cx)) nearest[side] = mx;
        if (ahead > kPointBlank * 0.5f && ahead < kShootRange) {
            inFront = true;
            if (ahead < front) {
                front = ahead;
                frontLow = UnderTheShot(m, shotLine);
            }
        }
        if (ahead > kGrenadeNear && ahead < kGrenadeFar) {
            ++bunch;
            if (std::fabs(mx - cx) < kAtCompanion) atHer = true;
        }
    }
    if (walkers > 0) {
        const int want = threat[0] <= threat[1] ? -1 : 1;
        const float mine = guardSide_ == 0 ? 1e9f : threat[guardSide_ < 0 ? 0 : 1];
        if (want != guardSide_ && threat[want < 0 ? 0 : 1] + kSideSwitch < mine) guardSide_ = want;
    }
    const int side = guardSide_ != 0 ? guardSide_ : facing;
    const float near = nearest[side < 0 ? 0 : 1];
    const bool calm = walkers == 0 || std::min(threat[0], threat[1]) > kCalm;

    // Where to stand.
    float at = cx + static_cast<float>(side) * kGuardGap;
    if (near < 1e8f) at = side < 0 ? std::max(at, near + kGuardShot) : std::min(at, near - kGuardShot);
    if (walkers == 0 && flyer < 1e8f) at = x;  // wait for the flyer where he is
    if (calm) {
        // The lent gun in the field first, then the nearest thing dropped in it.
        float pick = 1e9f;
        for (const nlohmann::json& o : objects)
            if (Num(o, "kind") == 20 && Text(o, "state") == "awake" && Num(o, "x") > fieldLeft &&
                Num(o, "x") < fieldRight)
                pick = Num(o, "x") + 10;
        if (pick > 1e8f && battle.contains("m_vItems"))
            for (const nlohmann::json& it : battle["m_vItems"]) {
                const float ix = Num(it, "x");
                if (ix > fieldLeft && ix < fieldRight && std::fabs(Num(it, "y") - ground) < kItemHeight &&
                    std::fabs(ix - x) < std::fabs(pick - x))
                    pick = ix;
            }
        if (pick < 1e8f) at = pick;
    }
    at = std::clamp(at, fieldLeft + 30, fieldRight - 30);
    if (std::fabs(at - x) > kGuardSlack)
        plan.walk = at < x ? -1 : 1;
    else if (walkers > 0)
        plan.face = side;
    else if (flyer < 1e8f)
        plan.face = flyer < 0 ? -1 : 1;
    // Off the field (the drop at the start, a step over a barricade): back in over the barricade.
    plan.stuckJump = x < fieldLeft || x > fieldRight;

    plan.fire = inFront;
    // Too low for the gun: hop, and shoot early in the hop only.
    const HopFire hop = HopShotAt(frame, battle, frontLow);
    if (hop.narrows) plan.fire = inFront && hop.now;
    plan.hop = TakeHop(frame, battle, frontLow, plan.walk == 0);
    plan.grenade = bunch >= 2 || atHer;
    // The thunder strike when she is half gone with a walker at her, or a crowd is closing in.
    int closing = 0;
    for (const nlohmann::json& m : monsters)
        if (!Flag(m, "dead") && Num(m, "hp") > 0 && std::fabs(Num(m, "y") - ground) <= kGroundBand &&
            std::fabs(Num(m, "x") - cx) < kGrenadeFar)
            ++closing;
    plan.skill = (Num(*escort, "hp") < kEscortLow && std::min(threat[0], threat[1]) < kAtCompanion) ||
                 closing >= kSkillCrowd;
    // A flyer coming over the field with no walker near her: a double jump, shooting at its top.
    const float flyerAhead = flyer * static_cast<float>(facing);
    if (calm && plan.walk == 0 && onGround && flyerAhead > kFlyerNear && flyerAhead < kFlyerFar &&
        frame - escortJumpAt_ >= kFlyerJumpGap) {
        plan.jump = true;
        escortJumpAt_ = frame;
    }
    return plan;
}

BotOutcome AutoplayBot::SoFar(int frame) const {
    if (outcome_.finished) return outcome_;
    AutoplayBot copy;
    if (last_.is_object()) copy.NoteEnd(frame, last_, false);
    BotOutcome o = copy.outcome_;
    o.finished = false;
    o.frames = frame;
    return o;
}

std::string AutoplaySummary(const BotOutcome& o) {
    char line[256];
    if (!o.finished) {
        std::snprintf(line, sizeof line,
                      "autoplay: the battle did not end in %d frames (health %d, kills %d)", o.frames,
                      o.health, o.kills);
        return line;
    }
    const int seconds = o.frames / 60;
    const std::string level =
        o.level < 0 ? std::string("the tutorial")
                    : "level " + std::to_string(o.level) + (o.difficulty >= 1 ? " hell" : " normal");
    std::snprintf(line, sizeof line,
                  "autoplay: %s %s in %d frames (%d:%02d), health %d, kills %d, gold %d, grade %s",
                  level.c_str(), o.won ? "won" : "lost", o.frames, seconds / 60, seconds % 60, o.health,
                  o.kills, o.gold, o.grade.empty() ? "-" : o.grade.c_str());
    return line;
}

}  // namespace hosts
