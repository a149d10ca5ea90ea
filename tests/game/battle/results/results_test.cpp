// Victory, defeat and the result screen on real battles: grading, stars and medals, what is saved,
// the revive dialog, the one-time end of a battle, and levels outside the tables.
#include <string>

#include <nlohmann/json.hpp>

#include <memory>

#include "../battle_fixture.h"
#include "engine/armature/armature.h"
#include "engine/armature/armature_data.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/text_label.h"
#include "game/battle/hud.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/battle/results.h"
#include "game/data/items_configs.h"
#include "game/menus/card_flip.h"
#include "game/ui/system_message.h"

namespace {

// Checks the grading functions without a battle. Result turns time, health, hits and score into 0
// to 100 with weights that depend on the mission type, Stars turns that into 1 to 5, and Letter
// names the stars.
TEST(Grading, PartialScoresAndWeightsByMissionType) {
    struct Case {
        int type, seconds, hp, hits, score;
        int result;
        const char* grade;
    };
    // The notes give the weighted parts. In an ordinary level time counts for up to 60, health for
    // 30 and hits for 10, so one second more, 41 instead of 40, drops the time part from 60 to 48
    // and the result from 100 to 88.
    const Case cases[] = {
        {0, 40, 250, 0, 0, 100, "S"},      // the perfect ordinary level, whatever the score
        {0, 41, 250, 0, 0, 88, "S"},       // 0.6 * 80 + 30 + 10
        {0, 61, 225, 1, 0, 74, "B"},       // 36 + 30 + 8
        {0, 181, 49, 10, 9999, 0, "D"},    // the score does not count here
        {2, 60, 200, 2, 0, 78, "A"},       // 48 + 24 + 6
        {1, 999, 250, 0, 2500, 100, "S"},  // time-limit missions: health, hits and score
        {1, 40, 150, 3, 999, 38, "D"},     // 24 + 4 + 10
        {3, 80, 100, 5, 1500, 52, "C"},    // 18 + 8 + 2 + 24
        {5, 40, 250, 0, 2500, 100, "S"},  {8, 120, 150, 4, 2000, 60, "B"},  // 12 + 12 + 4 + 32
        {10, 40, 250, 0, 2500, 0, "D"},                                     // no grading weights
    };
    for (const Case& k : cases) {
        const int r = grading::Result(k.type, k.seconds, k.hp, k.hits, k.score);
        EXPECT_EQ(r, k.result) << "type " << k.type << ", " << k.seconds << " s";
        // The functions are chained, so a row checks the whole path: 74 gives 3 stars, and 3 stars
        // give "B". A result of 0 still gives a "D".
        EXPECT_STREQ(grading::Letter(grading::Stars(r)), k.grade) << "type " << k.type << ", result " << r;
    }
    // The grade boundaries.
    for (auto [result, stars] :
         {std::pair{85, 5}, {84, 4}, {75, 4}, {74, 3}, {60, 3}, {59, 2}, {40, 2}, {39, 1}})
        EXPECT_EQ(grading::Stars(result), stars) << result;
    EXPECT_STREQ(grading::StampImage(5), "tu5/img_pfs.png");
    // Values outside the grades must give an empty string and not null, which this comparison
    // would tell apart.
    EXPECT_STREQ(grading::StampImage(0), "");
    EXPECT_STREQ(grading::Letter(6), "");
}

// Loads the level, language and achievement tables that the result screen draws on, and offers
// shortcuts into a battle's end. Tests set the battle's members by hand to stage a situation, then
// call Win, Lose or a step and compare the profile, the stored keys and the sent commands.
class ResultsTest : public BattleTest {
  protected:
    ResultsTest() {
        ItemsConfigs* configs = ItemsConfigs::GetInstance();
        configs->initLevels();
        configs->initLanguage();
        configs->initAchieve();
    }
    /// A started battle of `level` that has run `seconds` of its clock.
    CGameControler* Played(int level, int seconds) {
        CGameControler* c = Start(level);
        c->m_bLimitIntro = false;
        // The clock is kept as whole minutes plus frames at 60 a second: 75 seconds become 1
        // minute and 900 frames.
        c->m_iMinutes = seconds / 60;
        c->m_iFrames = seconds % 60 * 60;
        return c;
    }
    /// An ordinary monster of `hp` standing at x on the hero's level.
    static MonsterInfomation* AddMonster(CGameControler* c, float x, int hp) {
        // The battle takes ownership of the monster, and the returned pointer is good only while
        // it stays in the battle's list.
        auto m = std::make_unique<MonsterInfomation>();
        m->kind = 0;
        m->x = x;
        m->y = c->m_fHeroY;
        m->halfWidth = MonsterCatalogue(0).halfWidth;
        m->height = MonsterCatalogue(0).height;
        m->hp = m->maxHp = hp;
        auto data = std::make_shared<engine::ArmatureData>();
        data->name = "test_monster";
        // Thirteen bare movements, m0 to m12, let the monster be animated by index without loading
        // a real armature.
        for (int i = 0; i < 13; ++i) data->movements.push_back({"m" + std::to_string(i), 30, false});
        engine::RefPtr<engine::Armature> body = engine::Armature::create(data);
        body->setPosition(x, m->y);
        // The monster keeps only a raw pointer to its body, and the local reference ends with this
        // method, so the world node has to hold the body.
        c->m_pFrontground->GetWorld()->addChild(body, 3, -1);
        m->armature = body.get();
        // The local pointer is empty after the move, hence the return through the list.
        c->m_vMonsters.push_back(std::move(m));
        return c->m_vMonsters.back().get();
    }
    /// Wins the battle and closes the card flip at once (no card taken), as its button does.
    static void WinPastTheFlip(CGameControler* c) {
        // A win without a result layer has no flip to close. Called a second time, this closes the
        // flip again as well, which must not pay twice.
        c->Win(0);
        if (c->m_pResultLayer) c->m_pResultLayer->CloseGoto();
    }
    // Compares the whole command, so a differing count or price in it is a miss.
    static bool HasCommand(const std::vector<std::string>& commands, const std::string& text) {
        for (const std::string& c : commands)
            if (c == text) return true;
        return false;
    }
};

TEST_F(ResultsTest, APerfectFirstClearIsGradedSPaysOpensAndSaves) {
    // With full health and no hits, 40 seconds give the full 60 + 30 + 10 = 100.
    CGameControler* c = Played(0, 40);
    c->m_iKills = 30;
    c->m_iGoldGained = 55;
    // Read before the win, because the checks below are on what the battle pays.
    const int money = GameApp::s_Money, medals = GameApp::s_Medal;
    WinPastTheFlip(c);
    h.step();
    ccbGameoverBtnMenu* result = c->m_pResultLayer;
    EXPECT_EQ(result->Shown(), "win");
    EXPECT_EQ(result->Grade(), 5);
    EXPECT_EQ(result->Result(), 100);
    EXPECT_EQ(GameApp::s_LevelStar[0], 5);
    EXPECT_EQ(GameApp::s_LevelOpen[1], 1);
    EXPECT_EQ(GameApp::s_Medal, medals + 3);
    // Ten gold for each of the 30 kills plus the 55 picked up: 355 in all.
    EXPECT_EQ(GameApp::s_Money, money + 30 * 10 + 55);
    EXPECT_EQ(GameApp::s_KillMonster, 30);
    // Saved, not only changed in memory.
    auto store = h.storeContents();
    // The store keys carry the index: "h0" holds the stars of level 0, "g1" the opening of level
    // 1, and "b" the medals.
    EXPECT_EQ(store["h0"], "5");
    EXPECT_EQ(store["g1"], "1");
    EXPECT_EQ(store["b"], std::to_string(medals + 3));
    EXPECT_TRUE(HasCommand(Commands(), "CommandID=300;Level=1,2"));
    // The S grade's two extra buttons, the stamp, the dump.
    engine::Node* buttons = result->getChildByTag(4);
    for (int tag : {1, 2})
        EXPECT_TRUE(dynamic_cast<engine::MenuItem*>(buttons->getChildByTag(tag))->isEnabled());
    nlohmann::json hud = c->HudToJson();
    EXPECT_EQ(hud["resultLayer"], "win");
    EXPECT_EQ(hud["grade"], "S");
    EXPECT_EQ(hud["medalsWon"], 3);
    // Stars of the targets met: the time (40 s of 900) and winning; the kill target is counted in play.
    EXPECT_EQ(c->m_iStars, 2);
    // The buttons come after 1.1 s; the stamp turns in.
    h.stepSeconds(1.2f);
    EXPECT_TRUE(buttons->isVisible());
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(result->getChildByTag(2))->imageName(), "tu5/img_pfs.png");
}

