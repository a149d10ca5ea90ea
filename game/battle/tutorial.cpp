// The tutorial inside the battle: which step the controls are at, where the battle steps appear
// (CheckGuide, from the hero's position), the hint animations on the map, and the battle's other
// tutorial moments (the first overlay, the fire and heal presses, the newcomer gift).
#include <nlohmann/json.hpp>

#include "engine/nodes/sprite.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/map_layers.h"
#include "game/story/new_player.h"
#include "game/ui/common.h"

namespace {
// The hint sprites hang on the map's world node, and no pointer to them is kept: HasHints,
// RemoveHints and CheckGuide find them again by these two tags alone.
constexpr int kArrowTag = 194;
constexpr int kMarkTag = 193;
constexpr int kHintZ = 30;
// The bouncing gun picture the switch to the tutorial's middle section puts on the map.
constexpr int kTutorialGunTag = 1010;
constexpr int kTutorialGun = 5;
}  // namespace

// Both halves are needed: the level type says this is the tutorial battle, and the flag says the
// player is still a newcomer. With either one missing, the step tests below answer false whatever
// the stored index holds.
bool CGameControler::TutorialRuns() const {
    return m_iLevelType == 10 && NewPlayer::isNewPlayer;
}

bool CGameControler::IsTutorialStep(int step) const {
    return TutorialRuns() && NewPlayer::currentNewPlayerIndex == step;
}

bool CGameControler::TutorialUpTo(int step) const {
    return TutorialRuns() && NewPlayer::currentNewPlayerIndex <= step;
}

// Uses kBattleTag, the tag CheckGuide looks up among this node's children before it goes on to
// another step.
void CGameControler::TutorialOverlay(int step) {
    NewPlayer::ShowStep(this, step, NewPlayer::kBattleTag);
}

engine::Node* CGameControler::HintParent() {
    return m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
}

bool CGameControler::HasHints() {
    engine::Node* map = HintParent();
    return map && (map->getChildByTag(kArrowTag) || map->getChildByTag(kMarkTag));
}

// Acts only when both sprites are there, so an arrow added with arrowOnly is left alone and has to
// be taken off by its own tag.
void CGameControler::RemoveHints() {
    engine::Node* map = HintParent();
    if (!map || !map->getChildByTag(kArrowTag) || !map->getChildByTag(kMarkTag)) return;
    map->removeChildByTag(kArrowTag, true);
    map->removeChildByTag(kMarkTag, true);
}

// Places the looping arrow at the given map point and the direction mark 50 above it: for {440,
// 80} the mark sits at {440, 130}. An image that fails to load just leaves its sprite out, and
// with arrowOnly the mark is not tried.
void CGameControler::AddHints(engine::Vec2 at, bool arrowOnly) {
    engine::Node* map = HintParent();
    if (!map) return;
    if (engine::RefPtr<engine::Sprite> arrow = common::CreateAnimation(
            "guide/san1.png", at, {0.5f, 0.5f}, "guide/san", 4, {0, 0, 179, 80}, true, false, 0.1f))
        map->addChild(arrow, kHintZ, kArrowTag);
    if (arrowOnly) return;
    if (engine::RefPtr<engine::Sprite> mark =
            common::CreateAnimation("guide/fangxiang1.png", {at.x, at.y + 50}, {0.5f, 0.5f},
                                    "guide/fangxiang", 2, {0, 0, 51, 99}, true, false, 0.5f))
        map->addChild(mark, kHintZ, kMarkTag);
}

// The old pair goes first because the new sprites take the same tags, and a lookup by tag could
// not tell the two pairs apart.
void CGameControler::ReplaceHints(engine::Vec2 at) {
    RemoveHints();
    AddHints(at);
}

// The gun's node on the map doubles as the record that it has not been taken yet. Once it is
// removed, a later call returns before it can add another clip of rounds.
void CGameControler::TutorialGunPickup() {
    engine::Node* map = HintParent();
    engine::Node* gun = map ? map->getChildByTag(kTutorialGunTag) : nullptr;
    if (!gun) return;
    gun->removeFromParent(true);
    GameApp::s_WeaponUse[1] = kTutorialGun;
    GameApp::s_BulletNum[kTutorialGun] += GameApp::ClipNum[kTutorialGun];
    m_iClipLeft = GameApp::ClipNum[kTutorialGun];
    ChangeSelectedWeapon(kTutorialGun);
}

