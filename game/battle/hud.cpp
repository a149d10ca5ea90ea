// The HUD's layout layers and the controller's HUD stages: labels, targets, limit, combo.
#include "game/battle/hud.h"
#include "game/story/new_player.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"
#include "game/battle/results.h"
#include "game/data/items_configs.h"
#include "game/menus/card_flip.h"
#include "game/menus/store_and_gifts.h"
#include "game/ui/common.h"
#include "game/ui/util.h"

namespace {

// The controller a layer may act on: the one it was given while that is still the live battle,
// else the live one; null outside a battle.
CGameControler* LiveGame(CGameControler* given) {
    // A layer that was given a controller from an ended battle gets null here, so its buttons
    // cannot act on the battle that replaced it. The fallback to the live controller serves a
    // layer that was given none. The given pointer is compared and not followed, so it may already
    // point at a destroyed controller.
    CGameControler* live = CGameControler::GetGameControler();
    if (given && given != live) return nullptr;
    return live;
}

}  // namespace

// --- ccbControlMenu --------------------------------------------------------------------------------

ccbControlMenu::ccbControlMenu() {
    AddSelector("OnPause", [this](engine::Ref* sender) { OnPause(sender); });
    AddSelector("OnStore", [this](engine::Ref* sender) { OnStore(sender); });
}

CGameControler* ccbControlMenu::Game() const {
    return LiveGame(m_pGame);
}

void ccbControlMenu::Appear() {
    setVisible(true);
    RunTimeline("Default Timeline");
}

void ccbControlMenu::OnPause(engine::Ref*) {
    CGameControler* game = Game();
    // Level type 10 ignores both the pause button and the store button; the same test opens
    // OnStore.
    if (!game || game->m_iLevelType == 10) return;
    GameApp::AudioPlayEffect(kClickSound);
    game->PauseGame();
}

void ccbControlMenu::OnStore(engine::Ref*) {
    CGameControler* game = Game();
    if (!game || game->m_iLevelType == 10) return;
    GameApp::AudioPlayEffect(kClickSound);
    // The battle is frozen before the store comes up, so nothing moves behind it.
    game->PauseAllGame();
    if (game->m_pStoreLayer) game->m_pStoreLayer->Appear();
}

// --- ccbPauseMenu ----------------------------------------------------------------------------------

ccbPauseMenu::ccbPauseMenu() {
    // The menu starts hidden and waits for Appear. The three selectors serve going back to the
    // battle, the sound toggles and quitting the battle.
    setVisible(false);
    AddSelector("On1", [this](engine::Ref* sender) { OnBack(sender); });
    AddSelector("On3", [this](engine::Ref* sender) { OnVoice(sender); });
    AddSelector("On4", [this](engine::Ref* sender) { OnReturn(sender); });
}

CGameControler* ccbPauseMenu::Game() const {
    return LiveGame(m_pGame);
}

// Setting m_bShown arms OnBack, which ignores taps while it is false. The toggles are set again on
// each opening, so they match the sound flags even if those changed elsewhere. The argument is not
// used.
void ccbPauseMenu::Appear(int) {
    m_bShown = true;
    setVisible(true);
    RunTimeline("showTimeline");
    setTouchEnabled(true);
    MusicShow();
    GameApp::AudioPause();
}

void ccbPauseMenu::MusicShow() {
    // The toggles' state 0 is "on".
    forEachChild([](engine::Node& child) {
        // The toggles are grandchildren of this layer: each direct child is asked for a node
        // tagged 1 (s_VoiceOpen) and one tagged 2 (s_EffectOpen). Children without such a node, or
        // with one of another class, are passed over.
        for (int tag : {1, 2}) {
            auto* toggle = dynamic_cast<engine::ToggleItem*>(child.getChildByTag(tag));
            if (!toggle) continue;
            const int on = tag == 1 ? GameApp::s_VoiceOpen : GameApp::s_EffectOpen;
            toggle->setSelectedIndex(on ? 0 : 1);
        }
    });
}

void ccbPauseMenu::OnBack(engine::Ref*) {
    CGameControler* game = Game();
    // OnBack clears m_bShown at its first tap, so a second tap during the closing animation does
    // not start another resume. An open overlay or a pending exit question also blocks it, but a
    // missing controller does not: the menu can still be closed then.
    if (!m_bShown || (game && (game->m_bOverlay || game->m_bExitAsked))) return;
    GameApp::AudioPlayEffect(kClickSound);
    m_bShown = false;
    // Without the closing timeline the menu vanishes at once, yet the battle still waits the 1.3
    // seconds until BackTime.
    if (!RunTimeline("backTimeline")) setVisible(false);
    GameApp::AudioResume();
    scheduleOnce(
        "BackTime", [this](float dt) { BackTime(dt); }, 1.3f);
}

// Second half of OnBack. The controller is looked up again here because the battle may have ended
// during the 1.3 seconds; in that case the menu is hidden and nothing else is touched. Otherwise
// the controller's actions and the hero run again and the pause cover goes before ResumeGame is
// called.
void ccbPauseMenu::BackTime(float) {
    setVisible(false);
    CGameControler* game = Game();
    if (!game) return;
    game->resumeSchedulerAndActions();
    if (game->m_pHero) game->m_pHero->ResumeHero();
    game->removeChildByTag(kPauseCoverTag);
    game->ResumeGame();
    if (game->IsTutorialStep(13)) NewPlayer::currentNewPlayerIndex = 14;  // the tutorial goes on
}

