// Hits and kills in a running battle on the floor fixture ("Tile/4_0.tmx"), with monsters placed
// by hand: shots, swings, blasts and the flame against them, the kill path, the burn ticks, chain
// shots, the hero's own damage, and walks that a boss kill cuts short.
#include <algorithm>
#include <memory>
#include <string>

#include "../battle_fixture.h"
#include "engine/armature/armature.h"
#include "engine/armature/armature_data.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/random.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/battle/weapons.h"

namespace {

class DamageTest : public BattleTest {
  protected:
    DamageTest() {
        engine::files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/hero/fixtures",
                                        std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/fixtures",
                                        std::string(OUTBREAK_SOURCE_DIR) + "/assets",
                                        OUTBREAK_GENERATED_ASSETS});
    }
    /// A battle on the floor with `gun` in the hand and plenty of rounds.
    CGameControler* StartWithGun(int gun) {
        GameApp::s_WeaponOwn[gun] = 1;
        GameApp::s_WeaponEquip[1] = gun;
        GameApp::s_WeaponUse[1] = gun;
        GameApp::s_BulletNum[gun] = 10000;
        CGameControler* c = Start(4);
        h.step(60);  // down onto the floor
        return c;
    }
    /// A monster of `kind` standing on the floor at x with `hp`, a plain body of 13 movements.
    MonsterInfomation* AddMonster(CGameControler* c, int kind, float x, int hp) {
        auto m = std::make_unique<MonsterInfomation>();
        const MonsterKind& k = MonsterCatalogue(kind);
        m->kind = kind;
        m->x = x;
        m->y = c->m_fHeroY;
        m->halfWidth = k.halfWidth;
        m->height = k.height;
        m->hp = m->maxHp = hp;
        m->canRevive = 0;
        auto data = std::make_shared<engine::ArmatureData>();
        data->name = "test_monster";
        data->size = {2 * k.halfWidth, k.height};
        for (int i = 0; i < 13; ++i) data->movements.push_back({"m" + std::to_string(i), 30, false});
        engine::RefPtr<engine::Armature> body = engine::Armature::create(data);
        body->setPosition(x, m->y);
        c->m_pFrontground->GetWorld()->addChild(body, 3, -1);
        m->armature = body.get();
        c->m_vMonsters.push_back(std::move(m));
        return c->m_vMonsters.back().get();
    }
    /// Frames (of `frames`) in which the monster lost health.
    int HitFrames(CGameControler* c, MonsterInfomation* m, int frames) {
        int hits = 0;
        for (int i = 0; i < frames; ++i) {
            const int hp = m->hp;
            h.step();
            if (m->hp < hp) ++hits;
        }
        return hits;
    }
    /// One volley of the gun.
    void FireOnce(CGameControler* c) {
        c->m_bFiring = true;
        h.step();
        c->m_bFiring = false;
    }
};

TEST_F(DamageTest, ShotsHitOnceExceptTheGunsThatHitEveryFrame) {
    struct Case {
        int gun;
        int minHits, maxHits;
    };
    for (const Case& k : {Case{3, 1, 1}, Case{4, 1, 1}, Case{9, 2, 99}, Case{16, 2, 99}}) {
        SCOPED_TRACE("gun " + std::to_string(k.gun));
        CGameControler* c = StartWithGun(k.gun);
        MonsterInfomation* m = AddMonster(c, 0, c->m_fHeroX + 250, 1000000);
        FireOnce(c);
        const int hits = HitFrames(c, m, 60);
        EXPECT_GE(hits, k.minHits);
        EXPECT_LE(hits, k.maxHits);
        EXPECT_TRUE(m->alive);
    }
}

TEST_F(DamageTest, CriticalHitsComeAtEachGunsChanceAndMultiplier) {
    struct Case {
        int gun, chance;
        float multiplier;
    };
    const Case cases[] = {{3, 20, 2.0f},  {4, 20, 1.2f},  {5, 30, 1.5f}, {9, 40, 1.5f}, {12, 20, 1.8f},
                          {19, 40, 1.8f}, {21, 40, 1.5f}, {6, 0, 1},     {-1, 0, 1},    {40, 0, 1}};
    engine::seedRandom(11);
    for (const Case& k : cases) {
        int crits = 0;
        for (int i = 0; i < 4000; ++i) {
            const float d = CGameControler::CritValue(k.gun, 100);
            if (d != 100) {
                ++crits;
                EXPECT_FLOAT_EQ(d, 100 * k.multiplier) << "gun " << k.gun;
            }
        }
        EXPECT_NEAR(crits / 40.0, k.chance, 3.0) << "gun " << k.gun;
    }
}