TEST_F(ResultsTest, AGunPickedUpAndNotBoughtIsNotInHandNextBattle) {
    // Level 5's lent gun 11 was picked up and fired; the player owns gun 3 (his gun in use).
    // Winning or losing, the saved gun in hand is his own again; a bought gun stays in hand.
    for (bool win : {true, false}) {
        for (bool bought : {false, true}) {
            // All four runs share one static profile, so each needs a fresh one; a gun owned in
            // one run would otherwise spoil the next.
            GameApp::ResetProfile();
            GameApp::use_weaponindex = 3;
            GameApp::s_WeaponOwn[11] = bought ? 1 : 0;
            CGameControler* c = Played(5, 60);
            // A pickup shows in two places, the profile's weapon slot and the battle's gun in
            // hand, so both are set.
            GameApp::s_WeaponUse[1] = 11;
            c->m_iGunWeapon = 11;
            if (win)
                WinPastTheFlip(c);
            else
                c->Lose(0);
            h.step();
            // Owning the gun decides, not the outcome: 11 stays if it was bought, otherwise gun 3
            // returns. The result is checked in memory and in the store.
            const int expected = bought ? 11 : 3;
            EXPECT_EQ(GameApp::s_WeaponUse[1], expected) << "win " << win << ", bought " << bought;
            EXPECT_EQ(h.storeContents()["l1"], std::to_string(expected))
                << "win " << win << ", bought " << bought;
        }
    }
}