void ccbPauseMenu::OnReturn(engine::Ref*) {
    CGameControler* game = Game();
    // Unlike OnBack, quitting needs a live controller, since the ammunition figures and GameOver
    // belong to it.
    if (!game || game->m_bOverlay || game->m_bExitAsked) return;
    GameApp::AudioPlayEffect(kClickSound);
    // Quitting gives back the rounds used in this battle, but keeps the ones bought in it.
    const int gun = game->m_iStartGun;
    if (gun >= 0 && gun < GameApp::kWeaponCount) {
        // The saved count is rebuilt from the start of the battle and not from what is left. With
        // 30 rounds at the start, 60 bought and 50 fired, 40 remain but 90 are stored. This covers
        // just the gun recorded by SetupTargets; it must run before GameOver ends the battle.
        GameApp::s_BulletNum[gun] = std::max(0, game->m_iStartRounds + game->m_iRoundsBought[gun]);
        GameApp::SaveBullet(gun);
    }
    game->GameOver(0);
}

// The tag of the tapped item selects the flag: 1 for music, 2 for effects, as in MusicShow. The
// flag is flipped first and the call then gets its new state, true meaning that the sound has just
// been switched on.
void ccbPauseMenu::OnVoice(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    if (item->tag() == 1) {
        GameApp::s_VoiceOpen = GameApp::s_VoiceOpen ? 0 : 1;
        GameApp::StopMusic(GameApp::s_VoiceOpen != 0);
    } else if (item->tag() == 2) {
        GameApp::s_EffectOpen = GameApp::s_EffectOpen ? 0 : 1;
        GameApp::StopEffect(GameApp::s_EffectOpen != 0);
    }
}

// --- ccbGameStart ----------------------------------------------------------------------------------

ccbGameStart::ccbGameStart() {
    setVisible(false);
}

void ccbGameStart::Appear() {
    setVisible(true);
    RunTimeline("Default Timeline");
    scheduleOnce(
        "Hide", [this](float) { setVisible(false); }, 1.5f);
}

// Shows the wave number by leaving one of the digit nodes tagged 21 to 29 visible: wave 3 shows
// tag 23 and hides the other eight. A number outside 1 to 9 matches no tag, so the banner plays
// without a digit. The digits are looked up in each child of the layer, and the banner hides
// itself after 1.5 seconds.
void ccbGameStart::Wave(int n) {
    setVisible(true);
    forEachChild([n](engine::Node& holder) {
        for (int tag = 21; tag <= 29; ++tag) {
            if (engine::Node* digit = holder.getChildByTag(tag)) digit->setVisible(tag == 20 + n);
        }
    });
    RunTimeline("Default Timeline1");
    scheduleOnce(
        "Hide", [this](float) { setVisible(false); }, 1.5f);
}

// --- controller: HUD stages ------------------------------------------------------------------------

std::vector<CGameControler::TargetSlot> CGameControler::LevelTargets(int level) {
    // (kind, amount) of the three slots; kind 0 is an empty slot.
    static constexpr int kTable[30][3][2] = {
        {{1, 900}, {3, 30}, {4, 1}},  {{1, 900}, {5, 40}, {4, 1}}, {{1, 900}, {3, 35}, {4, 1}},
        {{1, 900}, {7, 300}, {4, 1}}, {{1, 900}, {3, 40}, {4, 1}}, {{1, 900}, {0, 0}, {0, 0}},
        {{1, 900}, {3, 35}, {4, 1}},  {{6, 900}, {5, 1}, {4, 1}},  {{1, 900}, {3, 40}, {4, 1}},
        {{1, 90}, {5, 1}, {4, 1}},    {{1, 900}, {3, 40}, {4, 1}}, {{1, 900}, {0, 0}, {0, 0}},
        {{1, 900}, {3, 40}, {4, 1}},  {{1, 900}, {5, 50}, {4, 1}}, {{1, 900}, {3, 55}, {4, 1}},
        {{6, 900}, {5, 1}, {4, 1}},   {{1, 900}, {3, 65}, {4, 1}}, {{1, 900}, {0, 0}, {0, 0}},
        {{1, 900}, {3, 50}, {4, 1}},  {{6, 900}, {5, 1}, {4, 1}},  {{1, 900}, {3, 50}, {4, 1}},
        {{1, 90}, {5, 1}, {4, 1}},    {{1, 900}, {3, 50}, {4, 1}}, {{1, 900}, {0, 0}, {0, 0}},
        {{1, 900}, {3, 60}, {4, 1}},  {{1, 120}, {5, 50}, {4, 1}}, {{1, 900}, {3, 60}, {4, 1}},
        {{1, 120}, {5, 1}, {4, 1}},   {{1, 900}, {3, 60}, {4, 1}}, {{1, 900}, {0, 0}, {0, 0}},
    };
    std::vector<TargetSlot> slots(3);
    // A level outside the table yields three default slots, so callers can index 0 to 2 without
    // checking the level first.
    if (level < 0 || level >= 30) return slots;
    // Level 3, for example, gives (1, 900), (7, 300) and (4, 1).
    for (int i = 0; i < 3; ++i) slots[i] = {kTable[level][i][0], kTable[level][i][1]};
    return slots;
}

