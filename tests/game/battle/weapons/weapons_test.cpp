// Weapons in a running battle on the floor fixture ("Tile/4_0.tmx": a floor 40 high over two
// screens): fire rates and volleys of every gun, clips and reloads, endless guns, the gun switch,
// the out-of-rounds purchase, grenades, and the bad weapon ids a profile may hold.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "../battle_fixture.h"
#include "engine/armature/armature.h"
#include "engine/nodes/menu.h"
#include "engine/platform/log.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"
#include "game/battle/weapons.h"

namespace {

class WeaponsTest : public BattleTest {
  protected:
    WeaponsTest() {
        engine::files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/hero/fixtures",
                                        std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/fixtures",
                                        std::string(OUTBREAK_SOURCE_DIR) + "/assets",
                                        OUTBREAK_GENERATED_ASSETS});
    }
    /// A battle on the floor with `gun` owned, equipped and in the hand, `rounds` rounds of it.
    CGameControler* StartWithGun(int gun, int rounds, int level = 0) {
        GameApp::s_WeaponOwn[gun] = 1;
        GameApp::s_WeaponEquip[1] = gun;
        GameApp::s_WeaponUse[1] = gun;
        GameApp::s_WeaponLevel[gun] = level;
        GameApp::s_BulletNum[gun] = rounds;
        CGameControler* c = Start(4);
        h.step(60);  // down onto the floor
        return c;
    }
    /// Times an effect was played so far.
    size_t Plays(const std::string& file) {
        size_t n = 0;
        for (const auto& e : h.audio().effectPlays()) n += e.file == file;
        return n;
    }
    /// Log lines so far that contain the text.
    size_t LogCount(const std::string& text) {
        size_t n = 0;
        for (const std::string& line : h.logLines()) n += line.find(text) != std::string::npos;
        return n;
    }
    /// Holds fire for `frames` frames and counts the frames in which the gun fired (its cool-down
    /// started again: the fire interval, less the frame's own count-down).
    int FireFrames(CGameControler* c, int frames) {
        int fired = 0;
        c->m_bFiring = true;
        const int speed = c->m_iWeaponSpeed[1];
        for (int i = 0; i < frames; ++i) {
            h.step();
            if (c->m_iAttackCool[1] == speed - 1) ++fired;
        }
        c->m_bFiring = false;
        return fired;
    }
};