TEST_F(ResultsTest, ALaterClearNeverLowersTheStarsAndPaysNoMedals) {
    struct Case {
        int storedBefore;
        int seconds, hp, hits;  // the battle
        int storedAfter;
        int medals;
    };
    // The second and third battles are alike, 36 + 30 + 8 = 74 and so three stars. They differ
    // only in the stars stored before, which shows that medals are paid only when there were none.
    for (Case k : {Case{5, 200, 10, 10, 5, 0},    // D after S: stays S
                   Case{2, 61, 225, 1, 3, 0},     // B after C: rises
                   Case{0, 61, 225, 1, 3, 3}}) {  // first clear
        GameApp::ResetProfile();
        GameApp::s_LevelStar[2] = k.storedBefore;
        CGameControler* c = Played(2, k.seconds);
        c->m_iHp = k.hp;
        c->m_iHitCount = k.hits;
        // Taken after the battle has started, so that only what the win pays is counted.
        const int medals = GameApp::s_Medal;
        WinPastTheFlip(c);
        EXPECT_EQ(GameApp::s_LevelStar[2], k.storedAfter) << "stored " << k.storedBefore;
        EXPECT_EQ(GameApp::s_Medal - medals, k.medals) << "stored " << k.storedBefore;
        EXPECT_EQ(c->m_pResultLayer->MedalsWon(), k.medals);
    }
}

TEST_F(ResultsTest, HellAndBossLevelsPayTheirMedals) {
    struct Case {
        int level;
        bool hell;
        int medals;
    };
    // An ordinary boss level and a plain hell level pay 5 each, and a hell boss level pays 10.
    for (Case k : {Case{5, false, 5}, Case{4, true, 5}, Case{11, true, 10}}) {
        GameApp::ResetProfile();
        // Has to be set before the battle starts. It also decides which pair of tables, ordinary
        // or hell, the win writes to.
        GameApp::levels_state = k.hell ? 1 : 0;
        CGameControler* c = Played(k.level, 100);
        const int medals = GameApp::s_Medal;
        WinPastTheFlip(c);
        EXPECT_EQ(GameApp::s_Medal - medals, k.medals) << "level " << k.level;
        int* open = k.hell ? GameApp::s_HellLevelOpen : GameApp::s_LevelOpen;
        int* stars = k.hell ? GameApp::s_HellLevelStar : GameApp::s_LevelStar;
        EXPECT_EQ(open[k.level + 1], 1);
        EXPECT_GT(stars[k.level], 0);
        // Every sixth level is a boss level: 5 and 11 leave the remainder 5, while 4 does not and
        // is left out of this check.
        if (k.level % 6 == 5) EXPECT_EQ(c->m_iStars, 0) << "no target stars on boss levels";
    }
}