// Works in three stages: the two ledge jumps, which must be followed even while an overlay is
// open; then a stop if an overlay is up; then the step's own position test for the current map.
void CGameControler::CheckGuide() {
    if (!TutorialRuns()) return;
    // A reference, so assigning to step moves the tutorial's shared index and not a local copy.
    int& step = NewPlayer::currentNewPlayerIndex;
    const float x = m_fHeroX, y = m_fHeroY;
    // The jumps of steps 6 and 7 are followed as the hero lands on the two ledges.
    if (m_iMapIndex == 0) {
        // The two boxes meet at x 1120 without overlapping. A hero at x 1100, y 150 goes from step
        // 6 to 7 here and cannot also pass the next test in the same call.
        if (step == 6 && x >= 1040 && x < 1120 && y >= 90 && y <= 220) {
            step = 7;
            TutorialOverlay(7);
            ReplaceHints({2000, y});
        }
        if (step == 7 && x >= 1120 && x <= 1420 && y > 220 && y <= 380) {
            step = 8;
            ReplaceHints({2000, 205});
            removeChildByTag(NewPlayer::kBattleTag, true);
        }
    }
    // An overlay still on the battle layer holds back everything below, so position tests do not
    // open a second one over it.
    if (getChildByTag(NewPlayer::kBattleTag)) return;
    if (m_iMapIndex == 0) {
        switch (step) {
            case 2:
                if (!HasHints()) AddHints({440, 80});
                break;
            case 3:
                if (x >= 350) ReplaceHints({640, 80});
                break;
            case 4:
                if (x >= 550) {
                    TutorialOverlay(4);
                    ReplaceHints({920, 80});
                }
                break;
            case 6:
                // A hero already at height 205 has made the jump, so the step moves on without its
                // overlay. The next call then judges him by the rules of step 7, where height 378
                // does the same for step 8.
                if (y >= 205) {
                    step = 7;
                } else if (x >= 920) {
                    TutorialOverlay(6);
                    ReplaceHints({1040, 200});
                }
                break;
            case 7:
                if (y >= 378) {
                    step = 8;
                } else if (x >= 1040) {
                    TutorialOverlay(7);
                    ReplaceHints({2000, y});
                }
                break;
            case 8:
                if (x >= 1910) {
                    TutorialOverlay(8);
                    ReplaceHints({3520, y});
                }
                break;
            case 9:
                if (x >= 1910) TutorialOverlay(9);
                break;
            case 10:
                if (x >= 3520) {
                    TutorialOverlay(10);
                    RemoveHints();
                }
                break;
            default:
                break;
        }
        return;
    }
    if (m_iMapIndex == 1) {
        if (step == 12) {
            TutorialOverlay(12);
            // Only the arrow is wanted here, and HasHints is true with either sprite present, so
            // repeated calls do not pile up arrows.
            if (!HasHints()) AddHints({400, y}, true);
        } else if (step == 13 && x >= 310) {
            TutorialOverlay(13);
            TutorialGunPickup();
            // Step 12 left an arrow without a mark, which RemoveHints would not touch, so it is
            // removed directly.
            if (engine::Node* map = HintParent()) map->removeChildByTag(kArrowTag, true);
        }
        return;
    }
    // Reached on a map index other than 0 and 1.
    if (step == 14) {
        if (!HasHints()) AddHints({2650, y});
        if (x >= 2560) {
            TutorialOverlay(14);
            RemoveHints();
        }
    } else if (step == 15 && m_bGuideNext) {
        // Cleared before the overlay is shown, so one raised flag opens step 15 once.
        m_bGuideNext = false;
        TutorialOverlay(15);
    }
}

void CGameControler::TutorialLoaded() {
    if (m_iLevelType == 10 && NewPlayer::isNewPlayer && NewPlayer::currentNewPlayerIndex == 1)
        NewPlayer::ShowStep(this, 1);
}

// Step 3 opens when the hero reaches x 440, the spot where CheckGuide put the hints of step 2. It
// holds off while an overlay is up or a step 3 is already set up.
void CGameControler::TutorialTimer() {
    if (IsTutorialStep(2) && m_fHeroX >= 440 && !getChildByTag(NewPlayer::kBattleTag) &&
        !(NewPlayer::s_newPlayer && NewPlayer::s_newPlayer->SetUpStep() == 3))
        NewPlayer::ShowStep(this, 3);
}

void CGameControler::TutorialFirePressed() {
    if (IsTutorialStep(5)) NewPlayer::ShowStep(this, 5);
}

void CGameControler::TutorialHealPressed() {
    if (IsTutorialStep(11)) NewPlayer::ShowStep(this, 11);
}

void CGameControler::TutorialSpecialPressed() {
    // The special weapon's note: the text of step 8 without a hole.
    if (!IsTutorialStep(8)) return;
    NewPlayer::ShowNoteOn(this);
}

void CGameControler::TutorialGiftStep() {
    if (IsTutorialStep(16)) NewPlayer::ShowStep(this, 16);
}

// Tests the newcomer flag and index directly rather than through IsTutorialStep, because that
// would also demand level type 10.
void CGameControler::TutorialStartTalkClosed() {
    if (NewPlayer::isNewPlayer && NewPlayer::currentNewPlayerIndex == 34) NewPlayer::ShowStep(this, 34);
}