// Records the starting ammunition for ccbPauseMenu::OnReturn and copies the level's targets into
// the arrays indexed by kind. It has to run before shots are fired or rounds are bought, or a quit
// would restore the wrong count.
void CGameControler::SetupTargets() {
    // What a quit through the pause menu gives back.
    m_iStartGun = m_iGunWeapon;
    if (m_iStartGun >= 0 && m_iStartGun < GameApp::kWeaponCount)
        m_iStartRounds = GameApp::s_BulletNum[m_iStartGun];
    std::vector<TargetSlot> slots = LevelTargets(m_iLevel);
    for (int i = 0; i < 3; ++i) {
        m_iTargetKind[i] = slots[i].kind;
        // The per-kind arrays are used with kinds 1 to 7. An empty slot (kind 0) is recorded in
        // m_iTargetKind above but switches no target on.
        if (slots[i].kind <= 0 || slots[i].kind > 7) continue;
        m_bTargetOn[slots[i].kind] = 1;
        m_iTargetNeed[slots[i].kind] = slots[i].amount;
    }
    // The countdown is kept in sixtieths of a second, and one second is added to the need: a need
    // of 90 gives 91 * 60 = 5460, which ShowScore divides by 60 to show 91. It reads
    // m_iTargetNeed[1], so the loop above must have filled that first.
    if (m_iLevelType == 8) m_iCountdown = (m_iTargetNeed[1] + 1) * 60;
}

void CGameControler::CreateHudLabels() {
    // Each label is null-checked: a missing atlas image leaves that label out, nothing else.
    auto label = [this](const std::string& text, const char* atlas, int w, int h, char first, engine::Vec2 at,
                        int z) -> engine::AtlasLabel* {
        // The last argument is the character of the sheet's first glyph, and the rest follow in
        // character order. With '/' first, '0' is the second glyph. The health text needs a '/'
        // between its two numbers, and its sheet starts one character earlier, at '.'.
        engine::RefPtr<engine::AtlasLabel> l = engine::AtlasLabel::create(text, atlas, w, h, first);
        if (!l) return nullptr;
        l->setPosition(at);
        addChild(l, z, -1);
        // The tree holds the label once it is added, so the plain pointer returned here stays
        // valid as long as the label is not removed from the controller.
        return l.get();
    };
    // The small plate behind a count. It sits at z 11, above the item buttons at z 10 and below
    // the count itself at z 12; another order would cover the number.
    auto frame = [this](engine::Vec2 at) {
        if (engine::RefPtr<engine::Sprite> f = engine::Sprite::create("tu4/button_adszk.png")) {
            f->setPosition(at);
            addChild(f, 11, -1);
        }
    };
    const char* digits = "tu4/button_adsz0.png";
    m_pMoneyLabel = label(std::to_string(GameApp::s_Money), digits, 9, 12, '/', {73, 459}, 10);
    m_pMedalLabel = label(std::to_string(GameApp::s_Medal), digits, 9, 12, '/', {172, 459}, 10);
    if (engine::RefPtr<engine::ProgressBar> hp = common::CreateFillBar("tu4/img_zdxt.png")) {
        // The bar starts at x 48 and fills from there: the health text (110) stands on it, over
        // the track that fight.ccbi draws, and the bar stays clear of the screen's left edge.
        hp->setAnchorPoint({0, 0.5f});
        hp->setPosition(48, 438);
        addChild(hp, 5, -1);
        m_pHpBar = hp.get();
    }
    m_pHpLabel = label(std::to_string(m_iHp) + "/" + std::to_string(kMaxHp), "shop/img_sz18.png", 10, 15, '.',
                       {110, 438}, 6);
    m_pSkillLabel = label(std::to_string(m_iSkillItems), digits, 9, 12, '/', {68, 293}, 15);
    m_pNohurtLabel = label(std::to_string(m_iNohurtItems), digits, 9, 12, '/', {68, 200}, 15);
    frame({674, 95});
    m_pGrenadeLabel = label(std::to_string(m_iGrenades), digits, 9, 12, '/', {674, 95}, 12);
    frame({568, 15});
    m_pHealLabel = label(std::to_string(m_iHealBoxes), digits, 9, 12, '/', {568, 15}, 12);
    for (engine::AtlasLabel* l : {m_pSkillLabel, m_pNohurtLabel})
        if (l) l->setAnchorPoint({0.5f, 0.5f});
    // The clip display comes with the weapons.
}

void CGameControler::CreateItemButtons() {
    // Under the cool-down dial of the special weapon (z 10, added later) and the heal box's count.
    auto button = [this](const char* image, engine::Vec2 at, bool visible) -> engine::Node* {
        // No picture name means no button, so a special weapon without a picture simply leaves
        // m_pSpecialButton null.
        if (!image) return nullptr;
        engine::RefPtr<engine::Sprite> s = engine::Sprite::create(image);
        if (!s) return nullptr;
        s->setPosition(at);
        s->setVisible(visible);
        addChild(s, 10, -1);
        return s.get();
    };
    // The null checks let this stage run more than once without stacking a second set of buttons.
    // The heal button is a pair at the same place, and ShowScore swaps which of the two is
    // visible.
    if (!m_pHealButton) {
        m_pHealButton = button("tu4/button_zdan3.png", {550, 35}, true);
        m_pHealButtonDown = button("tu4/button_zdan3_down.png", {550, 35}, false);
    }
    if (!m_pSpecialButton) m_pSpecialButton = button(GetSkillNomal(m_iSpecialWeapon), {640, 35}, true);
}