TEST_F(DamageTest, AMonsterWithNoHealthMaximumIsHitWithoutADivisionByZero) {
    CGameControler* c = StartWithGun(3);
    MonsterInfomation* m = AddMonster(c, 0, c->m_fHeroX + 300, 50);
    m->maxHp = 0;
    engine::RefPtr<engine::ProgressBar> bar =
        engine::ProgressBar::create(engine::Sprite::create("Monster/xue2.png"));
    ASSERT_NE(bar, nullptr);
    m->hpBar = bar.get();
    c->MonsterBeAttack(m, 10, 1);
    EXPECT_FLOAT_EQ(bar->percentage(), 100) << "health over a maximum taken as 1";
    EXPECT_TRUE(m->alive);
    EXPECT_TRUE(m->hp == 40 || m->hp == 30) << "10, or 20 on a critical hit: " << m->hp;
    EXPECT_EQ(m->barTimer, 75) << "its small bar shows";
}

TEST_F(DamageTest, AShotKillPaysScoreKillsAndCombo) {
    CGameControler* c = StartWithGun(3);
    MonsterInfomation* m = AddMonster(c, 0, c->m_fHeroX + 200, 1);
    FireOnce(c);
    // The record lives on to the frame after the kill, when the monster stage takes it away.
    for (int i = 0; i < 30 && c->m_iKills == 0; ++i) h.step();
    EXPECT_FALSE(m->alive);
    EXPECT_EQ(c->m_iScore, MonsterCatalogue(0).score);
    EXPECT_EQ(c->m_iKills, 1);
    EXPECT_EQ(c->m_iCombo, 1);
    EXPECT_EQ(c->m_iComboTimer, 300 - 1) << "300, less the combo stage's count later in the frame";
    EXPECT_EQ(m->deathCountdown, -1) << "an ordinary monster shot dead bursts";
    EXPECT_TRUE(c->m_vAttacks.empty()) << "the shot ended on it";
}

TEST_F(DamageTest, HowAMonsterDiesDependsOnWhatKilledIt) {
    struct Case {
        int gun, special, slot;
        bool burnt, bursts, combo;
    };
    const Case cases[] = {
        {12, 2, 1, true, false, true},   // the flame gun leaves ash, and the kill counts for the combo
        {3, 2, 0, false, false, false},  // an ice swing leaves a corpse
        {3, 6, 0, false, true, false},   // any other swing bursts it
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("gun " + std::to_string(k.gun) + " special " + std::to_string(k.special));
        GameApp::s_WeaponEquip[0] = k.special;
        CGameControler* c = StartWithGun(k.gun);
        c->m_iSlot = k.slot;
        // A swing does no damage of its own (the fire swing 4): the swing cases meet a monster
        // at its last breath.
        MonsterInfomation* m = AddMonster(c, 0, c->m_fHeroX + 60, 1);
        if (k.slot == 0) m->hp = 0;
        c->MonsterBeAttack(m, k.slot == 0 ? 0 : 1, k.slot == 0 ? 0 : 1);
        EXPECT_FALSE(m->alive);
        EXPECT_EQ(m->burnt != 0, k.burnt);
        EXPECT_EQ(m->deathCountdown == -1, k.bursts);
        EXPECT_EQ(c->m_iKills, 1) << "every kill counts for the area gates";
        EXPECT_EQ(c->m_iCombo, k.combo ? 1 : 0);
    }
}

TEST_F(DamageTest, AKilledWalkerGetsUpHalfTheTimeAndOnlyOnce) {
    CGameControler* c = StartWithGun(3);
    int getUps = 0;
    const int tries = 400;
    for (int i = 0; i < tries; ++i) {
        MonsterInfomation* m = AddMonster(c, 3, c->m_fHeroX + 300, 10);
        m->canRevive = 1;
        c->MonsterBeAttack(m, 1000, 1);
        if (m->reviving) {
            ++getUps;
            // Up again as a revived walker: the second death is final.
            m->reviving = 0;
            m->revived = 1;
            m->alive = 1;
            m->hp = 10;
            c->MonsterBeAttack(m, 1000, 1);
            EXPECT_FALSE(m->reviving);
            EXPECT_FALSE(m->alive);
        }
    }
    EXPECT_GT(getUps, tries / 2 - 50);
    EXPECT_LT(getUps, tries / 2 + 50);
}