TEST_F(WeaponsTest, EveryGunFiresAtSixtyOverItsSpeedWithItsVolley) {
    struct Case {
        int gun;
        size_t shotsPerVolley;
        bool casings;
    };
    const Case cases[] = {{3, 1, true},   {4, 1, true},   {5, 5, true},  {7, 2, true},   {8, 1, true},
                          {9, 1, true},   {10, 1, false}, {11, 3, true}, {12, 1, false}, {16, 5, false},
                          {17, 2, false}, {18, 6, true},  {19, 1, true}, {20, 1, true},  {21, 1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE("gun " + std::to_string(k.gun));
        CGameControler* c = StartWithGun(k.gun, 100000, GameApp::kMaxWeaponLevel);
        const int speed = GameApp::WeaponSpeed(k.gun);
        ASSERT_GT(speed, 0);
        // One volley first: how many records it makes.
        c->m_bFiring = true;
        h.step();
        c->m_bFiring = false;
        EXPECT_EQ(c->m_vAttacks.size(), k.shotsPerVolley);
        h.step(speed + 5);
        // Ten seconds of fire: 60 / speed volleys a second.
        const int volleys = FireFrames(c, 600);
        EXPECT_NEAR(volleys, 600 / speed, 1);
        EXPECT_EQ(!c->m_vShells.empty(), k.casings);
    }
}

TEST_F(WeaponsTest, FlameGunKeepsOneLiveFlameWithoutMuzzleFire) {
    CGameControler* c = StartWithGun(12, 1000);
    g_pHero->m_fLastFireScale = 0;
    c->m_bFiring = true;
    size_t most = 0;
    for (int i = 0; i < 200; ++i) {
        h.step();
        most = std::max(most, c->m_vAttacks.size());
        if (!c->m_vAttacks.empty()) {
            EXPECT_EQ(c->m_vAttacks[0]->type, kAttackFlame);
            EXPECT_EQ(c->m_pFlame, c->m_vAttacks[0].get());
        }
    }
    c->m_bFiring = false;
    EXPECT_EQ(most, 1u) << "one live flame";
    EXPECT_EQ(g_pHero->m_fLastFireScale, 0) << "no muzzle fire";
    EXPECT_TRUE(c->m_vShells.empty());
    // Let go: the flame burns out and the reference goes with the record.
    h.step(20);
    EXPECT_TRUE(c->m_vAttacks.empty());
    EXPECT_EQ(c->m_pFlame, nullptr);
}

TEST_F(WeaponsTest, TheLiveFlameIsForgottenWhereverItsRecordGoes) {
    // A gun change and a map switch drop every attack: the flame reference goes with them, and
    // the next burst makes a new flame instead of writing into the old one.
    GameApp::s_WeaponOwn[3] = 1;
    GameApp::s_WeaponEquip[2] = 3;
    CGameControler* c = StartWithGun(12, 1000);
    FireFrames(c, 1);
    ASSERT_NE(c->m_pFlame, nullptr);
    c->ChangeSelectedWeapon(3);
    EXPECT_EQ(c->m_pFlame, nullptr);
    c->ChangeSelectedWeapon(12);
    h.step(40);
    FireFrames(c, 1);
    ASSERT_NE(c->m_pFlame, nullptr);
    c->WeaponsForgetMap();
    EXPECT_EQ(c->m_pFlame, nullptr);
    EXPECT_TRUE(c->m_vAttacks.empty());
    h.step(40);
    FireFrames(c, 1);
    EXPECT_EQ(c->m_vAttacks.size(), 1u);
    EXPECT_EQ(c->m_pFlame, c->m_vAttacks[0].get());
}

TEST_F(WeaponsTest, AMapSwitchTakesEveryWeaponNodeWithTheOldMap) {
    // Level 0's shipped sections: a grenade in the air, a reload running, shots and a smoke puff
    // when the switch to section 1 starts; the battle goes on firing on the new map.
    engine::files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
    GameApp::s_WeaponOwn[7] = 1;
    GameApp::s_WeaponEquip[1] = 7;
    GameApp::s_WeaponUse[1] = 7;
    GameApp::s_BulletNum[7] = 500;
    CGameControler* c = Start(0);
    h.step(60);
    c->m_bNohurt = true;
    FireFrames(c, 2);
    c->m_iGrenades = 1;
    c->m_fVy = 1;  // in the air: the grenade leaves at once
    c->ThrowGrenade();
    c->m_iClipLeft = 0;
    c->BulletCheck();
    ASSERT_NE(c->m_pGrenade, nullptr);
    ASSERT_NE(c->m_pReloadBar, nullptr);
    ASSERT_FALSE(c->m_vAttacks.empty());
    ASSERT_TRUE(c->SwitchMapStart());
    for (int i = 0; i < 240 && c->m_bSwitching; ++i) h.step();
    ASSERT_EQ(c->m_iMapIndex, 1);
    EXPECT_EQ(c->m_pGrenade, nullptr);
    EXPECT_EQ(c->m_pReloadBar, nullptr);
    EXPECT_EQ(c->m_pSmoke, nullptr);
    EXPECT_FALSE(c->m_bReloading);
    h.step(5);
    EXPECT_GT(FireFrames(c, 3 * GameApp::WeaponSpeed(7)), 0);
    for (const auto& a : c->m_vAttacks) EXPECT_EQ(a->node->parent(), c->m_pFrontground->GetWorld());
}

TEST_F(WeaponsTest, AReloadNeverTakesTheCountBelowZero) {
    // The count holds less than a clip and the per-frame sync has not caught up.
    CGameControler* c = StartWithGun(7, 500);
    c->m_iClipLeft = 0;
    GameApp::s_BulletNum[7] = 10;
    c->BulletCheck();
    EXPECT_EQ(GameApp::s_BulletNum[7], 0);
    EXPECT_EQ(c->m_iClipLeft, 0);
}

TEST_F(WeaponsTest, FiftyRoundsWithAClipOfFiftyAndThirtyMore) {
    // Gun 7 holds 50 a clip: 80 rounds are one clip, a reload of two seconds, 30 more, then out.
    CGameControler* c = StartWithGun(7, 80);
    ASSERT_EQ(GameApp::ClipNum[7], 50);
    EXPECT_EQ(c->m_iClipLeft, 50);
    const int speed = GameApp::WeaponSpeed(7);
    EXPECT_EQ(FireFrames(c, 50 * speed), 50);
    EXPECT_EQ(c->m_iClipLeft, 0);
    // The empty clip starts the reload; nothing fires for two seconds.
    EXPECT_EQ(FireFrames(c, 110), 0);
    EXPECT_TRUE(c->m_bReloading);
    EXPECT_NE(c->m_pReloadBar, nullptr);
    h.step(20);
    EXPECT_FALSE(c->m_bReloading);
    EXPECT_EQ(c->m_pReloadBar, nullptr);
    EXPECT_EQ(c->m_iClipLeft, 30);
    EXPECT_EQ(FireFrames(c, 30 * speed), 30);
    EXPECT_EQ(GameApp::s_BulletNum[7], 0);
    // Out: the refill box freezes the battle, and the gun only clicks.
    const size_t clicks = Plays("MS4/noBullet.mp3");
    c->m_bFiring = true;
    h.step();
    EXPECT_NE(c->getChildByTag(99999), nullptr);
    EXPECT_TRUE(c->m_bPaused);
    EXPECT_EQ(Plays("MS4/noBullet.mp3"), clicks + 1);
}

TEST_F(WeaponsTest, EndlessGunsNeverRunOut) {
    struct Case {
        int gun, level, rounds;
    };
    for (const Case& k : {Case{3, 0, 0}, Case{4, 5, 10}}) {
        SCOPED_TRACE("gun " + std::to_string(k.gun));
        CGameControler* c = StartWithGun(k.gun, k.rounds, k.level);
        const int clip = GameApp::ClipNum[k.gun];
        const int shots = clip * 2 + 5;
        EXPECT_EQ(FireFrames(c, shots * GameApp::WeaponSpeed(k.gun)), shots);
        EXPECT_FALSE(c->m_bReloading);
        EXPECT_EQ(c->getChildByTag(99999), nullptr);
    }
}

TEST_F(WeaponsTest, SwitchingGunsKeepsEachClip) {
    GameApp::s_WeaponOwn[3] = 1;
    GameApp::s_WeaponEquip[2] = 3;
    CGameControler* c = StartWithGun(7, 500);
    EXPECT_EQ(c->SwitchCandidates(), std::vector<int>{3});
    // Away from an untouched clip and back: one clip more on the count (the game's rule).
    c->ChangeSelectedWeapon(3);
    EXPECT_EQ(c->m_iGunWeapon, 3);
    EXPECT_EQ(GameApp::s_WeaponUse[1], 3);
    EXPECT_EQ(GameApp::s_BulletNum[7], 550);
    c->ChangeSelectedWeapon(7);
    EXPECT_EQ(c->m_iClipLeft, 50);
    // A used clip comes back as it was left.
    FireFrames(c, 5 * GameApp::WeaponSpeed(7) - 1);
    EXPECT_EQ(c->m_iClipLeft, 45);
    c->ChangeSelectedWeapon(3);
    h.step();
    c->ChangeSelectedWeapon(7);
    EXPECT_EQ(c->m_iClipLeft, 45);
    EXPECT_EQ(GameApp::s_BulletNum[7], 550);
    EXPECT_TRUE(c->m_vAttacks.empty()) << "a gun change clears the shots";
}

TEST_F(WeaponsTest, TheSwitchPanelOpensFromTheWeaponDisplayAndPicksAGun) {
    GameApp::s_WeaponOwn[9] = 1;
    GameApp::s_WeaponEquip[2] = 9;
    CGameControler* c = StartWithGun(7, 500);
    h.tap({400, 32});
    h.step();
    ASSERT_NE(c->m_pSwitchPanel, nullptr);
    EXPECT_TRUE(c->m_bPaused);
    // The panel's one button carries gun 9.
    engine::Node* button = nullptr;
    for (const auto& child : c->m_pSwitchPanel->children())
        if (dynamic_cast<engine::Menu*>(child.get())) button = child->getChildByTag(9);
    ASSERT_NE(button, nullptr);
    static_cast<engine::MenuItem*>(button)->activate();
    EXPECT_EQ(c->m_iGunWeapon, 9);
    EXPECT_EQ(c->m_pSwitchPanel, nullptr);
    EXPECT_FALSE(c->m_bPaused);
    // With no other gun in the bag the panel does not open.
    GameApp::s_WeaponEquip[2] = 0;
    GameApp::s_WeaponEquip[1] = 9;
    h.tap({400, 32});
    h.step(2);
    EXPECT_EQ(c->m_pSwitchPanel, nullptr);
}

TEST_F(WeaponsTest, RoundsBoughtForMedalsAreSavedWithTheMedals) {
    CGameControler* c = StartWithGun(7, 0);
    GameApp::s_Medal = 25;
    c->GetFullBullet();
    ASSERT_NE(c->getChildByTag(99999), nullptr);
    c->OkCallBack();
    EXPECT_EQ(c->getChildByTag(99999), nullptr);
    EXPECT_EQ(GameApp::s_Medal, 5);
    EXPECT_EQ(c->m_iRoundsBought[7], 250);
    const std::vector<std::string> sent = Commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().rfind("CommandID=250;Helmet=1035,1,", 0), 0u) << sent.back();
    // Both values are in the store: a restart keeps the rounds and the payment together.
    GameApp::s_Medal = 999;
    GameApp::s_BulletNum[7] = 0;
    GameApp::LoadAll();
    EXPECT_EQ(GameApp::s_Medal, 5);
    EXPECT_EQ(GameApp::s_BulletNum[7], 250);
    // The reload and the full clip two seconds later.
    EXPECT_TRUE(c->m_bReloading);
    h.step(130);
    EXPECT_EQ(c->m_iClipLeft, 50);
    // Too few medals: a toast, the box stays.
    c->GetFullBullet();
    c->OkCallBack();
    EXPECT_NE(c->getChildByTag(99999), nullptr);
    EXPECT_EQ(GameApp::s_Medal, 5);
}

