// Every shipped battle (the tutorial and levels 0..29, normal and hell) played headless with a
// plain input: the joystick held to the right, a jump when the hero stops moving on the ground or
// is about to walk under a ledge he could jump into, and the second jump at the top of the first.
// Per level, the hero must reach the right end of every section (the walk-out switches to the
// next one) and, where walking reaches it, the level's own end: the distance and countdown
// missions win at their exit, the time-limit missions once the counter has run down, the boss
// levels end at their arena. He must never stay inside a wall.
//
// The hero is kept alive by KeepTheTestHeroAlive (full health, invulnerable) so that the test goes
// on meaning "the level can be walked" once monsters and damage fill the battle.
//
// No shipped level needs more than this input today, but for two things: the distance level's
// wall, which only gun shots break, is shot down (the fire button held while it stands just
// ahead), and an area shut by its gates is fought out (fire held, the joystick turned to the
// nearest monster, until the area's count of monsters to kill is down to 0). A
// level whose layout needs more (a pillar that takes the second jump at a set moment) gets its
// own input here, next to the reason.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/map_layers.h"
#include "game/menus/store_and_gifts.h"
#include "game/story/new_player.h"
#include "game/story/plot_layer.h"

namespace {

const engine::Vec2 kJoystick{90, 80};
const engine::Vec2 kJumpButton{757, 155};
const engine::Vec2 kFireButton{740, 55};
constexpr int kFireFinger = 4;
constexpr int kJoystickFinger = 9;
constexpr int kJumpFinger = 2;
constexpr int kDialogueFinger = 3;
// Frames between two touches on a tutorial overlay: more than its 200 ms debounce.
constexpr int kOverlayTouchGap = 15;
// Frames the hero may spend without getting further right before the section counts as failed.
constexpr int kStuckFrames = 900;
// Consecutive frames with his body in a wall that count as staying there (a landing may sink the
// feet for one frame, never the body).
constexpr int kInsideFrames = 3;
// Closer than this a monster is past the muzzle; fighting, the hero steps back this long.
constexpr float kPointBlank = 80;
constexpr int kRetreatFrames = 20;

struct LevelRun {
    int level;  // -2 the tutorial, 0..29
    bool hell;
};

std::string RunName(const ::testing::TestParamInfo<LevelRun>& info) {
    char name[32];
    if (info.param.level < 0)
        std::snprintf(name, sizeof name, "Tutorial");
    else
        std::snprintf(name, sizeof name, "Level%02d%s", info.param.level,
                      info.param.hell ? "Hell" : "Normal");
    return name;
}

std::vector<LevelRun> AllRuns() {
    std::vector<LevelRun> runs = {{-2, false}};
    for (bool hell : {false, true})
        for (int level = 0; level < 30; ++level) runs.push_back({level, hell});
    return runs;
}

/// The test hook that keeps the hero in the battle whatever hits him: full health, invulnerable.
void KeepTheTestHeroAlive(CGameControler* c) {
    c->m_iHp = CGameControler::kMaxHp;
    c->m_bNohurt = true;
}

/// True when the hero's body (above the part a landing may sink into the ground) is inside
/// something solid: a rectangle, a slope or a solid map object. Reads the map only.
bool BodyInWall(CGameControler* c) {
    const float x = c->m_fHeroX;
    const float low = c->m_fHeroY + 25;
    const float high = c->m_fHeroY + 88;
    auto overlaps = [&](float bottom, float top) { return bottom < high && top > low; };
    for (const CrashBox& r : c->m_pFrontground->CrashRects())
        if (x > r.x && x < r.x + r.width && overlaps(r.y, r.y + r.height)) return true;
    for (const CrashBox& t : c->m_pFrontground->CrashTrias())
        if (x > t.x && x < t.x + t.width && overlaps(t.y, t.y + t.SurfaceAt(x))) return true;
    for (const MapObject& o : c->m_pFrontground->GetMapObjects())
        if (o.solid && o.id != 19 && x > o.x && x < o.x + o.width && overlaps(o.y, o.y + o.height))
            return true;
    return false;
}

/// How the player plays one section: the joystick held right and the jump rule.
class Walker {
  public:
    explicit Walker(engine::Harness& h) : h_(h) {}
    void Hold() {
        h_.touchDown(kJoystick, kJoystickFinger);
        h_.touchMove({kJoystick.x + 60, kJoystick.y + 1}, kJoystickFinger);
    }
    /// Takes the joystick again (a pause lets go of it).
    void Rehold() {
        if (side_ != 0)
            h_.touchUp({kJoystick.x + 60.0f * static_cast<float>(side_), kJoystick.y + 1}, kJoystickFinger);
        side_ = 1;
        Hold();
    }
    /// The joystick pushed right (1), left (-1) or let go (0).
    void Face(int side) {
        if (side == side_) return;
        if (side == 0) {
            h_.touchUp({kJoystick.x + 60.0f * static_cast<float>(side_), kJoystick.y + 1}, kJoystickFinger);
        } else {
            if (side_ == 0) h_.touchDown(kJoystick, kJoystickFinger);
            h_.touchMove({kJoystick.x + 60.0f * static_cast<float>(side), kJoystick.y + 1}, kJoystickFinger);
        }
        side_ = side;
    }
    /// The side (-1 left, 1 right) of the nearest living monster and its distance; 0 for none.
    static int NearestMonster(CGameControler* c, float& distance) {
        int side = 0;
        distance = 1e9f;
        for (const auto& m : c->m_vMonsters) {
            if (!m->alive) continue;
            const float d = std::fabs(m->x - c->m_fHeroX);
            if (d < distance) {
                distance = d;
                side = m->x < c->m_fHeroX ? -1 : 1;
            }
        }
        return side;
    }
    void NewSection(float x) {
        best_ = x;
        bestFrame_ = h_.frame();
    }
    /// The input of the coming frame.
    void Act(CGameControler* c) {
        // A wall that gun shots break stands in the way of the distance level: fire until it falls.
        // An area shut by its gates is fought out: fire, turned to the nearest monster.
        float nearest = 0;
        const int side = c->m_iNeedKill > 0 ? NearestMonster(c, nearest) : 0;
        const bool shoot = WallAhead(c) || side != 0;
        if (side != 0) {
            // Closer than the muzzle a monster cannot be shot: step away from it, then stand
            // turned to it and fire.
            bestFrame_ = h_.frame();  // the fight is the way on; the section's budget still bounds it
            if (retreat_ > 0) {
                --retreat_;
                // Backed against a wall (the area's gate or trigger): out through the crowd instead.
                if (std::fabs(c->m_fHeroX - lastX_) < 0.5f && retreat_ < kRetreatFrames - 2) {
                    retreatSide_ = -retreatSide_;
                    retreat_ = 2 * kRetreatFrames;
                }
            } else if (nearest < kPointBlank) {
                retreat_ = kRetreatFrames;
                retreatSide_ = -side;
            }
            lastX_ = c->m_fHeroX;
            if (retreat_ > 0)
                Face(retreatSide_);
            else
                Face(c->m_fFacing * static_cast<float>(side) > 0 ? 0 : side);
        } else {
            retreat_ = 0;
            Face(1);
        }
        if (shoot != firing_) {
            if (shoot)
                h_.touchDown(kFireButton, kFireFinger);
            else
                h_.touchUp(kFireButton, kFireFinger);
            firing_ = shoot;
        }
        if (c->m_fHeroX > best_ + 0.5f) {
            best_ = c->m_fHeroX;
            bestFrame_ = h_.frame();
        }
        const bool onGround = c->m_iJumps == 0 && !c->m_bInAir && c->m_fVy == 0;
        if (onGround && (h_.frame() - bestFrame_ >= 3 || LowCeilingAhead(c)))
            h_.tap(kJumpButton, kJumpFinger);  // stopped by something, or a ledge to try: jump
        else if (c->m_iJumps == 1 && c->m_fVy > 0 && c->m_fVy < 1)
            h_.tap(kJumpButton, kJumpFinger);  // the top of the first jump: the second
    }
    /// A ledge whose left edge the next step or two walks under, low enough for a jump to reach:
    /// jumping there rises into its underside, the hardest place for the wall tests.
    static bool LowCeilingAhead(CGameControler* c) {
        const float x = c->m_fHeroX;
        const float head = c->m_fHeroY + 88;
        auto ahead = [&](float left, float bottom) {
            return left > x && left <= x + 2 * c->m_fWalkSpeed && bottom > head && bottom - head < 120;
        };
        for (const CrashBox& r : c->m_pFrontground->CrashRects())
            if (ahead(r.x, r.y)) return true;
        for (const MapObject& o : c->m_pFrontground->GetMapObjects())
            if (o.solid && ahead(o.x, o.y)) return true;
        return false;
    }
    /// A destructible wall still standing just ahead of the hero.
    static bool WallAhead(CGameControler* c) {
        for (const MapObject& o : c->m_pFrontground->GetMapObjects())
            if (o.id == 10 && o.solid && o.x >= c->m_fHeroX - 1 && o.x - c->m_fHeroX < 120) return true;
        return false;
    }
    float Best() const { return best_; }
    int64_t FramesWithoutProgress() const { return h_.frame() - bestFrame_; }