namespace {
// Tags of the HUD's own nodes on the controller and on the target line.
constexpr int kTargetLineTag = 9999;
constexpr int kTargetLabelTag = 4;
constexpr int kHealthAniTag = 5555;
constexpr int kKillCountTag = 348;
constexpr int kKillNumberTag = 1;
constexpr int kComboNumberTag = 888;
// The low-health animation's frames in the sprite-frame cache (at most this many).
constexpr int kHealthAniFrames = 11;

// The target line hangs under the control menu and not under the controller, so it is missing
// whenever the menu is; callers must expect null.
engine::Node* TargetLine(CGameControler& c) {
    return c.m_pControlMenu ? c.m_pControlMenu->getChildByTag(kTargetLineTag) : nullptr;
}

// The right end of a node in its parent's coordinates (anchor taken into account).
float RightEnd(const engine::Node& n) {
    // A node at x 100 that is 40 wide at scale 1 ends at 140 with anchor 0 and at 120 with anchor
    // 0.5. The target stages use this to keep an icon beside a number whose width changes.
    return n.position().x + n.contentSize().width * n.scaleX() * (1 - n.anchorPoint().x);
}
}  // namespace

void CGameControler::ShowBlood(int hp) {
    // The cast comes before the division; whole-number division would give 0 for all health values
    // below the maximum.
    if (m_pHpBar) m_pHpBar->setPercentage(static_cast<float>(hp) / kMaxHp * 100);
}

// Starts the looping low-health animation at the heal button's place. An earlier one is removed
// first, so repeated calls do not stack. If no frame is in the cache, an empty sprite is still
// added under the tag, which keeps the tag lookups in CheckBooldTips and HudToJson working.
void CGameControler::ShowHealthAni() {
    removeChildByTag(kHealthAniTag);
    engine::RefArray<engine::Ref> frames;
    for (int i = 1; i <= kHealthAniFrames; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "effects_ui_hdts_000%02d.png", i);
        engine::RefPtr<engine::SpriteFrame> frame = engine::spriteFrames().spriteFrameByName(name);
        // Loading stops at the first missing number, so a gap after frame 5 gives a five-frame
        // loop even if later frames exist.
        if (!frame) break;
        frames.push_back(frame);
    }
    engine::RefPtr<engine::Sprite> sprite =
        frames.empty() ? engine::Sprite::create()
                       : engine::Sprite::createWithFrame(engine::RefPtr<engine::SpriteFrame>(
                             static_cast<engine::SpriteFrame*>(frames[0].get())));
    sprite->setPosition(550, 35);
    addChild(sprite, 1, kHealthAniTag);
    if (!frames.empty()) {
        // The list is moved into the animation here, so the sprite had to take its first picture
        // before this. At 0.1 seconds a frame, the full eleven frames loop in 1.1 seconds.
        auto animation = engine::makeRef<engine::Animation>(std::move(frames), 0.1f);
        sprite->runAction(engine::repeatForever(engine::animate(animation)));
    }
}

void CGameControler::CheckBooldTips() {
    // Ends the warning once health is above 25 and clears m_bLowHpWarned, so that a later drop can
    // warn again. At exactly 25 the animation stays.
    if (m_iHp <= 25) return;
    removeChildByTag(kHealthAniTag);
    m_bLowHpWarned = false;
}

void CGameControler::ShowRedFlash() {
    if (!m_pRedFlash) return;
    // A flash may still be running when the next hit comes. Stopping it also drops its final step,
    // which would otherwise hide the new flash halfway through. The new one blinks twice in 0.4
    // seconds and then hides itself.
    m_pRedFlash->stopAllActions();
    m_pRedFlash->setVisible(true);
    m_pRedFlash->setOpacity(0);
    engine::Sprite* flash = m_pRedFlash;
    m_pRedFlash->runAction(engine::sequence(engine::fadeIn(0.1f), engine::fadeOut(0.1f), engine::fadeIn(0.1f),
                                            engine::fadeOut(0.1f),
                                            engine::callFunc([flash] { flash->setVisible(false); })));
}

// Refreshes the counters from the controller's and the app's values, and does nothing while the
// battle is paused.
void CGameControler::ShowScore() {
    if (m_bPaused) return;
    // The gold shown runs after the gold gained by one per call, so a gain of 50 takes 50 calls to
    // appear in full. In level types 2 and 7 the shown amount does not advance here.
    if (m_iLevelType != 2 && m_iLevelType != 7 && m_iGoldShown < m_iGoldGained) ++m_iGoldShown;
    if (m_iLevelType == 8 && m_pTargetLabel) {
        // The text's width changes with its digits, so the icon tagged 2 is moved along with it,
        // 10 points past its right end.
        m_pTargetLabel->setText(std::to_string(std::max(0, m_iCountdown / 60)));
        if (engine::Node* line = TargetLine(*this))
            if (engine::Node* icon = line->getChildByTag(2))
                icon->setPositionX(RightEnd(*m_pTargetLabel) + 10);
    }
    auto show = [](engine::AtlasLabel* label, long long value) {
        if (label) label->setText(std::to_string(std::max(0LL, value)));
    };
    // The sum is made in 64 bits, since the saved money plus this battle's gold could exceed an
    // int.
    show(m_pMoneyLabel, static_cast<long long>(GameApp::s_Money) + m_iGoldShown);
    show(m_pMedalLabel, GameApp::s_Medal);
    show(m_pGrenadeLabel, m_iGrenades);
    show(m_pHealLabel, m_iHealBoxes);
    show(m_pSkillLabel, m_iSkillItems);
    show(m_pNohurtLabel, m_iNohurtItems);
    if (m_pHpLabel) m_pHpLabel->setText(std::to_string(std::max(0, m_iHp)) + "/" + std::to_string(kMaxHp));
    if (m_pHealButton && m_pHealButtonDown) {
        const bool down = m_pMoveKeys[5] > 0;
        m_pHealButton->setVisible(!down);
        m_pHealButtonDown->setVisible(down);
    }
    // The invincibility indicator and the ammunition labels are refreshed by their own stages.
}