TEST_F(DamageTest, ASwingHitsEachMonsterOnceOnTheFirstOpenFrame) {
    GameApp::s_WeaponEquip[0] = 6;
    CGameControler* c = StartWithGun(3);
    MonsterInfomation* inside = AddMonster(c, 0, c->m_fHeroX + 100, 100000);
    MonsterInfomation* later = AddMonster(c, 0, c->m_fHeroX + 600, 100000);
    c->m_iSlot = 0;
    c->m_bFiring = true;
    h.step();
    c->m_bFiring = false;
    ASSERT_EQ(c->m_vAttacks.size(), 1u);
    ASSERT_EQ(c->m_vAttacks[0]->type, kAttackSwing);
    // The swing's 30 frames (its first burn tick comes later).
    int insideHits = 0, laterHits = 0;
    for (int i = 0; i < 30; ++i) {
        const int a = inside->hp, b = later->hp;
        // The second monster walks into the box once the window is open.
        if (i == 15) later->x = c->m_fHeroX + 150;
        h.step();
        insideHits += inside->hp < a;
        laterHits += later->hp < b;
    }
    EXPECT_EQ(insideHits, 1);
    EXPECT_EQ(laterHits, 0);
    EXPECT_EQ(later->skillState, 0);
    EXPECT_EQ(inside->skillState, 6) << "the fire swing sets it burning";
    EXPECT_EQ(c->m_iSlot, 1) << "the gun is back when the swing is over";
}

TEST_F(DamageTest, ThePhantomAndTheGroundStrikeHitWhatTheyMeet) {
    struct Case {
        int special;
        float distance;
    };
    for (const Case& k : {Case{15, 250}, Case{14, 40}}) {
        SCOPED_TRACE("special " + std::to_string(k.special));
        GameApp::s_WeaponEquip[0] = k.special;
        CGameControler* c = StartWithGun(3);
        MonsterInfomation* m = AddMonster(c, 0, c->m_fHeroX + k.distance, 100000);
        // What the special weapon's button does: the swing, and the weapon's effect.
        c->m_iSlot = 0;
        FireOnce(c);
        c->AddBuffEffect(k.special);
        h.step(150);
        EXPECT_LT(m->hp, 100000);
        EXPECT_EQ(c->m_pPhantom, nullptr) << "run out of sight";
        EXPECT_EQ(c->m_pRock, nullptr);
        EXPECT_EQ(c->m_pGroundStrike, nullptr) << "played out";
        EXPECT_EQ(m->skillState, 0) << "the hold ends with the effect";
    }
}

TEST_F(DamageTest, TheSpecialButtonSwingsThenCoolsDownAndTheHoldEnds) {
    GameApp::s_WeaponEquip[0] = 6;
    CGameControler* c = StartWithGun(3);
    MonsterInfomation* m = AddMonster(c, 0, c->m_fHeroX + 100, 100000);
    h.tap({640, 35});
    h.step();
    ASSERT_FALSE(c->m_bSpecialReady) << "the press reached the button";
    ASSERT_EQ(c->m_vAttacks.size(), 1u);
    EXPECT_EQ(c->m_vAttacks[0]->type, kAttackSwing);
    EXPECT_FALSE(c->m_bSpecialReady);
    EXPECT_NE(c->getChildByTag(kHeroFollowerTag2), nullptr) << "the cool-down dial";
    h.step(40);
    EXPECT_EQ(m->skillState, 6);
    EXPECT_EQ(c->m_iSlot, 1) << "the gun again after the swing";
    // A second press while it cools down does nothing.
    h.tap({640, 35});
    h.step(2);
    EXPECT_TRUE(c->m_vAttacks.empty());
    // The hold ends after 2.5 s, the button is ready after 3 s.
    h.step(120);
    EXPECT_EQ(m->skillState, 0);
    h.step(30);
    EXPECT_TRUE(c->m_bSpecialReady);
    EXPECT_EQ(c->getChildByTag(kHeroFollowerTag2), nullptr);
}