TEST_F(WeaponsTest, AGrenadeThatMeetsNothingFallsAwayUnexploded) {
    CGameControler* c = StartWithGun(7, 500);
    // Off the map's left end there is no floor to land on.
    c->m_fHeroX = -300;
    c->m_fHeroY = 100;
    c->GrenadeCreate();
    ASSERT_NE(c->m_pGrenade, nullptr);
    int frames = 0;
    bool exploded = false;
    while (c->m_pGrenade && frames < 200) {
        c->GrenadeRun();
        exploded = exploded || c->m_bGrenadeBomb;
        ++frames;
    }
    EXPECT_EQ(c->m_pGrenade, nullptr);
    EXPECT_FALSE(exploded);
    EXPECT_EQ(c->m_fGrenadeY < -100, true);
    EXPECT_TRUE(std::none_of(c->m_vAttacks.begin(), c->m_vAttacks.end(),
                             [](const auto& a) { return a->type == kAttackBlast; }));
}

TEST_F(WeaponsTest, AThrownGrenadeBlowsUpOnTheFloor) {
    CGameControler* c = StartWithGun(7, 500);
    c->m_iGrenades = 2;
    h.tap({660, 120});
    h.step();
    EXPECT_EQ(c->m_iGrenades, 1);
    EXPECT_EQ(c->m_iThrowTimer, 34) << "the throw on the ground";
    h.step(9);
    ASSERT_NE(c->m_pGrenade, nullptr) << "it leaves the hand at 26";
    bool blast = false;
    for (int i = 0; i < 120 && c->m_pGrenade; ++i) {
        h.step();
        blast = blast || c->m_bGrenadeBomb;
    }
    EXPECT_TRUE(blast);
    EXPECT_EQ(c->m_pGrenade, nullptr) << "gone when the blast has played";
    // A second throw while one is in the air does nothing.
    c->GrenadeCreate();
    h.tap({660, 120});
    h.step();
    EXPECT_EQ(c->m_iGrenades, 1);
}