// Fills the target line for the level type: up to two icons with a number between them. In the
// table below, a null text means that the number is read from the level's record, and an empty
// text means that the number stays hidden.
void CGameControler::ShowTarget() {
    engine::Node* line = TargetLine(*this);
    if (!line) return;
    struct Icons {
        const char* first;
        const char* second;
        const char* text;  // null: the level's target text
    };
    Icons icons{nullptr, nullptr, ""};
    switch (m_iLevelType) {
        case 0:
            icons = {"tu4/target/0.png", "tu4/target/1.png", nullptr};
            break;
        case 1:
            icons = {"tu4/target/2.png", "tu4/target/3.png", "100"};
            break;
        case 2:
            icons = {"tu4/target/7.png", nullptr, ""};
            break;
        case 3:
            icons = {"tu4/target/4.png", "tu4/target/5.png", "500"};
            break;
        case 5:
            icons = {"tu4/target/6.png", nullptr, ""};
            break;
        case 8:
            icons = {"tu4/target/8.png", "tu4/target/3.png", "100"};
            break;
        case 10:
            icons = {"tu4/target/9.png", nullptr, ""};
            break;
        default:
            break;
    }
    std::string text = icons.text ? icons.text : "";
    if (!icons.text) {
        // The second part of the level's target text ("|"-separated); none outside the table.
        const bool inTable = m_iLevel >= 0 && m_iLevel < 30;
        const Levels* record = inTable ? ItemsConfigs::GetInstance()->FindLevels(m_iLevel) : nullptr;
        if (record) {
            std::vector<std::string> parts;
            util::StringSplit(record->target, '|', parts);
            // A record text such as "abc|500" gives "500". Text without a second part, or whose
            // second part holds anything but digits, is dropped, because the label's sheet starts
            // at '0' and is meant for digits.
            if (parts.size() > 1) text = parts[1];
        }
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) text = "";
    }
    auto setIcon = [line](int tag, const char* image) -> engine::Sprite* {
        auto* icon = dynamic_cast<engine::Sprite*>(line->getChildByTag(tag));
        if (!icon) return nullptr;
        // An icon with no image for this level type is hidden and not removed, so a later call can
        // show it again.
        icon->setVisible(image != nullptr);
        if (image) icon->setTexture(engine::textures().addImage(image));
        return icon;
    };
    engine::Sprite* first = setIcon(1, icons.first);
    engine::Sprite* second = setIcon(2, icons.second);
    if (m_iLevelType == 10 && first) first->setPosition(170, 21);

    // The old label is removed and the pointer cleared before a new one is made. If creation then
    // fails, m_pTargetLabel is null and the other stages skip it instead of using a freed label.
    line->removeChildByTag(kTargetLabelTag);
    m_pTargetLabel = nullptr;
    if (engine::RefPtr<engine::AtlasLabel> label =
            engine::AtlasLabel::create(text.empty() ? "0" : text, "tu4/button_adsz1.png", 11, 15, '0')) {
        label->setAnchorPoint({0, 0.5f});
        float y = first ? first->position().y : line->contentSize().height / 2;
        label->setPosition(first ? RightEnd(*first) + 4 : 10, y);
        // A label without text is still created, holding "0" but hidden. That gives UpdateTarget a
        // label to fill and show later, and gives the second icon a width to be placed after.
        label->setVisible(!text.empty());
        line->addChild(label, 2, kTargetLabelTag);
        m_pTargetLabel = label.get();
        if (second) second->setPositionX(RightEnd(*label) + 10);
    }
    if (auto* action = dynamic_cast<engine::Sprite*>(line->getChildByTag(3))) {
        action->setVisible(true);
        common::RunNewAnimation(action, "tu4/targetaction/", 4, {0, 0, 205, 27}, true, false, 0.1f);
    }
}

// Writes a new number into the target label and reveals it if ShowTarget left it hidden. The kind
// is compared with 0, 1 and 3; LimitUpdata passes the level type for it, so these are not the
// target kinds of LevelTargets.
void CGameControler::UpdateTarget(int kind, int value) {
    if (kind != 0 && kind != 1 && kind != 3) return;
    if (!m_pTargetLabel) return;
    m_pTargetLabel->setText(std::to_string(std::max(value, 0)));
    m_pTargetLabel->setVisible(true);
    if (engine::Node* line = TargetLine(*this))
        if (engine::Node* icon = line->getChildByTag(2))
            icon->setPositionX(RightEnd(*m_pTargetLabel) + (kind == 0 ? 30 : 10));
}