TEST_F(ResultsTest, TimeLimitLevelsAreGradedWithAFixedTime) {
    // Both battles run for 500 seconds, so a graded time of 40 or 50 can only come from the level
    // and not from the clock.
    for (auto [level, fixed] : {std::pair{1, 40}, {13, 50}}) {
        GameApp::ResetProfile();
        CGameControler* c = Played(level, 500);
        WinPastTheFlip(c);
        EXPECT_EQ(c->m_pResultLayer->GradedTime(), fixed) << "level " << level;
        EXPECT_EQ(c->HudToJson()["gradedTime"], fixed);
    }
    // Other levels are graded with the time played.
    CGameControler* c = Played(0, 75);
    WinPastTheFlip(c);
    EXPECT_EQ(c->m_pResultLayer->GradedTime(), 75);
}

TEST_F(ResultsTest, TheUnlockListGrowsWithSeparators) {
    GameApp::islockid = "7";
    CGameControler* c = Played(5, 100);
    WinPastTheFlip(c);
    // Level 5 adds two entries to the list that was there, each after a separator, so nothing
    // already unlocked is lost.
    EXPECT_EQ(GameApp::islockid, "7|11|13");
    // The list is static, so it is emptied here and not left for whatever runs next.
    GameApp::islockid = "";
    // Levels outside the tables get neutral answers: an empty list, and 0 for no gun.
    EXPECT_STREQ(ccbGameoverBtnMenu::UnlockList(30), "");
    EXPECT_EQ(ccbGameoverBtnMenu::LentGun(-2), 0);
    EXPECT_EQ(ccbGameoverBtnMenu::DefeatOffer(30), 0);
    EXPECT_EQ(ccbGameoverBtnMenu::DefeatOffer(5), 11);
}

TEST_F(ResultsTest, FallingBelowMinus200OpensTheReviveDialogEvenAtFullHealth) {
    CGameControler* c = Played(0, 20);
    GameApp::s_Medal = 25;
    // The place the revive must bring him back to, chosen by hand so that it can be recognised
    // afterwards.
    c->m_SafePos = {600, 110.8f};
    c->m_iHp = 250;
    // One unit past the limit, with health still full, so only the fall can open the dialog.
    c->m_fHeroY = -201;
    h.step();
    ASSERT_TRUE(c->IsReviveOpen());
    EXPECT_TRUE(c->m_bOverlay) << "the battle stands behind the dialog";
    EXPECT_TRUE(c->HudToJson()["reviveDialog"]);
    // The dialog's thirteen nodes are direct children of the battle with these tags. All must
    // exist while it is open, and all must be gone after the revive.
    for (int tag = 194; tag <= 206; ++tag) EXPECT_NE(c->getChildByTag(tag), nullptr) << "tag " << tag;
    const float x = c->m_fHeroX;
    h.step(10);
    EXPECT_EQ(c->m_fHeroX, x) << "frozen";
    // Revive: 20 medals, saved at once; a blast clears the screen he comes back to.
    MonsterInfomation* near = AddMonster(c, 700, 5000);
    // Measured from the return place at 600, the first monster stands 100 away and this one 1400.
    // Both have the same health, so only the distance can decide which one the blast reaches.
    MonsterInfomation* far = AddMonster(c, 2000, 5000);
    const int grenades = c->m_iGrenades, heal = c->m_iHealBoxes;
    // Emptied so that the 250 below must come from the revive and not from the untouched full
    // health.
    c->m_iHp = 0;
    c->Sell3Resume1(nullptr);
    EXPECT_FALSE(c->IsReviveOpen());
    EXPECT_FALSE(c->m_bOverlay);
    // 25 medals less the price of 20.
    EXPECT_EQ(GameApp::s_Medal, 5);
    EXPECT_EQ(h.storeContents()["b"], "5");
    EXPECT_TRUE(HasCommand(Commands(), "CommandID=250;Helmet=1034,1,20"));
    EXPECT_EQ(c->m_iHp, 250);
    EXPECT_EQ(c->m_iGrenades, grenades + 2);
    EXPECT_EQ(c->m_iHealBoxes, heal + 2);
    EXPECT_EQ(c->m_iHitCount, 1);
    EXPECT_FLOAT_EQ(c->m_fHeroX, 600) << "back at the last safe place";
    EXPECT_FLOAT_EQ(c->m_fScreenX, 400);
    EXPECT_FALSE(near->alive) << "on screen: blasted";
    EXPECT_TRUE(far->alive) << "off screen";
    EXPECT_EQ(far->hp, 5000);
    for (int tag = 194; tag <= 206; ++tag) EXPECT_EQ(c->getChildByTag(tag), nullptr) << "tag " << tag;
    // Half a second of play shows that he does not fall or die again at once and reopen the
    // dialog.
    h.step(30);
    EXPECT_FALSE(c->IsReviveOpen());
    EXPECT_FALSE(c->m_bBattleEnded);
}