TEST_F(DamageTest, TwoBurningMonstersLoseFourTogetherEveryTwelveOrThirteenFrames) {
    GameApp::s_WeaponEquip[0] = 6;
    CGameControler* c = StartWithGun(3);
    MonsterInfomation* a = AddMonster(c, 0, c->m_fHeroX + 500, 10000);
    MonsterInfomation* b = AddMonster(c, 0, c->m_fHeroX + 520, 10000);
    for (MonsterInfomation* m : {a, b}) {
        m->skillState = 6;
        c->m_vSkillTargets.push_back(m);
    }
    std::vector<int> ticks;
    for (int frame = 0; frame < 300; ++frame) {
        const int before = a->hp + b->hp;
        h.step();
        const int lost = before - (a->hp + b->hp);
        if (lost == 0) continue;
        EXPECT_EQ(lost, 4);
        ticks.push_back(frame);
    }
    ASSERT_GE(ticks.size(), 20u);
    for (size_t i = 1; i < ticks.size(); ++i) {
        const int gap = ticks[i] - ticks[i - 1];
        EXPECT_TRUE(gap == 12 || gap == 13) << "gap " << gap;
    }
}

TEST_F(DamageTest, AGrenadeBlastHitsEverythingWithinTwoHundred) {
    CGameControler* c = StartWithGun(3);
    MonsterInfomation* near = AddMonster(c, 0, c->m_fHeroX + 150, 100000);
    MonsterInfomation* far = AddMonster(c, 0, c->m_fHeroX + 450, 100000);
    c->GrenadeCreate();
    c->m_fGrenadeY = c->m_fHeroY;
    c->GrenadeBomb();
    h.step();
    EXPECT_LE(near->hp, 100000 - 2000);
    EXPECT_EQ(far->hp, 100000);
    EXPECT_TRUE(std::none_of(c->m_vAttacks.begin(), c->m_vAttacks.end(), [](const auto& x) {
        return x->type == kAttackBlast;
    })) << "one pass, then gone";
}

TEST_F(DamageTest, ABossKilledInTheMiddleOfAWalkEndsItSafely) {
    // The boss comes first in the list; the kill frees every record while the walk is on it.
    for (bool blast : {false, true}) {
        SCOPED_TRACE(blast ? "blast" : "piercing shot");
        CGameControler* c = StartWithGun(16);
        const float x = c->m_fHeroX + 200;
        AddMonster(c, 5, x, 1);
        AddMonster(c, 0, x, 100000);
        AddMonster(c, 0, x + 5, 100000);
        if (blast) {
            c->GrenadeCreate();
            c->m_fGrenadeX = x;
            c->GrenadeBomb();
        } else {
            FireOnce(c);
        }
        h.step(30);
        EXPECT_TRUE(c->m_vMonsters.empty());
        EXPECT_TRUE(c->m_bBossBoxOpen);
        EXPECT_TRUE(c->m_vSkillTargets.empty());
    }
}

TEST_F(DamageTest, ChainGunsBurstIntoAimedPieces) {
    struct Case {
        int gun;
        size_t pieces;
    };
    for (const Case& k : {Case{20, 8}, Case{21, 4}, Case{9, 3}}) {
        SCOPED_TRACE("gun " + std::to_string(k.gun));
        CGameControler* c = StartWithGun(k.gun);
        MonsterInfomation* m = AddMonster(c, 0, c->m_fHeroX + 200, 1000000);
        FireOnce(c);
        // Straight ahead into the monster; gun 9 goes through it and bursts at the screen's edge.
        size_t chain = 0;
        for (int i = 0; i < 90; ++i) {
            h.step();
            chain = std::max<size_t>(chain, std::count_if(c->m_vAttacks.begin(), c->m_vAttacks.end(),
                                                          [](const auto& a) { return !a->alive; }));
        }
        EXPECT_EQ(chain, k.pieces);
        EXPECT_LT(m->hp, 1000000);
    }
}

TEST_F(DamageTest, TheHeroIsHurtOnlyOutsideHisInvulnerability) {
    CGameControler* c = StartWithGun(3);
    c->m_iCombo = 3;
    c->m_bNohurt = true;
    const size_t sounds = h.audio().effectPlays().size();
    c->BeAttack(50, 0);
    EXPECT_EQ(c->m_iHp, CGameControler::kMaxHp);
    EXPECT_EQ(h.audio().effectPlays().size(), sounds) << "nothing plays";
    EXPECT_TRUE(c->m_vBlood.empty());
    EXPECT_EQ(c->m_iCombo, 3);
    c->m_bNohurt = false;
    c->BeAttack(50, 0);
    EXPECT_EQ(c->m_iHp, CGameControler::kMaxHp - 50);
    EXPECT_GT(h.audio().effectPlays().size(), sounds);
    EXPECT_EQ(c->m_vBlood.size(), 1u);
    EXPECT_EQ(c->m_iCombo, 0);
    EXPECT_FALSE(c->m_bUnhurt);
    // The low-health warning: once, with the phone's vibration.
    auto shakes = [this] {
        const std::vector<std::string> lines = h.logLines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("ShakeMobile") != std::string::npos; });
    };
    const auto before = shakes();
    c->BeAttack(180, 0);
    c->BeAttack(5, 0);
    EXPECT_EQ(shakes(), before + 1);
    // The splash fades and goes.
    h.step(150);
    EXPECT_TRUE(c->m_vBlood.empty());
}