void CGameControler::GetMoney(int amount) {
    // The VIP level multiplies the gain: an amount of 50 counts as 50 at level 0 and as 100 at
    // level 1. The product is made in 64 bits and the total is held between 0 and the largest int,
    // so it cannot wrap around.
    const long long gained = static_cast<long long>(amount) * (1 + GameApp::s_VIP);
    m_iGoldGained = static_cast<int>(std::clamp(m_iGoldGained + gained, 0LL, 2147483647LL));
    if (m_bTargetOn[5]) {
        // Target kind 5 counts down by the multiplied gain and may pass zero: a need of 40 less a
        // gain of 50 leaves -10 and the target is met. Once set, the flag is not cleared here,
        // even if the need rises again.
        m_iTargetNeed[5] = static_cast<int>(std::max(-2147483647LL, m_iTargetNeed[5] - gained));
        if (m_iTargetNeed[5] <= 0) m_bTargetMet[5] = true;
    }
    if (m_pMoneyLabel) {
        // Gains can come faster than the 0.6-second pulse, so the running pulse is stopped and the
        // scale reset before the next one starts.
        m_pMoneyLabel->stopAllActions();
        m_pMoneyLabel->setScale(1);
        m_pMoneyLabel->runAction(engine::sequence(engine::scaleTo(0.3f, 1.2f), engine::scaleTo(0.3f, 1)));
    }
}

void CGameControler::SetScheldue(float) {
    if (m_pHero) m_pHero->PauseHero();
    engine::director().setTimeScale(1);
    if (m_pScene) {
        // The scene's actions are stopped before its scale is set, or a zoom still running would
        // change the scale again on the next frame.
        m_pScene->stopAllActions();
        m_pScene->setScale(1);
    }
}

// --- controller: the limit counter of mission types 1 and 3 ---------------------------------------

namespace {
// The counter's digits: large while it counts up at the start, small once it sits in its corner.
constexpr const char* kLimitIntroDigits = "tu4/limitN2.png";
constexpr const char* kLimitDigits = "tu4/limitN1.png";
constexpr int kLimitGlyphW = 20;
constexpr int kLimitGlyphH = 28;
constexpr int kLimitLabelTag = 1;
constexpr float kLimitLabelY = 20;  // the middle of the 40-point panel
// The intro counts up this much per frame.
constexpr int kLimitIntroStep = 2;
// Seconds of the time limit by chapter.
constexpr int kLimitSeconds[5] = {40, 105, 50, 105, 50};
// Metres are 20 points; the walk-out starts 100 points before the map's end.
constexpr float kPointsPerMetre = 20;
constexpr float kWalkOutPoints = 100;

// x of the number on the panel by its digit count (1, 2, 3 or more).
float LimitLabelX(int value, bool intro) {
    // The number is anchored at its left edge, so its x depends on how many digits it has. In the
    // intro 7 stands at 105, 42 at 65 and 105 at 25; in the corner the same values stand at 63, 45
    // and 25. Longer numbers use the three-digit place.
    const int digits = value >= 100 ? 3 : value >= 10 ? 2 : 1;
    static constexpr float kIntroX[3] = {105, 65, 25};
    static constexpr float kCornerX[3] = {63, 45, 25};
    return (intro ? kIntroX : kCornerX)[digits - 1];
}
}  // namespace

void CGameControler::ShowLimit() {
    if (m_iLevelType != 1 && m_iLevelType != 3) return;
    // Six levels make a chapter: level 8 is chapter 1 and gets 105 seconds, level 13 is chapter 2
    // and gets 50. The clamp keeps levels beyond the table on its last entry.
    const int chapter = std::clamp(m_iLevel / 6, 0, 4);
    // Type 3 has no fixed limit; LimitGoal works its distance out from the hero's position
    // instead.
    m_iLimit = m_iLevelType == 1 ? kLimitSeconds[chapter] : 0;
    m_iLimitShown = 0;
    // The number is a child of the panel and leaves with it, so both pointers are cleared
    // together.
    if (m_pLimitSprite) m_pLimitSprite->removeFromParent(true);
    m_pLimitSprite = nullptr;
    m_pLimitLabel = nullptr;
    // Without its picture the counter still counts (and the intro still ends): only nothing shows.
    engine::RefPtr<engine::Sprite> panel = engine::Sprite::create("tu4/limitM.png");
    if (!panel) return;
    panel->setPosition(400, 240);
    addChild(panel, 5, -1);
    m_pLimitSprite = panel.get();
    if (engine::RefPtr<engine::Sprite> unit =
            engine::Sprite::create(m_iLevelType == 1 ? "tu4/img_miao.png" : "tu4/img_mi.png")) {
        unit->setPosition(115, 19);
        panel->addChild(unit, 1, -1);
    }
    if (engine::RefPtr<engine::AtlasLabel> number =
            engine::AtlasLabel::create("0", kLimitIntroDigits, kLimitGlyphW, kLimitGlyphH, '0')) {
        number->setAnchorPoint({0, 0.5f});
        number->setPosition(LimitLabelX(0, true), kLimitLabelY);
        panel->addChild(number, 2, kLimitLabelTag);
        m_pLimitLabel = number.get();
    }
}