TEST_F(ResultsTest, WhoDiesAndWhoDoesNot) {
    struct Case {
        int level, hp, healBoxes;
        bool dialog;
    };
    // Health below zero always opens the dialog outside the tutorial, but exactly 0 does so only
    // while a heal box is left.
    for (Case k :
         {Case{0, 0, 0, false},  // exactly 0 health and no heal box: still standing
          Case{0, 0, 1, true}, Case{0, -1, 0, true}, Case{-2, -5, 0, false}}) {  // the tutorial heals instead
        CGameControler* c = Played(k.level, 10);
        c->m_iHp = k.hp;
        c->m_iHealBoxes = k.healBoxes;
        // Called directly and not through a step, so nothing else in the battle can change the
        // health first.
        c->DeadCheck();
        EXPECT_EQ(c->IsReviveOpen(), k.dialog) << "level " << k.level << ", health " << k.hp;
        // The tutorial has no revive: its dead hero is put back to full health on the spot.
        if (k.level == -2) EXPECT_EQ(c->m_iHp, 250);
    }
}

TEST_F(ResultsTest, AReviveWithoutMedalsKeepsTheDialogAndStopsItsCountdown) {
    CGameControler* c = Played(0, 10);
    // One medal short of the price of 20.
    GameApp::s_Medal = 19;
    c->m_iHp = -1;
    h.step();
    ASSERT_TRUE(c->IsReviveOpen());
    c->Sell3Resume1(nullptr);
    EXPECT_TRUE(c->IsReviveOpen());
    EXPECT_EQ(GameApp::s_Medal, 19);
    EXPECT_EQ(SystemMessageLayer::GetInstance()->ToastCount(), 1);
    // Well past the time in which a running countdown would have ended the battle.
    h.stepSeconds(8);
    EXPECT_TRUE(c->IsReviveOpen()) << "the countdown stopped";
    EXPECT_FALSE(c->m_bBattleEnded);
    // Closing it ends the battle as a defeat.
    c->CloseRefile(nullptr);
    EXPECT_FALSE(c->IsReviveOpen());
    EXPECT_EQ(c->m_pResultLayer->Shown(), "lose");
    // The report counts levels from 1, so level 0 is sent as 1. The second number is the outcome:
    // 1 for a defeat, 2 for a victory.
    EXPECT_TRUE(HasCommand(Commands(), "CommandID=300;Level=1,1"));
}