TEST_F(WeaponsTest, ABadGunIdIsNotFiredAndIsLoggedOnce) {
    for (int bad : {-1, 2, 23, 99}) {
        SCOPED_TRACE("weapon " + std::to_string(bad));
        GameApp::s_WeaponUse[1] = 3;
        CGameControler* c = Start(4);
        c->m_iGunWeapon = bad;
        c->SetupGunSlot();
        const size_t before = LogCount("does not fire");
        FireFrames(c, 120);
        EXPECT_TRUE(c->m_vAttacks.empty());
        EXPECT_EQ(LogCount("does not fire"), before + 1);
        EXPECT_NO_FATAL_FAILURE(c->ShowBulletScore());
    }
}

TEST_F(WeaponsTest, TheDumpListsShotsAndSlots) {
    CGameControler* c = StartWithGun(5, 500);
    FireFrames(c, 1);
    const nlohmann::json j = c->ToJson();
    ASSERT_TRUE(j["m_vAttacks"].is_array());
    ASSERT_EQ(j["m_vAttacks"].size(), 5u);
    for (const char* key : {"weapon", "x", "y", "vx", "vy"})
        EXPECT_TRUE(j["m_vAttacks"][0].contains(key)) << key;
    EXPECT_EQ(j["m_vAttacks"][0]["weapon"], 5);
    EXPECT_EQ(j["m_iGunWeapon"], 5);
    EXPECT_EQ(j["slots"][1]["weapon"], 5);
    EXPECT_EQ(j["slots"][1]["clip"], 74);
    EXPECT_EQ(j["slots"][1]["rounds"], 500);
}

}  // namespace