int CGameControler::LimitGoal() const {
    if (m_iLevelType == 1) return m_iLimit;
    // Map width is counted in sections of 800 points. With 4 sections and the hero at x 100, (3200
    // - 100 - 100) / 20 gives 150 metres. The fraction is cut off, and past the walk-out line the
    // result is held at 0.
    const float left = (m_iMapWidth * 800.0f - m_fHeroX - kWalkOutPoints) / kPointsPerMetre;
    return std::max(0, static_cast<int>(left));
}

// Counts the limit counter up during the intro (the clock stands meanwhile); once it shows the
// goal the intro ends and the counter moves to its corner.
void CGameControler::LimitInit() {
    const int goal = LimitGoal();
    // The step is capped at the goal so that an odd goal is still met exactly: 105 shows 104 after
    // 52 calls and 105 after the 53rd. A goal of 0 ends the intro on the first call.
    m_iLimitShown = std::min(goal, m_iLimitShown + kLimitIntroStep);
    if (m_pLimitLabel) {
        m_pLimitLabel->setText(std::to_string(m_iLimitShown));
        m_pLimitLabel->setPositionX(LimitLabelX(m_iLimitShown, true));
    }
    if (m_iLimitShown < goal) return;
    m_bLimitIntro = false;
    if (!m_pLimitSprite) return;
    // The running counter draws with the small digits.
    if (m_pLimitLabel) m_pLimitLabel->removeFromParent(true);
    m_pLimitLabel = nullptr;
    if (engine::RefPtr<engine::AtlasLabel> number = engine::AtlasLabel::create(
            std::to_string(m_iLimitShown), kLimitDigits, kLimitGlyphW, kLimitGlyphH, '0')) {
        number->setAnchorPoint({0, 0.5f});
        number->setPosition(LimitLabelX(m_iLimitShown, false), kLimitLabelY);
        m_pLimitSprite->addChild(number, 2, kLimitLabelTag);
        m_pLimitLabel = number.get();
    }
    m_pLimitSprite->stopAllActions();
    // The panel swells to 1.5 times its size for 0.1 seconds, then moves to its corner and shrinks
    // to 0.65 at the same time. The number, as its child, goes along.
    m_pLimitSprite->runAction(
        engine::sequence(engine::scaleTo(0.1f, 1.5f),
                         engine::spawn(engine::moveTo(0.3f, {210, 405}), engine::scaleTo(0.3f, 0.65f))));
}

// Every running frame: seconds left (type 1) or metres left (type 3), never below 0.
void CGameControler::LimitUpdata() {
    // m_iFrames / 60 is the seconds part on top of m_iMinutes. With a limit of 105, one minute and
    // 150 frames make 62 seconds gone and 43 left.
    int shown = m_iLevelType == 1 ? m_iLimit - (m_iMinutes * 60 + m_iFrames / 60) : LimitGoal();
    m_iLimitShown = std::max(0, shown);
    if (m_pLimitLabel) {
        m_pLimitLabel->setText(std::to_string(m_iLimitShown));
        m_pLimitLabel->setPositionX(LimitLabelX(m_iLimitShown, false));
    }
    UpdateTarget(m_iLevelType, m_iLimitShown);
}

// Runs the combo's timer and shows the combo word. The timer drops by one per call, and on
// reaching 0 it ends the combo and allows a new word. A combo of 1 is not shown, and m_bComboShown
// prevents a second word until it is cleared.
void CGameControler::CreateCombo() {
    if (m_iComboTimer > 0 && --m_iComboTimer == 0) {
        m_iCombo = 0;
        m_bComboShown = false;
    }
    if (m_bComboShown || m_iCombo <= 1) return;
    // Set before the picture is loaded, so a missing picture or map layer is not tried again on
    // each call of the same combo.
    m_bComboShown = true;
    engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
    engine::RefPtr<engine::Sprite> word = engine::Sprite::create("lianjiWord.png");
    if (!world || !word) return;
    word->setAnchorPoint({1, 0.5f});
    // The word stands 100 points to the side the hero faces and 150 above: with the hero at x 300,
    // a facing of 1 puts it at 400 and -1 at 200. Its z is three above the hero's, or 7 without a
    // hero.
    word->setPosition(m_fHeroX + 100 * m_fFacing, m_fHeroY + 150);
    world->addChild(word, (m_pHero ? m_pHero->zOrder() : 4) + 3, -1);
    if (engine::AtlasLabel* digits = common::ShowNumber(word.get(), m_iCombo, 31, 36, 120, 70,
                                                        "lianjinum.png", kComboNumberTag, 1, 1.2f)) {
        digits->setAnchorPoint({1, 0.5f});
        digits->setOpacity(0);
        digits->runAction(engine::spawn(engine::fadeIn(0.2f), engine::scaleTo(0.1f, 0.8f)));
    }
    m_pComboNode = word.get();
    // After half a second the word takes itself off the map. The pointer is cleared before the
    // removal, and only if it still names this word, since a newer combo may have replaced it
    // meanwhile.
    word->runAction(engine::sequence(engine::delayTime(0.5f), engine::callFunc([this, w = word.get()] {
                                         if (m_pComboNode == w) m_pComboNode = nullptr;
                                     }),
                                     engine::removeSelf()));
}