  private:
    engine::Harness& h_;
    float best_ = 0;
    int64_t bestFrame_ = 0;
    bool firing_ = false;
    int side_ = 1;
    int retreat_ = 0;
    int retreatSide_ = 0;
    float lastX_ = 0;
};

class EveryLevel : public ::testing::TestWithParam<LevelRun> {
  protected:
    EveryLevel() {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
        GameApp::ResetProfile();
        NewPlayer::ResetStatics();
        GameApp::levels_state = GetParam().hell ? 1 : 0;
    }
    ~EveryLevel() override { GameApp::levels_state = 0; }

    engine::Harness h;
};

TEST_P(EveryLevel, WalkingRightAndJumpingReachesTheEnd) {
    const LevelRun run = GetParam();
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    CGameControler* c = CGameControler::NewGameControler(scene.get(), run.level, run.hell ? 1 : 0);
    ASSERT_NE(c, nullptr);
    c->GameLoadingSecond();
    c->GameStart();
    ASSERT_NE(c->m_pFrontground->GetTileMap(), nullptr);
    const int type = c->m_iLevelType;
    const bool endsByWinning = type == 1 || type == 3 || type == 8;

    // The one-section distance and countdown missions point the way out near their end.
    const bool hasExitArrow =
        run.level == 3 || run.level == 9 || run.level == 21 || run.level == 25 || run.level == 27;
    bool exitArrowSeen = false;
    bool startDialogueSeen = false;
    bool inDialogue = false;
    bool inOverlay = false;
    int64_t overlayTouchFrame = -1000;
    Walker walker(h);
    walker.Hold();
    for (int section = 0; section < c->m_iSections; ++section) {
        const bool last = section == c->m_iSections - 1;
        const float right = c->m_iMapWidth * 800.0f;
        const std::string where = "level " + std::to_string(run.level) + (run.hell ? " hell" : " normal") +
                                  ", section " + std::to_string(section);
        walker.NewSection(c->m_fHeroX);
        // Walking the section twice over, the time limit's seconds and the start's intro.
        int areas = 0;
        for (const MapObject& o : c->m_pFrontground->GetMapObjects())
            if (o.id == 0 && o.amount == 1) ++areas;
        const int budget = static_cast<int>(right / c->m_fWalkSpeed) * 2 + 600 + (type == 1 ? 60 * 60 : 0) +
                           (section == 0 ? 600 : 0) + areas * 60 * 180;
        int inside = 0;
        bool done = false;
        bool areaShut = false;
        for (int frame = 0; frame < budget && !done; ++frame) {
            // A story dialogue pauses the battle: its lines are tapped away as a player would,
            // then the joystick is taken again.
            if (PlotLayer* plot = PlotLayer::Current(); plot && plot->IsOpen()) {
                if (plot->Moment() == 1) startDialogueSeen = true;
                inDialogue = true;
                h.tap({400, 300}, kDialogueFinger);
                h.step();
                walker.NewSection(c->m_fHeroX);
                continue;
            }
            // A gift offer freezes the battle too (the weapon pickup offers the picked-up gun): it is
            // answered as a player would, with the trial where there is one, else the close button.
            if (GiftLayer* gift = c->m_pGiftLayer; gift && !gift->OpenPanel().empty()) {
                const nlohmann::json offer = gift->Describe();
                const nlohmann::json& button =
                    offer["tryButton"].is_array() ? offer["tryButton"] : offer["closeButton"];
                ASSERT_TRUE(button.is_array()) << "an offer without a way out: " << offer.dump();
                inDialogue = true;
                h.tap({button[0].get<float>(), button[1].get<float>()}, kDialogueFinger);
                h.step();
                walker.NewSection(c->m_fHeroX);
                continue;
            }
            if (inDialogue) {
                inDialogue = false;
                walker.Rehold();
            }
            // A tutorial overlay lets only its highlighted control through: it is tapped (anywhere
            // for a step without one; the stick taken again for the stick's own steps) a little
            // slower than the overlay's debounce, and the stick taken again once the overlay goes.
            if (NewPlayer* overlay = NewPlayer::s_newPlayer; overlay && overlay->isRunning()) {
                inOverlay = true;
                if (h.frame() - overlayTouchFrame >= kOverlayTouchGap) {
                    overlayTouchFrame = h.frame();
                    const int step = NewPlayer::currentNewPlayerIndex;
                    if (step == 2 || step == 3) {
                        walker.Rehold();
                    } else {
                        const engine::Rect hole = overlay->HoleRect();
                        h.tap(overlay->HasHole() ? engine::Vec2{hole.midX(), hole.midY()}
                                                 : engine::Vec2{400, 240},
                              kDialogueFinger);
                    }
                }
                KeepTheTestHeroAlive(c);
                h.step();
                walker.NewSection(c->m_fHeroX);
                continue;
            }
            if (inOverlay) {
                inOverlay = false;
                walker.Rehold();
            }
            KeepTheTestHeroAlive(c);
            walker.Act(c);
            h.step();
            ASSERT_EQ(CGameControler::GetGameControler(), c) << where << ": the battle was left";
            // A boss level's arena counts as reached once its camera lock takes over.
            if (last && type == 5 && (c->m_bCameraLocked || c->m_bCameraPan)) {
                done = true;
                break;
            }
            if (c->m_pExitArrow && c->m_pExitArrow->isVisible()) exitArrowSeen = true;
            if (c->m_iNeedKill > 0) areaShut = true;
            inside = BodyInWall(c) ? inside + 1 : 0;
            ASSERT_LT(inside, kInsideFrames)
                << where << ": the hero stays inside a wall at x " << c->m_fHeroX << ", y " << c->m_fHeroY;
            // A boss that holds the hero back (its right-hand limit) stands at the arena's end:
            // reaching it is reaching the end of the level.
            const bool atBoss = c->m_fRightLimit > 0 && c->m_fHeroX >= c->m_fRightLimit - c->m_fWalkSpeed - 1;
            // At the right end the time-limit missions wait for their counter.
            if (c->m_fHeroX < right - 100 && !atBoss)
                ASSERT_LT(walker.FramesWithoutProgress(), kStuckFrames)
                    << where << ": the hero gets no further than x " << walker.Best() << " (now at x "
                    << c->m_fHeroX << ", y " << c->m_fHeroY << ", " << c->m_iJumps << " jumps)";
            if (!last)
                done = c->m_iMapIndex > section;
            else if (endsByWinning)
                done = c->m_iWinCalls == 1;
            else
                done = c->m_fHeroX >= right - 100 || atBoss;
        }
        ASSERT_TRUE(done) << where << ": not finished within " << budget << " frames; the hero got to x "
                          << walker.Best() << " of " << right << " (now at x " << c->m_fHeroX << ", y "
                          << c->m_fHeroY << "; limit counter " << c->m_iLimitShown << ")";
        // An area on the way was shut and fought open, unless the level was won inside it.
        if (areas > 0 && c->m_iWinCalls == 0) {
            EXPECT_TRUE(areaShut) << where << ": its area never shut";
            for (const MapObject& o : c->m_pFrontground->GetMapObjects())
                if (o.id == 0)
                    EXPECT_FALSE(o.solid) << where << ": an area gate at x " << o.x << " is still shut";
        }
        if (!last) {
            // Behind the wipe the next section comes in; the hero starts again at its left end.
            for (int i = 0; i < 600 && c->m_bSwitching; ++i) h.step();
            ASSERT_FALSE(c->m_bSwitching) << where << ": the switch to the next section never ends";
        }
    }
    if (type == 1)
        EXPECT_GE(walker.Best(), c->m_iMapWidth * 800.0f - 100) << "the time-limit map was walked too";
    EXPECT_EQ(exitArrowSeen, hasExitArrow) << "the exit arrow near the end";
    EXPECT_EQ(startDialogueSeen, c->IsPlot(run.level, 1)) << "the start dialogue, where the level has one";
    // The tutorial is walked through its battle steps (the skill step needs a strike, which a walk
    // never makes).
    if (run.level < 0) EXPECT_GE(NewPlayer::currentNewPlayerIndex, 15) << "the tutorial's battle steps";
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevel, ::testing::ValuesIn(AllRuns()), RunName);

}  // namespace