TEST_F(ResultsTest, TheReviveCountdownEndsInADefeatThatGradesAndOpensNothing) {
    CGameControler* c = Played(0, 10);
    c->m_iKills = 4;
    c->m_iGoldGained = 7;
    const int money = GameApp::s_Money, medals = GameApp::s_Medal;
    c->m_iHp = -1;
    h.step();
    ASSERT_TRUE(c->IsReviveOpen());
    // Looked at twice, once shortly before the countdown runs out, when 1 is still showing, and
    // again two seconds later, when the dialog must have closed by itself.
    h.stepSeconds(4.5f);
    EXPECT_TRUE(c->IsReviveOpen());
    EXPECT_EQ(c->HudToJson()["reviveCountdown"], 1);
    h.stepSeconds(2);
    EXPECT_FALSE(c->IsReviveOpen());
    EXPECT_EQ(c->m_iLoseCalls, 1);
    EXPECT_EQ(c->m_pResultLayer->Shown(), "lose");
    nlohmann::json hud = c->HudToJson();
    EXPECT_EQ(hud["resultLayer"], "lose");
    EXPECT_TRUE(hud["grade"].is_null());
    // The defeat pays the gold of its kills and pickups, nothing else.
    EXPECT_EQ(GameApp::s_Money, money + 47);
    EXPECT_EQ(GameApp::s_Medal, medals);
    EXPECT_EQ(GameApp::s_LevelStar[0], 0);
    EXPECT_EQ(GameApp::s_LevelOpen[1], 0);
    EXPECT_EQ(h.storeContents()["h0"], "0");
    h.stepSeconds(1.2f);
    EXPECT_TRUE(c->m_pResultLayer->getChildByTag(6)->isVisible()) << "the lose buttons";
    // One title on the panel's band: the defeat's, not the victory's.
    EXPECT_TRUE(c->m_pResultLayer->getChildByTag(5)->isVisible());
    EXPECT_FALSE(c->m_pResultLayer->getChildByTag(7)->isVisible());
}

TEST_F(ResultsTest, AVictoryWhileTheReviveOfferIsUpTakesItAway) {
    CGameControler* c = Played(0, 50);
    c->m_iHp = -1;
    h.step();
    ASSERT_TRUE(c->IsReviveOpen());
    WinPastTheFlip(c);
    EXPECT_FALSE(c->IsReviveOpen());
    // One of the dialog's nodes, checked because the closed state alone would not show that its
    // children were removed.
    EXPECT_EQ(c->getChildByTag(205), nullptr);
    // Long enough for a countdown still running to end in a defeat, which must not replace the
    // victory.
    h.stepSeconds(7);
    EXPECT_EQ(c->m_pResultLayer->Shown(), "win");
    EXPECT_EQ(c->m_iLoseCalls, 0);
}

TEST_F(ResultsTest, TheBattleEndsOnce) {
    CGameControler* c = Played(0, 50);
    // Ten kills are worth 100 gold, so a second payment would show as 200.
    c->m_iKills = 10;
    const int money = GameApp::s_Money;
    WinPastTheFlip(c);
    WinPastTheFlip(c);
    // The first outcome stands: a defeat after the victory must neither count nor change the
    // screen.
    c->Lose(0);
    h.step();
    EXPECT_EQ(c->m_iWinCalls, 1);
    EXPECT_EQ(c->m_iLoseCalls, 0);
    EXPECT_EQ(GameApp::s_Money, money + 100) << "paid once";
    EXPECT_EQ(c->m_pResultLayer->Shown(), "win");
    int reports = 0;
    // A search that may match only at position 0 tests for the beginning of the command, whatever
    // outcome follows. The comma keeps levels such as 12 from matching.
    for (const std::string& command : Commands()) reports += command.rfind("CommandID=300;Level=1,", 0) == 0;
    EXPECT_EQ(reports, 2) << "the start and one end";
}