void CGameControler::NeedKillShow() {
    // With no kills left to make, the panel goes together with its number; removing by tag has no
    // effect if it was not there.
    if (m_iNeedKill <= 0) {
        removeChildByTag(kKillCountTag);
        return;
    }
    engine::Node* panel = getChildByTag(kKillCountTag);
    if (!panel) {
        engine::RefPtr<engine::Sprite> picture = engine::Sprite::create("Tile/wuran.png");
        if (!picture) return;
        picture->setScale(0.85f);
        picture->setPosition(100, 256);
        addChild(picture, 10, kKillCountTag);
        panel = picture.get();
    }
    // A single digit is placed at x 122 and longer numbers at 108, which keeps them centred on the
    // picture.
    common::ShowNumber(panel, m_iNeedKill, 24, 28, m_iNeedKill < 10 ? 122 : 108, 27, "Tile/suzi2.png",
                       kKillNumberTag, 1);
}

nlohmann::json CGameControler::HudLayoutToJson() const {
    nlohmann::json out = nlohmann::json::object();
    auto put = [&out](const char* name, const engine::Node* n) {
        // Missing and hidden nodes get no entry, so a reader of the dump must treat an absent name
        // as not on screen.
        if (!n || !n->isVisible()) return;
        const engine::Rect r = n->worldBoundingBox();
        out[name] = {r.origin.x, r.origin.y, r.size.width, r.size.height};
    };
    engine::Node* menu = m_pControlMenu ? m_pControlMenu->getChildByTag(100) : nullptr;
    put("storeButton", menu ? menu->getChildByTag(2) : nullptr);
    put("pauseButton", menu ? menu->getChildByTag(1) : nullptr);
    put("targetLine", m_pControlMenu ? m_pControlMenu->getChildByTag(kTargetLineTag) : nullptr);
    put("gold", m_pMoneyLabel);
    put("medals", m_pMedalLabel);
    put("hpBar", m_pHpBar);
    put("hpText", m_pHpLabel);
    put("clip", m_pClipLabel);
    put("healButton", m_pHealButton);
    put("specialButton", m_pSpecialButton);
    return out;
}

nlohmann::json CGameControler::HudToJson() const {
    nlohmann::json hud;
    nlohmann::json targets = nlohmann::json::array();
    for (const TargetSlot& slot : LevelTargets(m_iLevel)) {
        // Empty slots are skipped with the same range test as in SetupTargets, which also keeps
        // the array indexes below valid. Kinds 3 and 7 also count as met when their done value is
        // non-zero; the other kinds rely on m_bTargetMet.
        if (slot.kind <= 0 || slot.kind > 7) continue;
        targets.push_back({{"kind", slot.kind},
                           {"amount", slot.amount},
                           {"left", m_iTargetNeed[slot.kind]},
                           {"done", m_iTargetDone[slot.kind]},
                           {"met", m_bTargetMet[slot.kind] || ((slot.kind == 3 || slot.kind == 7) &&
                                                               m_iTargetDone[slot.kind] != 0)}});
    }
    hud["targets"] = targets;
    hud["targetText"] = m_pTargetLabel && m_pTargetLabel->isVisible() ? m_pTargetLabel->text() : "";
    hud["limit"] = m_iLimitShown;
    hud["m_iStars"] = m_iStars;
    hud["m_iCombo"] = m_iCombo;
    hud["m_iComboTimer"] = m_iComboTimer;
    hud["m_iBestCombo"] = m_iBestCombo;
    hud["comboShown"] = m_pComboNode != nullptr;
    hud["m_iKills"] = m_iKills;
    hud["m_iNeedKill"] = m_iNeedKill;
    hud["m_iWave"] = m_iWave;
    hud["m_iGoldGained"] = m_iGoldGained;
    hud["m_iGoldShown"] = m_iGoldShown;
    hud["m_iHitCount"] = m_iHitCount;
    hud["m_bUnhurt"] = m_bUnhurt;
    hud["m_bNoGun"] = m_bNoGun;
    hud["m_iVipHp"] = m_iVipHp;
    hud["hpBar"] = m_pHpBar ? m_pHpBar->percentage() : 0.0f;
    hud["layout"] = HudLayoutToJson();
    hud["lowHealth"] = getChildByTag(kHealthAniTag) != nullptr;
    hud["pauseMenu"] = m_pPauseMenu && m_pPauseMenu->IsShown();
    hud["reviveDialog"] = m_bReviveOpen;
    hud["reviveCountdown"] = m_iReliveCountdown;
    const ccbGameoverBtnMenu* result = m_pResultLayer;
    hud["resultLayer"] = result ? result->Shown() : "";
    // A grade of 0 or less means that no grade has been given, and the dump then holds a null
    // grade without the result, medals and time entries.
    if (result && result->Grade() > 0) {
        hud["grade"] = grading::Letter(result->Grade());
        hud["gradeResult"] = result->Result();
        hud["medalsWon"] = result->MedalsWon();
        hud["gradedTime"] = result->GradedTime();
    } else {
        hud["grade"] = nullptr;
    }
    // The gold won is reported for a result layer that is showing something, with or without a
    // grade.
    if (result && !result->Shown().empty()) hud["goldWon"] = result->GoldWon();
    // --- card flip in the dump (main menu and activities owner) ---
    if (const CardFlipView* flip = CardFlipView::Of(result)) hud["cardFlip"] = flip->Describe();
    // --- end of the card flip's part ---
    return hud;
}