TEST_F(DamageTest, TheTutorialHeroIsRefilledInsteadOfDying) {
    CGameControler* c = Start(-2);
    c->m_iHp = 10;
    c->BeAttack(40, 0);
    EXPECT_EQ(c->m_iHp, CGameControler::kMaxHp);
}

TEST_F(DamageTest, TheBroadPhaseHitsWhatTestingEveryPairHits) {
    // Forty monsters in a row and forty shots among them, the same frames with and without the
    // look-up by x: the same monsters lose the same health.
    auto run = [this](bool broad) {
        CGameControler* c = StartWithGun(4);
        c->m_iBroadPhaseMin = broad ? 24 : static_cast<size_t>(-1);
        std::vector<MonsterInfomation*> ms;
        for (int i = 0; i < 40; ++i)
            ms.push_back(AddMonster(c, i % 3, c->m_fHeroX + 120 + 15.f * i, 1000000));
        engine::seedRandom(5);
        for (int i = 0; i < 40; ++i)
            c->MakeShot(c->m_fHeroX + 60 + 14.f * i, c->m_fHeroY + 10 + (i % 7) * 10, 0, nullptr);
        for (int f = 0; f < 20; ++f) c->AttackCheck(), c->AttackRun();
        std::vector<int> hp;
        for (MonsterInfomation* m : ms) hp.push_back(m->hp);
        return hp;
    };
    const std::vector<int> broad = run(true), every = run(false);
    EXPECT_EQ(broad, every);
    EXPECT_LT(*std::min_element(broad.begin(), broad.end()), 1000000) << "the shots hit something";
}

TEST_F(DamageTest, AChainShotAimsUpAtATargetJustToItsLeft) {
    // A target less than half a point to the left and above: the shot must climb to it.
    CGameControler* c = StartWithGun(20);
    MonsterInfomation* m = AddMonster(c, 0, c->m_fHeroX + 300, 1000);
    engine::RefPtr<engine::Node> piece = engine::makeRef<engine::Node>();
    piece->setTag(20);
    piece->setPosition(m->x + 0.3f, m->y - 100);
    c->BulletAimMonster(piece.get());
    ASSERT_FALSE(c->m_vAttacks.empty());
    const AttackingObject& shot = *c->m_vAttacks.back();
    EXPECT_GT(shot.vy, 0) << "up towards the monster's middle";
    EXPECT_LT(shot.vx, 0) << "and to the left";
    EXPECT_FALSE(shot.alive);
    EXPECT_EQ(shot.hitsLeft, 0);
}

TEST_F(DamageTest, TheLastKillSlowsTheGameAndLeavingEndsTheSlowMotion) {
    CGameControler* c = StartWithGun(3);
    c->m_bTargetOn[3] = 1;
    c->m_iTargetNeed[3] = 1;
    c->m_iTargetParam[3] = 0;
    MonsterInfomation* m = AddMonster(c, 0, c->m_fHeroX + 300, 1);
    c->MonsterBeAttack(m, 100, 1);
    EXPECT_EQ(c->m_iTargetNeed[3], 0);
    EXPECT_FLOAT_EQ(engine::director().timeScale(), 0.1f);
    // Leaving for the menu at once must not leave the whole game slowed.
    c->GameOver(0);
    EXPECT_FLOAT_EQ(engine::director().timeScale(), 1.0f);
}

TEST_F(DamageTest, MonsterStatesAreInTheDump) {
    CGameControler* c = StartWithGun(3);
    MonsterInfomation* m = AddMonster(c, 0, c->m_fHeroX + 500, 1000);
    m->skillState = 2;
    m->frozen = 1;
    const nlohmann::json j = c->ToJson();
    ASSERT_EQ(j["m_vMonsters"].size(), 1u);
    EXPECT_EQ(j["m_vMonsters"][0]["skillState"], 2);
    EXPECT_EQ(j["m_vMonsters"][0]["frozen"], true);
    EXPECT_EQ(j["m_vMonsters"][0]["burnt"], false);
}

}  // namespace