TEST_F(ResultsTest, ResultButtonsActOnceAndTheResultScreenKeepsTheRoundsUsed) {
    CGameControler* c = Played(0, 50);
    const int gun = c->m_iGunWeapon;
    GameApp::s_BulletNum[gun] = 70;  // one clip reloaded
    c->m_iShotCount = 12;            // shots since that reload
    WinPastTheFlip(c);
    // Shots are taken off the stored rounds only when they are settled, here at the win: 70 - 12 =
    // 58.
    EXPECT_EQ(GameApp::s_BulletNum[gun], 58);
    EXPECT_EQ(h.storeContents()["i3"], "58");
    // The buttons appear after 1.1 seconds, so the wait goes just beyond that.
    h.stepSeconds(1.2f);
    ccbGameoverBtnMenu* result = c->m_pResultLayer;
    result->OnWinContinue(nullptr);
    result->OnReplay(nullptr);  // ignored: the first button already leads away
    h.step(3);
    EXPECT_EQ(CGameControler::GetGameControler(), nullptr) << "back to the menus, no new battle";
    // Leaving the result screen must not settle the same 12 shots again, which would give 46.
    EXPECT_EQ(GameApp::s_BulletNum[gun], 58);
}

TEST_F(ResultsTest, LevelsOutsideTheTablesAreShownButGradeNothing) {
    // Level 30 has no maps to play: a battle of level 0 whose index is outside the tables ends.
    CGameControler* c = Played(0, 40);
    // Changed only once the battle is running, so the maps of level 0 are loaded and just the
    // ending sees the index 30.
    c->m_iLevel = 30;
    const int medals = GameApp::s_Medal;
    WinPastTheFlip(c);
    EXPECT_EQ(c->m_pResultLayer->Shown(), "win");
    EXPECT_EQ(c->m_pResultLayer->Grade(), 0);
    // A grade of 0 means none, and the dump gives it as null, not as a letter.
    EXPECT_TRUE(c->HudToJson()["grade"].is_null());
    EXPECT_EQ(GameApp::s_Medal, medals);
    EXPECT_EQ(GameApp::s_LevelStar[30], 0);
    EXPECT_EQ(GameApp::s_LevelOpen[31], 0);
}

TEST_F(ResultsTest, TheTutorialsVictoryPaysItsGoldAndGoesToTheMainMenu) {
    CGameControler* c = Played(-2, 100);
    c->m_iGoldGained = 40;
    const int money = GameApp::s_Money;
    // Called directly, since there is no flip to close on the way.
    c->Win(0);  // no result screen and no card flip
    EXPECT_EQ(GameApp::s_Money, money + 40);
    // The tutorial's index is -2, but it is reported as level 31.
    EXPECT_TRUE(HasCommand(Commands(), "CommandID=300;Level=31,2"));
    EXPECT_EQ(c->m_pResultLayer->Shown(), "");
    // The change of scene needs a few steps, after which no battle is left.
    h.step(3);
    EXPECT_EQ(CGameControler::GetGameControler(), nullptr);
}

TEST_F(ResultsTest, AnEscortsLastWaveAndItsCompanion) {
    CGameControler* c = Played(7, 30);
    EXPECT_EQ(c->m_iVipHp, 150);
    // Puts the escort on its last wave by hand, so that WinCheck can start the win countdown
    // without the waves being fought.
    c->m_iWave = 4;
    c->WinCheck();
    EXPECT_TRUE(c->m_bWinCountdown);
    h.step(12);
    ASSERT_EQ(c->m_iWinCalls, 1);
    // The companion unharmed meets the escort target (its 900 asks for the full 150).
    EXPECT_TRUE(c->m_bTargetMet[6]);
    // A fallen companion loses the battle.
    CGameControler* d = Played(15, 30);
    // Level 15 is another escort level. Starting it replaced the first battle, so only the new
    // pointer is used from here on.
    d->m_iVipHp = 0;
    h.step();
    EXPECT_EQ(d->m_iLoseCalls, 1);
}

// --- the victory card flip -------------------------------------------------------------------------

TEST_F(ResultsTest, TheVictoryCardFlipPaysOnlyTheTappedCardThenLeadsToTheResult) {
    CGameControler* c = Played(0, 40);
    ccbGameoverBtnMenu* result = c->m_pResultLayer;
    // Called without the shortcut, so that the flip stays open and can be played.
    c->Win(0);
    h.step();
    CardFlipView* flip = CardFlipView::Of(result);
    ASSERT_NE(flip, nullptr);
    EXPECT_EQ(result->Shown(), "") << "the result waits for the flip";
    EXPECT_TRUE(result->getChildByTag(CardFlipView::kNodeTag)->isVisible());
    // The dump gives a rectangle as x, y, width and height, so [100, 50, 40, 20] is tapped at
    // (120, 60).
    auto centre = [](const nlohmann::json& rect) {
        return engine::Vec2{rect[0].get<float>() + rect[2].get<float>() / 2,
                            rect[1].get<float>() + rect[3].get<float>() / 2};
    };
    nlohmann::json dump = c->HudToJson()["cardFlip"];
    ASSERT_EQ(dump["cards"].size(), 4u);
    ASSERT_EQ(dump["buttons"].size(), 2u);
    EXPECT_TRUE(dump["touchAllowed"]);
    // The cards are children of the flip's node, tagged from kFirstCard upwards, so this is the
    // card with index 2 in the dump.
    engine::Node* card2 =
        result->getChildByTag(CardFlipView::kNodeTag)->getChildByTag(CardFlipView::kFirstCard + 2);
    EXPECT_LT(card2->scaleX(), 0) << "face down, mirrored";
    EXPECT_FALSE(card2->getChildByTag(1)->isVisible());
    // The buttons wait for the cards.
    h.tap(centre(dump["buttons"][1]["rect"]));
    h.step();
    EXPECT_EQ(result->Shown(), "");

    const int medals = GameApp::s_Medal;
    h.tap(centre(dump["cards"][2]["rect"]));
    h.step();
    // The amount is not fixed, so it is read from the rules and held to its range of 1 to 3; the
    // payment and the label are then compared with that same number.
    const int won = flip->Rules().Amount(2);
    ASSERT_EQ(flip->Rules().Chosen(), 2);
    EXPECT_GE(won, 1);
    EXPECT_LE(won, 3);
    EXPECT_EQ(GameApp::s_Medal, medals + won);
    EXPECT_EQ(h.storeContents()["b"], std::to_string(medals + won));
    h.tap(centre(dump["cards"][0]["rect"]));  // a second card is not taken
    h.step();
    EXPECT_EQ(flip->Rules().Chosen(), 2);
    h.stepSeconds(0.6f);
    EXPECT_TRUE(card2->getChildByTag(1)->isVisible()) << "its face shows half-way through the turn";
    auto* label = dynamic_cast<engine::TextLabel*>(card2->getChildByTag(4));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), FormatInts(LanguageText(1030), {won, won}));
    // The untaken cards stay face down until the chosen one has had its turn.
    EXPECT_FALSE(c->HudToJson()["cardFlip"]["cards"][0]["turned"]);
    h.stepSeconds(1.8f);
    // The earlier dump is a snapshot, so a new one is needed to see the cards turned and the
    // buttons enabled.
    dump = c->HudToJson()["cardFlip"];
    for (int i : {0, 1, 3}) {
        EXPECT_TRUE(dump["cards"][i]["turned"]) << i;
        const int shown = dump["cards"][i]["amount"];
        // The cards not taken show far larger amounts, 5 to 80, than the 1 to 3 that can be won.
        // The balance must not follow them.
        EXPECT_GE(shown, 5) << i;
        EXPECT_LE(shown, 80) << i;
    }
    EXPECT_EQ(GameApp::s_Medal, medals + won) << "the other cards pay nothing";
    EXPECT_TRUE(dump["buttons"][1]["enabled"]);
    // Its button goes on to the graded result; the flip goes away.
    h.tap(centre(dump["buttons"][1]["rect"]));
    h.step();
    EXPECT_EQ(result->Shown(), "win");
    EXPECT_EQ(CardFlipView::Of(result), nullptr);
    // The flip counts as closed at once, but its node is hidden a little later, hence the short
    // wait.
    h.stepSeconds(0.2f);
    EXPECT_FALSE(result->getChildByTag(CardFlipView::kNodeTag)->isVisible());
    // The card's medals and those of the graded result are two separate payments, and both must be
    // in the balance.
    EXPECT_EQ(GameApp::s_Medal, medals + won + result->MedalsWon());
    // One title on the panel's band: the victory's, not the defeat's.
    EXPECT_TRUE(result->getChildByTag(7)->isVisible());
    EXPECT_FALSE(result->getChildByTag(5)->isVisible());
}

}  // namespace
