// The autoplay bot: its choices on small battle states, and whole battles won through the real
// program (the tutorial on a fresh profile, level 0 past it).
#include "hosts/headless/autoplay.h"
#include "hosts/headless/autoplay_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/store/sqlite_key_value_store.h"
#include "program_run.h"

namespace {

using hosts::AutoplayBot;
using hosts::BotInput;
using hosts::ControlKey;

// A running battle with the hero standing at (400, 100) facing right, full health.
nlohmann::json Battle() {
    // The health bar is separate from the hit points. The healing cases lower only hud.hpBar to 20
    // while m_iHp stays 300, and the end-of-battle test reads m_iHp back as the outcome's health.
    // Keys a test needs beyond these, such as the gun, the slots or the map objects, are added by
    // that test, so here the bot also has to cope with their absence.
    return {{"m_bStarted", true},
            {"m_bPaused", false},
            {"m_bBattleEnded", false},
            {"m_iLevel", 0},
            {"m_iLevelType", 0},
            {"m_iDifficult", 0},
            {"m_fHeroX", 400},
            {"m_fHeroY", 100},
            {"m_fFacing", 1},
            {"m_bInAir", false},
            {"m_iJumps", 0},
            {"m_fVy", 0},
            {"m_iHp", 300},
            {"m_iHealBoxes", 1},
            {"m_iGrenades", 2},
            {"m_iMapIndex", 0},
            {"m_iSections", 3},
            {"m_bWalkOut", false},
            {"m_bSwitching", false},
            {"m_vMonsters", nlohmann::json::array()},
            {"hud",
             {{"resultLayer", ""},
              {"reviveDialog", false},
              {"hpBar", 100},
              {"m_iKills", 0},
              {"m_iGoldGained", 0}}}};
}

// Leaves out maxHp, height, kind and boss. A test whose case turns on one of them sets it on the
// returned object, so other cases show what the bot does without it.
nlohmann::json Monster(float x, float y) {
    return {{"x", x}, {"y", y}, {"hp", 50}, {"dead", false}, {"active", true}};
}

// Whether `in` presses (true) or releases (false) `key`; nullopt when it leaves the key alone.
std::optional<bool> KeyOf(const BotInput& in, ControlKey key) {
    // The three answers matter. An explicit false comes from the bot letting go of a key it held,
    // while nullopt means that this look said nothing about the key.
    std::optional<bool> out;
    // Runs to the end without a break, so if one input lists the same key twice the later entry
    // decides.
    for (const auto& k : in.keys)
        if (k.key == key) out = k.down;
    return out;
}

TEST(AutoplayBot, FacesAndFiresAtTheNearestMonsterAndWalksOnWhenNoneIsNear) {
    struct Case {
        const char* what;
        std::vector<nlohmann::json> monsters;
        std::optional<bool> right, left;
    };
    // The hero is at (400, 100). In the third case 700 lies 300 ahead and 300 lies 100 behind, so
    // distance decides and not the facing. In the fourth, 400 is 300 above his feet, and he walks
    // on as if nobody were there.
    const Case cases[] = {
        {"nothing near: walk right", {}, true, std::nullopt},
        {"one ahead: stand and shoot", {Monster(600, 100)}, std::nullopt, std::nullopt},
        {"the nearer one behind: turn left", {Monster(700, 100), Monster(300, 100)}, std::nullopt, true},
        {"one high above is out of the line of fire", {Monster(500, 400)}, true, std::nullopt},
        {"a dead one is not a target",
         {nlohmann::json{{"x", 500}, {"y", 100}, {"hp", 0}, {"dead", true}}},
         true,
         std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh bot for each case: a walk key held over from the case before would turn an
        // expected nullopt into a release.
        AutoplayBot bot;
        nlohmann::json b = Battle();
        for (const auto& m : c.monsters) b["m_vMonsters"].push_back(m);
        const BotInput in = bot.Think(10, b);
        // Fire is expected even with nothing near, because the plain battle names no m_iGunWeapon.
        // With gun 17 in hand the same empty field keeps the trigger up, as
        // ABoughtGunFiresOnlyAtSomethingToHit checks.
        EXPECT_EQ(KeyOf(in, ControlKey::Fire), std::optional<bool>(true)) << c.what;
        EXPECT_EQ(KeyOf(in, ControlKey::Right), c.right) << c.what;
        EXPECT_EQ(KeyOf(in, ControlKey::Left), c.left) << c.what;
    }
}

TEST(AutoplayBot, WaitsForTheStartExceptInTimedLevelsThatNeverMarkIt) {
    nlohmann::json b = Battle();
    b["m_bStarted"] = false;  // the hero still drops into the level
    // A temporary bot here and another below, so the second answer comes from the level type alone
    // and not from anything remembered of the first look.
    EXPECT_TRUE(AutoplayBot().Think(10, b).keys.empty());
    b["m_iLevelType"] = 1;  // a time limit: the limit intro, no start mark
    EXPECT_EQ(KeyOf(AutoplayBot().Think(10, b), ControlKey::Right), std::optional<bool>(true));
}

TEST(AutoplayBot, StopsWalkingWhenAMonsterComesIntoSight) {
    AutoplayBot bot;
    nlohmann::json b = Battle();
    EXPECT_EQ(KeyOf(bot.Think(10, b), ControlKey::Right), std::optional<bool>(true));
    // 250 ahead and 10 lower, which is still in the line of fire. The same bot must be asked
    // again: it pressed Right one frame earlier, so stopping shows as an explicit false and not as
    // nullopt.
    b["m_vMonsters"].push_back(Monster(650, 90));
    EXPECT_EQ(KeyOf(bot.Think(11, b), ControlKey::Right), std::optional<bool>(false));
}

TEST(AutoplayBot, HealsWhenLowThrowsGrenadesAtCrowdsAndLetsGoAfterAShortPress) {
    AutoplayBot bot;
    nlohmann::json b = Battle();
    b["hud"]["hpBar"] = 20;
    // Three monsters 80, 120 and 160 ahead make the crowd, while the bar at 20 calls for healing,
    // so one look has to press both buttons.
    for (float x : {480.f, 520.f, 560.f}) b["m_vMonsters"].push_back(Monster(x, 100));
    const BotInput first = bot.Think(10, b);
    EXPECT_EQ(KeyOf(first, ControlKey::Heal), std::optional<bool>(true));
    EXPECT_EQ(KeyOf(first, ControlKey::Grenade), std::optional<bool>(true));
    // The battle is unchanged after ten frames, with the bar still low and the crowd still there.
    // The release therefore comes from the length of the press and not from the need having
    // passed.
    const BotInput later = bot.Think(20, b);
    EXPECT_EQ(KeyOf(later, ControlKey::Heal), std::optional<bool>(false)) << "the heal button is let go";
    EXPECT_EQ(KeyOf(later, ControlKey::Grenade), std::optional<bool>(false));
    // Without heal boxes or grenades the buttons are left alone.
    AutoplayBot empty;
    // The low bar and the crowd stay as they were, so only the empty stock can explain why the
    // buttons are left alone. The new bot has no press to let go of, which makes nullopt the right
    // expectation.
    b["m_iHealBoxes"] = 0;
    b["m_iGrenades"] = 0;
    const BotInput none = empty.Think(10, b);
    EXPECT_FALSE(KeyOf(none, ControlKey::Heal).has_value());
    EXPECT_FALSE(KeyOf(none, ControlKey::Grenade).has_value());
}

TEST(AutoplayBot, UsesWhatThePlayerHasWhenItHelps) {
    // Each case: the battle changed from the plain one, the control expected to be pressed (or,
    // with `pressed` false, left alone), and the walk it leads to.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        ControlKey key;
        bool pressed;
    };
    // Returns a change to apply later, so x and hp are captured by value; a reference to them
    // would dangle once this call returns. Only maxHp takes the given number and hp stays at 50,
    // so the boss case is told apart by its maximum alone.
    auto monsterAt = [](float x, int hp = 50) {
        return [x, hp](nlohmann::json& b) {
            nlohmann::json m = Monster(x, 100);
            m["maxHp"] = hp;
            b["m_vMonsters"].push_back(m);
        };
    };
    const Case cases[] = {
        {"the special weapon on a monster in reach",
         [&](nlohmann::json& b) {
             b["m_bSpecialReady"] = true;
             monsterAt(480)(b);
         },
         ControlKey::Special, true},
        {"not while it cools down",
         [&](nlohmann::json& b) {
             b["m_bSpecialReady"] = false;
             monsterAt(480)(b);
         },
         ControlKey::Special, false},
        {"the skill strike on a boss",
         [&](nlohmann::json& b) {
             // This case and the next differ only in maxHp, 9000 against 50, at the same distance
             // of 300.
             b["m_iSkillItems"] = 1;
             monsterAt(700, 9000)(b);
         },
         ControlKey::Skill, true},
        {"no skill strike on one small monster",
         [&](nlohmann::json& b) {
             b["m_iSkillItems"] = 1;
             monsterAt(700)(b);
         },
         ControlKey::Skill, false},
        {"invincibility when low with no heal box, a monster near",
         [&](nlohmann::json& b) {
             // The three changes belong together: a low bar, no heal box left and an item to use
             // instead. With a heal box in stock the heal button is the answer to a low bar, as
             // the healing test shows.
             b["hud"]["hpBar"] = 20;
             b["m_iHealBoxes"] = 0;
             b["m_iNohurtItems"] = 1;
             monsterAt(600)(b);
         },
         ControlKey::Invincible, true},
        {"an item on the ground behind: walk back over it",
         [](nlohmann::json& b) {
             // The inner list of name and value pairs becomes one object and the outer braces an
             // array around it, so this is a list of one item. It lies 150 behind the hero at the
             // height of his feet.
             b["m_vItems"] = {{{"kind", 2}, {"x", 250}, {"y", 100}}};
         },
         ControlKey::Left, true},
        {"an item too high up is left",
         [](nlohmann::json& b) {
             // The same place as the item above but 200 over his feet, so height is the only
             // reason to leave it.
             b["m_vItems"] = {{{"kind", 2}, {"x", 250}, {"y", 300}}};
         },
         ControlKey::Left, false},
    };
    for (const Case& c : cases) {
        AutoplayBot bot;
        nlohmann::json b = Battle();
        c.change(b);
        const std::optional<bool> got = KeyOf(bot.Think(10, b), c.key);
        // Comparing with true folds a release and an untouched key together, so a case with
        // `pressed` false accepts either.
        EXPECT_EQ(got == std::optional<bool>(true), c.pressed) << c.what;
    }
}

// An escort mission: the companion at 800 between barricades at 560 and 940 (100 wide), the hero
// guarding her from the ground inside them.
TEST(AutoplayBot, GuardsTheEscortCompanionFromBetweenTheBarricades) {
    // The cases start the hero at 860, which is 60 to the right of the companion and between the
    // two barricades, and then move him or add to the field as they need.
    auto escortBattle = [](float heroX, float heroY) {
        nlohmann::json b = Battle();
        b["m_iLevelType"] = 2;
        b["m_iSections"] = 1;
        b["m_fHeroX"] = heroX;
        b["m_fHeroY"] = heroY;
        // With a shot reaching 3 either side of the muzzle, 59 covers heights 56 to 62, so a
        // walker of the usual 80 is hit from the ground. The low walker case raises the muzzle to
        // 65 to make the shot miss.
        b["m_fMuzzleY"] = 59;
        b["m_iGunWeapon"] = 19;
        b["escort"] = {{"hp", 150}, {"x", 800}, {"y", 100}};
        b["mapObjects"] = {{{"kind", 9}, {"x", 560}, {"y", 100}, {"hp", 200}, {"state", "awake"}},
                           {{"kind", 9}, {"x", 940}, {"y", 100}, {"hp", 200}, {"state", "awake"}}};
        return b;
    };
    auto walker = [](float x, float height = 80) {
        nlohmann::json m = Monster(x, 100);
        m["height"] = height;
        return m;
    };
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        ControlKey key;
        std::optional<bool> got;
    };
    // The first case puts the hero at 1300, 500 to the right of the companion, so Left is the way
    // back to her.
    const Case cases[] = {
        {"far from her: back to her side", [](nlohmann::json& b) { b["m_fHeroX"] = 1300; }, ControlKey::Left,
         true},
        {"on top of a barricade: down into the field, not on over it",
         [](nlohmann::json& b) {
             // At 990 and 40 above the ground he is on the right-hand barricade, past its x of
             // 940. Left leads down towards the companion at 800, Right would take him out of the
             // field.
             b["m_fHeroX"] = 990;
             b["m_fHeroY"] = 140;
         },
         ControlKey::Left, true},
        {"a walker inside the field on the left comes before one held up on the right",
         [&](nlohmann::json& b) {
             // 690 lies between the barricades and 170 from the hero; 1060 lies beyond the right
             // one and 200 away. The outer walker is listed first, so taking the first entry of
             // the list would fail here.
             b["m_vMonsters"] = {walker(1060), walker(690)};
         },
         ControlKey::Left, true},
        {"the walker in front is shot", [&](nlohmann::json& b) { b["m_vMonsters"] = {walker(1060)}; },
         ControlKey::Fire, true},
        {"one too low for the shot: a hop instead of a wasted round",
         [&](nlohmann::json& b) {
             // The shot now covers 62 to 68 over his feet, and the top of a walker 60 tall is 2
             // below that.
             b["m_fMuzzleY"] = 65;
             b["m_vMonsters"] = {walker(1060, 60)};
         },
         ControlKey::Jump, true},
        {"the lent gun lying in the field is picked up while nothing comes",
         [](nlohmann::json& b) {
             // Added to the two barricades already in mapObjects. It lies 160 to the left of the
             // hero, and the list of monsters is still empty, so nothing competes with fetching
             // it.
             b["mapObjects"].push_back({{"kind", 20}, {"x", 700}, {"y", 100}, {"state", "awake"}});
         },
         ControlKey::Left, true},
        {"her health half gone with a walker at her: the thunder strike",
         [&](nlohmann::json& b) {
             // All three changes are needed for the strike: an item to spend, the companion at 60
             // of the 150 she starts with, and a walker only 30 from her.
             b["m_iSkillItems"] = 1;
             b["escort"]["hp"] = 60;
             b["m_vMonsters"] = {walker(830)};
         },
         ControlKey::Skill, true},
        {"a flyer coming over: jumped at", [](nlohmann::json& b) { b["m_vMonsters"] = {Monster(1000, 320)}; },
         ControlKey::Jump, true},
    };
    for (const Case& c : cases) {
        AutoplayBot bot;
        nlohmann::json b = escortBattle(860, 100);
        c.change(b);
        // Compares the optionals themselves, so unlike the item cases above a release does not
        // pass for an untouched key.
        EXPECT_EQ(KeyOf(bot.Think(10, b), c.key), c.got) << c.what;
    }
}

// A walker too low for the shot of the gun in hand, in any mission: gun 19's muzzle is 65 over the
// hero's feet and its shot 3 either side of that, a dog is 60 tall. The hero hops, and keeps the
// trigger for the one shot of the hop that dips onto it.
TEST(AutoplayBot, HopsAtAWalkerTooLowForTheShotInEveryMission) {
    // The dog stands 150 ahead on the hero's own floor, so distance and level are fine and only
    // its height keeps the shot from hitting.
    auto lowWalker = [] {
        nlohmann::json b = Battle();
        b["m_iGunWeapon"] = 19;
        b["m_fMuzzleY"] = 65;
        nlohmann::json dog = Monster(550, 100);
        dog["height"] = 60;
        b["m_vMonsters"] = {dog};
        return b;
    };
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        bool jump, fire;
    };
    // Worked through: the muzzle at 65 covers 62 to 68 and passes over a 60 tall dog; at 59 it
    // covers 56 to 62 and hits; against a walker of 80 the first muzzle hits as well. Level type 8
    // changes nothing about this.
    const Case cases[] = {
        {"an ordinary level: a hop, no round wasted over its head", [](nlohmann::json&) {}, true, false},
        {"a countdown level: the same", [](nlohmann::json& b) { b["m_iLevelType"] = 8; }, true, false},
        {"a gun whose shot hits it standing: shot from where he stands",
         [](nlohmann::json& b) { b["m_fMuzzleY"] = 59; }, false, true},
        {"a walker tall enough for the shot: shot",
         [](nlohmann::json& b) { b["m_vMonsters"][0]["height"] = 80; }, false, true},
        {"in the air over it (the shot dips of itself): the trigger is held",
         [](nlohmann::json& b) {
             // A negative m_fVy means falling. The hero is 80 above the floor with one jump used,
             // and the trigger has to be down without a second jump being spent.
             b["m_bInAir"] = true;
             b["m_iJumps"] = 1;
             b["m_fVy"] = -5;
             b["m_fHeroY"] = 180;
         },
         false, true},
    };
    for (const Case& c : cases) {
        AutoplayBot bot;
        nlohmann::json b = lowWalker();
        c.change(b);
        const BotInput in = bot.Think(10, b);
        // value_or(false) treats a key left alone like one let go, since these cases only ask
        // whether it is pressed.
        EXPECT_EQ(KeyOf(in, ControlKey::Jump).value_or(false), c.jump) << c.what;
        EXPECT_EQ(KeyOf(in, ControlKey::Fire).value_or(false), c.fire) << c.what;
    }

    // The hop's one shot: not while the hero still rises fast, pulled in its fourth frame, let go after.
    AutoplayBot bot;
    // One bot follows the whole hop from here, because the single shot depends on what it
    // remembers from the earlier looks.
    nlohmann::json b = lowWalker();
    ASSERT_EQ(KeyOf(bot.Think(10, b), ControlKey::Jump), true);
    b["m_bInAir"] = true;
    b["m_iJumps"] = 1;
    // The optional separates the three stages: at 13.2 the trigger is not touched, at 11.6 it is
    // pressed, and at 8.4 it is released, which is false and not nullopt because it was held the
    // frame before.
    const std::pair<float, std::optional<bool>> rise[] = {
        {13.2f, std::nullopt}, {11.6f, true}, {8.4f, false}};
    int frame = 12;
    for (const auto& [vy, fire] : rise) {
        // Only the vertical speed changes between looks; m_fHeroY stays at 100. The frame number
        // still goes up by one each time, 12 to 14, as the bot works with it.
        b["m_fVy"] = vy;
        EXPECT_EQ(KeyOf(bot.Think(frame++, b), ControlKey::Fire), fire) << "rising at " << vy;
    }
}

TEST(AutoplayBot, ABoughtGunFiresOnlyAtSomethingToHit) {
    struct Case {
        const char* what;
        nlohmann::json monsters, objects;
        bool fires;
    };
    // An explicit empty array, so that a case without monsters or objects hands the bot an empty
    // list and not a JSON null.
    const nlohmann::json none = nlohmann::json::array();
    // The monster is 300 ahead and 250 up, out of the line of fire, yet enough to spend rounds on.
    // Both walls stand 80 ahead and differ only in hit points and state: 249 and awake against 0
    // and gone.
    const Case cases[] = {
        {"nothing about: rounds are kept", none, none, false},
        {"a monster on screen, even on another floor", {Monster(700, 350)}, none, true},
        {"a wall ahead that shots break",
         none,
         {{{"kind", 10}, {"hp", 249}, {"state", "awake"}, {"x", 480}, {"y", 100}}},
         true},
        {"a broken one is left",
         none,
         {{{"kind", 10}, {"hp", 0}, {"state", "gone"}, {"x", 480}, {"y", 100}}},
         false},
    };
    for (const Case& c : cases) {
        AutoplayBot bot;
        nlohmann::json b = Battle();
        b["m_iGunWeapon"] = 17;
        b["m_vMonsters"] = c.monsters;
        b["mapObjects"] = c.objects;
        EXPECT_EQ(KeyOf(bot.Think(10, b), ControlKey::Fire) == std::optional<bool>(true), c.fires) << c.what;
    }
}

TEST(AutoplayBot, StepsBackFromAMonsterTooCloseToShoot) {
    AutoplayBot bot;
    nlohmann::json b = Battle();
    b["m_vMonsters"].push_back(Monster(420, 100));  // 20 in front: inside the muzzle's reach
    EXPECT_EQ(KeyOf(bot.Think(10, b), ControlKey::Left), std::optional<bool>(true));
    // The hero does not move in this test, so the distance comes from placing the monster 200
    // ahead. The look is 30 frames after the press, and the explicit false shows that the bot
    // still counted Left as held.
    b["m_vMonsters"] = {Monster(600, 100)};  // at a distance again: stand and shoot
    EXPECT_EQ(KeyOf(bot.Think(40, b), ControlKey::Left), std::optional<bool>(false));
}

TEST(AutoplayBot, SwitchesGunsBeforeTheOneInHandRunsDryAndAnswersTheRefillOffer) {
    auto slots = [](int clip, int rounds) {
        // Gun 17 is the one in hand and the only slot that varies. Weapon 2 is empty and weapon 3
        // has 20 in the clip and 100 more, so there is one slot worth switching to.
        return nlohmann::json::array({{{"weapon", 2}, {"clip", 0}, {"rounds", 0}},
                                      {{"weapon", 3}, {"clip", 20}, {"rounds", 100}},
                                      {{"weapon", 17}, {"clip", clip}, {"rounds", rounds}}});
    };
    AutoplayBot bot;
    nlohmann::json b = Battle();
    b["m_iGunWeapon"] = 17;
    b["m_vMonsters"].push_back(Monster(600, 100));
    b["slots"] = slots(30, 0);
    EXPECT_FALSE(bot.Think(10, b).tap.has_value()) << "rounds in the clip: no switch yet";
    // Two rounds left in the clip and none behind it: the switch has to start here, while the gun
    // can still fire.
    b["slots"] = slots(2, 0);
    const BotInput open = bot.Think(11, b);
    ASSERT_TRUE(open.tap.has_value());
    EXPECT_EQ(*open.tap, (engine::Vec2{400, 32})) << "the gun display opens the switch panel";
    std::optional<engine::Vec2> pick;
    // Gives the bot up to 28 frames for its second tap and stops at the first one, so the test
    // fixes where it taps and not how long it waits for the panel.
    for (int frame = 12; frame < 40 && !pick; ++frame) pick = bot.Think(frame, b).tap;
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(*pick, (engine::Vec2{387.5f, 115})) << "the panel's one button: the pistol";

    // A gun never seen loaded (its slot reads empty at the start) is not switched away from.
    AutoplayBot fresh;
    // The bot above saw gun 17 with 30 rounds before it ran down; this one sees 0 and 0 from its
    // first look. The difference lies only in what the bot remembers.
    b["slots"] = slots(0, 0);
    const BotInput none = fresh.Think(10, b);
    // The message reads through the optional, which is fine here because the streamed part runs
    // only when the expectation fails, and that is when a tap exists.
    EXPECT_FALSE(none.tap.has_value()) << none.tap->x << "," << none.tap->y;

    // Out of rounds, the refill offer pauses the battle: confirm it, then close it if it stays.
    AutoplayBot refill;
    // The pause together with the gun in hand at 0 and 0 is what marks the refill offer. Weapon 2
    // comes without clip or rounds keys, so a slot lacking them must be accepted too.
    b["m_bPaused"] = true;
    b["slots"] = nlohmann::json::array({{{"weapon", 2}}, {{"weapon", 17}, {"clip", 0}, {"rounds", 0}}});
    const BotInput ok = refill.Think(100, b);
    ASSERT_TRUE(ok.tap.has_value());
    EXPECT_EQ(*ok.tap, (engine::Vec2{400, 195}));
    std::optional<engine::Vec2> close;
    // The state is not changed after the first tap, which stands for an offer that stays up. The
    // bot has 99 frames to give up on it and reach for the close button.
    for (int frame = 101; frame < 200 && !close; ++frame) close = refill.Think(frame, b).tap;
    ASSERT_TRUE(close.has_value());
    EXPECT_EQ(*close, (engine::Vec2{618, 290}));
}

TEST(AutoplayBot, LooksBehindWhenTheLastSectionStaysQuiet) {
    AutoplayBot bot;
    nlohmann::json b = Battle();
    b["m_iMapIndex"] = 2;  // the last of three sections
    bool walkedLeft = false;
    // The || stops asking once a walk to the left was seen, so the bot gets no further looks after
    // that. The hero's x stays at 400 throughout.
    for (int frame = 0; frame < 1000; ++frame)
        walkedLeft = walkedLeft || KeyOf(bot.Think(frame, b), ControlKey::Left) == std::optional<bool>(true);
    EXPECT_TRUE(walkedLeft);
}

// A kill target still short in the last section, nothing alive: a spawn point wakes only on screen,
// so the hero must get back to the section's far end (and then the other end again), not just
// drift a few screens either way. The hero here walks 4 points a frame while a walk is held.
TEST(AutoplayBot, SweepsAQuietLastSectionFromEndToEnd) {
    AutoplayBot bot;
    nlohmann::json b = Battle();
    b["m_iMapIndex"] = 2;
    b["m_iMapWidth"] = 3;
    // Starts at the right end of the range he is clamped to, so the first sweep has to cross the
    // whole section. One crossing is 2360 points, 590 frames at 4 a frame, so 4000 frames leave
    // ample room for the way there and back.
    float x = 2380;
    bool left = false, right = false, reachedLeftEnd = false, backAtRightEnd = false;
    for (int frame = 0; frame < 4000; ++frame) {
        b["m_fHeroX"] = x;
        const BotInput in = bot.Think(frame, b);
        // A look that does not mention a key leaves it as it was, so the held state is kept here
        // between frames. Treating nullopt as a release would stop the hero after one step.
        if (auto k = KeyOf(in, ControlKey::Left)) left = *k;
        if (auto k = KeyOf(in, ControlKey::Right)) right = *k;
        // Both keys down or neither means no movement, and the clamp stands in for the ends of the
        // section.
        if (left != right) x = std::clamp(x + (right ? 4.f : -4.f), 20.f, 2380.f);
        reachedLeftEnd = reachedLeftEnd || x < 200;
        // Has to wait for the left end, because the hero starts above 2200 and would satisfy the
        // second half on the first frame.
        backAtRightEnd = backAtRightEnd || (reachedLeftEnd && x > 2200);
    }
    EXPECT_TRUE(reachedLeftEnd);
    EXPECT_TRUE(backAtRightEnd);
    // A distance level's single section is its last too, but its goal is the right end: no sweep.
    AutoplayBot walker;
    b["m_iLevelType"] = 3;
    b["m_iMapIndex"] = 0;
    b["m_iSections"] = 1;
    x = 1200;
    for (int frame = 0; frame < 1500; ++frame) {
        b["m_fHeroX"] = x;
        const BotInput in = walker.Think(frame, b);
        if (auto k = KeyOf(in, ControlKey::Left)) left = *k;
        if (auto k = KeyOf(in, ControlKey::Right)) right = *k;
        if (left != right) x = std::clamp(x + (right ? 4.f : -4.f), 20.f, 2380.f);
    }
    // From 1200 the right end is 1180 points or 295 frames away. The remaining 1200 or so frames
    // would be long enough for a sweep to carry him back, so being near the end now shows that he
    // stayed.
    EXPECT_GT(x, 2200);
}

// Dodging, from what the live view shows flying and coming down. The hero stands at (400, 100)
// facing right; each case is one frame's look.
TEST(AutoplayBot, JumpsOverShotsAndStepsOutFromUnderWhatComesDown) {
    auto shot = [](int kind, float x, float y, float vx, float vy) {
        return nlohmann::json{{"kind", kind}, {"x", x},       {"y", y},     {"vx", vx},        {"vy", vy},
                              {"width", 40},  {"height", 40}, {"timer", 0}, {"launched", true}};
    };
    // 20 to the left of the hero and 460 above his feet. The stance marks it as in the air, and
    // stepping right takes him out from under it.
    nlohmann::json leaper = Monster(380, 560);
    leaper["kind"] = 12;
    leaper["boss"] = {{"stance", "air"}};
    struct Case {
        const char* what;
        std::vector<nlohmann::json> pieces, monsters;
        bool jump;
        std::optional<bool> left, right;  // the step taken (nullopt: none)
    };
    // The time to impact is distance over speed: (520 - 400) / 10 is 12 frames and (800 - 400) /
    // 10 is 40. With vy of -1 they arrive at 108 and 100, both body height, so only the time
    // separates the first two cases. The piece of kind -1 flies at the same speed from the same
    // place as the first shot and differs mainly in its kind.
    const Case cases[] = {
        {"a shot 12 frames out at body height: jump", {shot(12, 520, 120, -10, -1)}, {}, true, {}, {}},
        {"the same shot still 40 frames out: not yet", {shot(12, 800, 140, -10, -1)}, {}, false, {}, {}},
        {"a shot going away: nothing", {shot(14, 350, 120, -10, 0)}, {}, false, {}, {}},
        {"a shot that passes over the head: nothing", {shot(14, 520, 300, -10, 0)}, {}, false, {}, {}},
        {"a body part flying by is no shot", {shot(-1, 520, 120, -10, 0)}, {}, false, {}, {}},
        {"a shock wave breaking out just right of him: step left",
         {nlohmann::json{{"kind", 13}, {"x", 430}, {"y", 100}, {"timer", -10}, {"launched", true}}},
         {},
         false,
         true,
         {}},
        {"a leaping boss high over him, a little left: step right", {}, {leaper}, false, {}, true},
    };
    for (const Case& c : cases) {
        AutoplayBot bot;
        nlohmann::json b = Battle();
        b["m_vChoppers"] = c.pieces;
        b["m_vMonsters"] = c.monsters;
        const BotInput in = bot.Think(100, b);
        EXPECT_EQ(KeyOf(in, ControlKey::Jump) == std::optional<bool>(true), c.jump) << c.what;
        // The condition asks whether the optional holds a value, not whether that value is true,
        // so a column left as {} is not compared.
        if (c.left) EXPECT_EQ(KeyOf(in, ControlKey::Left), c.left) << c.what;
        if (c.right) EXPECT_EQ(KeyOf(in, ControlKey::Right), c.right) << c.what;
    }
}

// A boss that fights at close quarters is backed away from, and a long wait for its kill does not
// send the hero walking on into it.
TEST(AutoplayBot, KeepsABossAtADistance) {
    // The first distance is 160 and the second 400; the kind and the 9800 maxHp stay the same for
    // both.
    nlohmann::json boss = Monster(560, 100);
    boss["kind"] = 12;
    boss["maxHp"] = 9800;
    AutoplayBot bot;
    nlohmann::json b = Battle();
    b["m_vMonsters"] = {boss};
    EXPECT_EQ(KeyOf(bot.Think(100, b), ControlKey::Left), std::optional<bool>(true)) << "160 away: back off";
    boss["x"] = 800;  // 400 away: stand and shoot, however long it takes
    // The battle holds its own copy of the boss, so moving `boss` has no effect until it is put
    // back into the list.
    b["m_vMonsters"] = {boss};
    bool walkedOn = false;
    // 1200 looks with the boss alive and nothing moving. Walking on after a long quiet spell is
    // right when no monster is left, but here it would lead into the boss's reach.
    for (int frame = 200; frame < 1400; ++frame)
        walkedOn = walkedOn || KeyOf(bot.Think(frame, b), ControlKey::Right) == std::optional<bool>(true);
    EXPECT_FALSE(walkedOn);
}

// A monster on a ledge above the line of fire, behind the hero (who would otherwise walk on to the
// right): he goes back to the ledge's near edge and jumps onto it, twice for a high one; a ledge
// higher than a double jump carries is left alone.
TEST(AutoplayBot, ClimbsToTheFloorOfAMonsterAbove) {
    // x is the left edge of a solid, so the ledge runs from 100 to 250 and the monster at 175
    // stands in its middle. The hero is at 400 on the ground, whose top is 100, so a top of 250 is
    // 150 up and one of 400 is 300 up.
    auto battleWithLedge = [](float top) {
        nlohmann::json b = Battle();
        b["solids"] = {{{"x", 0}, {"y", 0}, {"width", 800}, {"height", 100}},
                       {{"x", 100}, {"y", 0}, {"width", 150}, {"height", top}}};
        b["m_vMonsters"] = {Monster(175, top)};
        return b;
    };
    {
        AutoplayBot bot;
        nlohmann::json b = battleWithLedge(250);
        EXPECT_EQ(KeyOf(bot.Think(100, b), ControlKey::Left), std::optional<bool>(true))
            << "back to the ledge";
        b["m_fHeroX"] = 330;  // 80 short of its edge
        b["m_fFacing"] = -1;
        int jumps = 0;
        for (int frame = 101; frame < 130; ++frame) {
            if (KeyOf(bot.Think(frame, b), ControlKey::Jump) == std::optional<bool>(true)) ++jumps;
            // Plays the part of the game after the first press: in the air, one jump used, 80
            // higher. Without it the bot would still see a hero on the ground and the second press
            // would not be a double jump. The count must stay at 2 through the rest of the 29
            // frames.
            if (jumps == 1) b["m_bInAir"] = true, b["m_iJumps"] = 1, b["m_fHeroY"] = 180;
        }
        EXPECT_EQ(jumps, 2) << "150 up: a double jump";
    }
    AutoplayBot bot;
    const BotInput in = bot.Think(100, battleWithLedge(400));
    // The monster is behind him, so a bot that went after it would press Left. Right is the
    // ordinary walk on.
    EXPECT_EQ(KeyOf(in, ControlKey::Right), std::optional<bool>(true)) << "300 up is out of reach";
}

TEST(AutoplayBot, JumpsTwiceWhenStuckAgainstAStep) {
    AutoplayBot bot;
    nlohmann::json b = Battle();
    int presses = 0;
    // The hero's x is left at 400 although Right is held, and that lack of progress is the sign of
    // being stuck.
    for (int frame = 10; frame < 60; ++frame) {  // walking right, not moving: a step in the way
        const BotInput in = bot.Think(frame, b);
        if (KeyOf(in, ControlKey::Jump) == std::optional<bool>(true)) ++presses;
        // The state must follow the press, as the second jump is only due once the first has left
        // the ground. After that nothing changes, so any further press in the 50 frames would
        // break the count of 2.
        if (presses == 1) {
            b["m_bInAir"] = true;  // the first jump took
            b["m_iJumps"] = 1;
        }
    }
    EXPECT_EQ(presses, 2) << "a jump onto the step and a second one in the air";
}

TEST(AutoplayBot, TapsTheReviveOfferAndLetsGoOfTheControls) {
    AutoplayBot bot;
    nlohmann::json b = Battle();
    // Needed for the checks below: only keys that were pressed here can be let go of as an
    // explicit false.
    bot.Think(10, b);  // walking and firing
    b["hud"]["reviveDialog"] = true;
    const BotInput in = bot.Think(11, b);
    ASSERT_TRUE(in.tap.has_value());
    EXPECT_EQ(in.tap->x, 510);
    EXPECT_EQ(in.tap->y, 140);
    EXPECT_EQ(KeyOf(in, ControlKey::Right), std::optional<bool>(false));
    EXPECT_EQ(KeyOf(in, ControlKey::Fire), std::optional<bool>(false));
    EXPECT_FALSE(bot.Think(12, b).tap.has_value()) << "one tap, then time for the dialog to answer";
    // Still up long after (the revive could not be paid for): the dialog is closed.
    const BotInput close = bot.Think(200, b);
    ASSERT_TRUE(close.tap.has_value());
    EXPECT_EQ(close.tap->x, 670);
    EXPECT_EQ(close.tap->y, 365);
    // A later death is offered the revive again.
    b["hud"]["reviveDialog"] = false;
    // The bot has to see the dialog gone once. That look is what separates a new offer from the
    // old one, which it had already moved on to closing.
    bot.Think(300, b);
    b["hud"]["reviveDialog"] = true;
    const BotInput again = bot.Think(900, b);
    ASSERT_TRUE(again.tap.has_value());
    EXPECT_EQ(again.tap->x, 510);
}

TEST(AutoplayBot, AnswersAnOpenOfferWithTheButtonAPlayerWouldPress) {
    struct Case {
        nlohmann::json offers;
        float x, y;
    };
    // A JSON null stands for a button or box that is not on screen, so the bot has to check for it
    // before reading a position.
    const nlohmann::json none = nullptr;
    // The first case offers both a get and a try button and the try button is taken. The second
    // has a get button too, but no trial, so it is closed. In the last, the gift's empty panel
    // name means none is open and the price box is what remains.
    const Case cases[] = {
        // A picked-up gun: its trial. Any other weapon offer: closed.
        {{{"gift",
           {{"panel", "weapon"}, {"getButton", {545, 40}}, {"tryButton", {285, 40}}, {"closeButton", none}}},
          {"priceBox", none}},
         285,
         40},
        {{{"gift",
           {{"panel", "weapon"}, {"getButton", {400, 40}}, {"tryButton", none}, {"closeButton", {690, 410}}}},
          {"priceBox", none}},
         690,
         410},
        // The free newcomer gift is taken; the item gift closed, then its price box closed.
        {{{"gift", {{"panel", "newcomer"}, {"getButton", {400, 120}}, {"closeButton", none}}},
          {"priceBox", none}},
         400,
         120},
        {{{"gift", {{"panel", "item"}, {"getButton", {400, 130}}, {"closeButton", {630, 380}}}},
          {"priceBox", none}},
         630,
         380},
        {{{"gift", {{"panel", ""}}}, {"priceBox", {{"okButton", {480, 195}}, {"closeButton", {590, 330}}}}},
         590,
         330},
    };
    for (const Case& c : cases) {
        AutoplayBot bot;
        nlohmann::json b = Battle();
        bot.Think(10, b);  // walking and firing
        b["m_bPaused"] = true;
        b["offers"] = c.offers;
        const BotInput in = bot.Think(11, b);
        ASSERT_TRUE(in.tap.has_value()) << c.offers.dump();
        EXPECT_EQ(in.tap->x, c.x) << c.offers.dump();
        EXPECT_EQ(in.tap->y, c.y) << c.offers.dump();
        EXPECT_EQ(KeyOf(in, ControlKey::Fire), std::optional<bool>(false));
    }
    // Nothing open: the bot plays on.
    AutoplayBot bot;
    nlohmann::json b = Battle();
    // The offers key is present but holds nothing open: an empty panel name, no price box and a
    // closed store. Its presence alone must not produce a tap.
    b["offers"] = {{"gift", {{"panel", ""}}}, {"priceBox", nullptr}, {"store", {{"open", false}}}};
    EXPECT_FALSE(bot.Think(10, b).tap.has_value());
}

TEST(AutoplayBot, TapsThroughAStoryDialogueButNeverThePauseMenu) {
    AutoplayBot bot;
    nlohmann::json b = Battle();
    bot.Think(10, b);
    // Paused with no offer, revive dialog, card flip or pause menu in the state, which leaves a
    // dialogue as the reading. Where the tap lands is not checked.
    b["m_bPaused"] = true;  // a dialogue over the battle
    const BotInput in = bot.Think(11, b);
    ASSERT_TRUE(in.tap.has_value());
    EXPECT_EQ(KeyOf(in, ControlKey::Fire), std::optional<bool>(false));
    b["hud"]["pauseMenu"] = true;
    // A fresh bot, so the missing tap cannot be put down to the wait after the dialogue tap in the
    // same frame.
    EXPECT_FALSE(AutoplayBot().Think(11, b).tap.has_value());
}

TEST(AutoplayBot, TapsACardOfTheVictoryFlipThenTheButtonToTheResult) {
    AutoplayBot bot;
    nlohmann::json b = Battle();
    b["m_bBattleEnded"] = true;
    b["m_bPaused"] = true;
    // A rect is x, y, width and height, and the tap goes to its middle: the card gives 140 + 50
    // and 195 + 65, so (190, 260). Button 2 starts at y 62 against 372 for button 1, so it is the
    // lower one, with its middle at 330 + 70 and 62 + 28, so (400, 90).
    nlohmann::json flip = {
        {"touchAllowed", true},
        {"buttonsEnabled", false},
        {"cards", {{{"card", 0}, {"rect", {140, 195, 100, 130}}}}},
        {"buttons",
         {{{"button", 1}, {"rect", {662, 372, 56, 56}}}, {{"button", 2}, {"rect", {330, 62, 140, 56}}}}}};
    b["hud"]["cardFlip"] = flip;
    BotInput in = bot.Think(100, b);
    ASSERT_TRUE(in.tap.has_value());
    EXPECT_EQ(in.tap->x, 190);
    EXPECT_EQ(in.tap->y, 260);
    // While the cards turn there is nothing to tap; then the lower button goes on.
    b["hud"]["cardFlip"]["touchAllowed"] = false;
    // Cards locked and buttons not yet enabled: the bot has to wait, although the rects are still
    // listed.
    EXPECT_FALSE(bot.Think(200, b).tap.has_value());
    b["hud"]["cardFlip"]["buttonsEnabled"] = true;
    in = bot.Think(300, b);
    ASSERT_TRUE(in.tap.has_value());
    EXPECT_EQ(in.tap->x, 400);
    EXPECT_EQ(in.tap->y, 90);
    EXPECT_FALSE(bot.Finished()) << "the result has not shown yet";
}

TEST(AutoplayBot, SeesTheEndOfABattle) {
    {
        AutoplayBot bot;
        nlohmann::json b = Battle();
        bot.Think(10, b);
        b["hud"]["resultLayer"] = "win";
        b["hud"]["grade"] = "B";
        b["hud"]["goldWon"] = 120;
        b["hud"]["m_iKills"] = 30;
        const BotInput in = bot.Think(500, b);
        ASSERT_TRUE(bot.Finished());
        EXPECT_TRUE(bot.Outcome().won);
        EXPECT_EQ(KeyOf(in, ControlKey::Fire), std::optional<bool>(false)) << "the controls are let go";
        // The summary takes the frame number of the last look, so 500 and not the 490 since the
        // first one. At 60 frames a second that is 8.3 seconds, printed as 0:08. The gold is
        // hud.goldWon, 120, and not m_iGoldGained, which is still 0 here.
        EXPECT_EQ(
            hosts::AutoplaySummary(bot.Outcome()),
            "autoplay: level 0 normal won in 500 frames (0:08), health 300, kills 30, gold 120, grade B");
    }
    {
        AutoplayBot bot;
        nlohmann::json b = Battle();
        b["hud"]["resultLayer"] = "lose";
        b["m_iHp"] = -5;
        bot.Think(10, b);
        ASSERT_TRUE(bot.Finished());
        EXPECT_FALSE(bot.Outcome().won);
        // The battle reports -5 hit points; the outcome stops at 0.
        EXPECT_EQ(bot.Outcome().health, 0);
    }
    {
        // The tutorial's victory leaves the battle without a result screen.
        AutoplayBot bot;
        nlohmann::json b = Battle();
        b["m_iLevel"] = -2;
        b["m_iLevelType"] = 10;
        bot.Think(10, b);
        EXPECT_FALSE(bot.Finished());
        // A null battle after a tutorial battle was seen counts as the win. The look at frame 10
        // is therefore needed, and the last block shows that null on its own ends nothing.
        bot.Think(11, nlohmann::json());
        ASSERT_TRUE(bot.Finished());
        EXPECT_TRUE(bot.Outcome().won);
    }
    {
        // Before any battle (the start-up screens) nothing has ended.
        AutoplayBot bot;
        bot.Think(10, nlohmann::json());
        EXPECT_FALSE(bot.Finished());
    }
}

// ---------------------------------------------------------------------------------------------
// Whole battles through the real program.
// ---------------------------------------------------------------------------------------------

namespace fs = std::filesystem;

class AutoplayBattles : public ProgramTest {
  protected:
    using Run = ProgramRun;
    // With an empty argument string the program chooses the battle itself, which on a fresh
    // profile is the tutorial.
    Run Play(const std::string& args) { return RunProgram("--autoplay " + args); }
};

TEST_F(AutoplayBattles, TheBotWinsTheTutorialOnAFreshProfile) {
    const Run r = Play("");
    // The exit code carries the verdict: 0 for a win, and 3 for a battle that ran out of frames,
    // as the last test checks.
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("autoplay: the tutorial won in "), std::string::npos) << r.out;
    // The tutorial's victory is told to the host (level 31, result 2) and leaves for the menus.
    ASSERT_TRUE(r.dump.is_object());
    // Searches the dumped text of the host section, so the test does not depend on where in it the
    // message is stored.
    EXPECT_NE(r.dump["host"].dump().find("Level=31,2"), std::string::npos);
    EXPECT_TRUE(r.dump["battle"].is_null());
}

TEST_F(AutoplayBattles, TheBotWinsLevel0AndTheWinIsGradedAndPaid) {
    // A player past the tutorial: the first run writes the profile, then the tutorial step is set
    // to its end.
    Play("--level 0 --frames 2");
    {
        // The inner block lets the store go out of scope before the second run opens the same
        // profile, and the flush comes first so that run finds the new value.
        auto store = engine::SqliteKeyValueStore::open((dir / "profile" / "profile.db").string());
        ASSERT_NE(store, nullptr);
        store->set("f", "38");
        store->flush();
    }
    const Run r = Play("--level 0 --difficulty 0");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("autoplay: level 0 normal won in "), std::string::npos) << r.out;
    ASSERT_TRUE(r.dump.is_object());
    const nlohmann::json& hud = r.dump["battle"]["hud"];
    EXPECT_EQ(hud["resultLayer"], "win");
    EXPECT_TRUE(hud["grade"].is_string());
    EXPECT_GE(r.dump["profile"]["s_LevelStar"][0].get<int>(), 1);
    // Takes the number from the dump and looks for it in the printed summary, so the two are
    // checked against each other and no fixed count is written down.
    EXPECT_NE(r.out.find("kills " + std::to_string(hud["m_iKills"].get<int>())), std::string::npos)
        << "the summary tells the battle's kills: " << r.out;
}

TEST_F(AutoplayBattles, TheSameBattleIsPlayedTheSameWayTwice) {
    const Run first = Play("--level 1");
    // The first battle leaves its results in the profile. Without clearing it the second run would
    // start from a different state and the comparison would mean nothing.
    fs::remove_all(dir / "profile");
    const Run second = Play("--level 1");
    ASSERT_TRUE(first.dump.is_object() && second.dump.is_object());
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.dump["frame"], second.dump["frame"]);
    EXPECT_EQ(first.dump["battle"], second.dump["battle"]);
    EXPECT_EQ(first.dump["profile"], second.dump["profile"]);
    // Guards against two runs that match only because nothing happened in either.
    EXPECT_GT(first.dump["battle"]["hud"]["m_iKills"].get<int>(), 0);
}

TEST(AutoplayReport, SummaryLinesReadBackAndTheTableGoesBetweenItsMarks) {
    hosts::BotOutcome won{.finished = true,
                          .won = true,
                          .frames = 5992,
                          .level = 4,
                          .difficulty = 1,
                          .health = 250,
                          .kills = 29,
                          .gold = 390,
                          .grade = "C"};
    hosts::BotOutcome tutorial = won;
    tutorial.level = -2, tutorial.difficulty = 0, tutorial.grade = "";
    hosts::BotOutcome lost = won;
    lost.won = false, lost.health = 0, lost.grade = "";
    hosts::BotOutcome open;
    // No finished flag is set and the grade stays empty, so the round trip also covers the line
    // for a battle that did not end.
    open.frames = 400, open.health = 120, open.kills = 3;
    for (const hosts::BotOutcome& o : {won, tutorial, lost, open}) {
        hosts::BotOutcome back;
        ASSERT_TRUE(hosts::ParseAutoplaySummary(hosts::AutoplaySummary(o), back))
            << hosts::AutoplaySummary(o);
        // Compares the printed lines and not the fields, so what has to survive is whatever the
        // summary tells.
        EXPECT_EQ(hosts::AutoplaySummary(back), hosts::AutoplaySummary(o));
    }
    hosts::BotOutcome none;
    EXPECT_FALSE(hosts::ParseAutoplaySummary("outbreak: nothing to run", none));

    std::vector<hosts::ReportRow> rows(2);
    rows[0].outcome = tutorial, rows[0].summary = true;
    rows[1].level = 4, rows[1].difficulty = 1, rows[1].outcome = won, rows[1].summary = true;
    rows[1].shopping = "3 heal boxes (600 of 650 gold)";
    const std::string table = hosts::ReportTable(rows);
    // 5992 frames at 60 a second are 99.9 seconds, cut down to 1:39. Difficulty 1 is printed as
    // hell.
    EXPECT_NE(table.find("| 4 | hell | won | 1:39 | 250 | 29 | 390 | C | 3 heal boxes (600 of 650 gold) |"),
              std::string::npos)
        << table;
    // The tutorial counts among the 2 won battles but in neither group of 30, which is why normal
    // stays at 0 although its difficulty is 0.
    EXPECT_NE(table.find("Won 2 of 2 battles (normal 0 of 30, hell 1 of 30)."), std::string::npos) << table;

    // The process id in the name keeps test processes running at the same time from sharing the
    // file.
    const fs::path doc =
        fs::temp_directory_path() / ("outbreak-report-" + std::to_string(::getpid()) + ".md");
    {
        // The block closes the stream, so the text is on disk before WriteReportInto reads it. The
        // second block below does the same.
        std::ofstream out(doc);
        out << "# Levels\n<!-- autoplay-report -->\nold table\n<!-- /autoplay-report -->\nafter\n";
    }
    std::string error;
    ASSERT_TRUE(hosts::WriteReportInto(doc.string(), "new table\n", error)) << error;
    std::ifstream in(doc);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "# Levels\n<!-- autoplay-report -->\nnew table\n<!-- /autoplay-report -->\nafter\n");
    {
        std::ofstream out(doc);
        out << "no marks\n";
    }
    // A document that exists but has no marks is refused with an error that names them, since
    // there is no place to put the table.
    EXPECT_FALSE(hosts::WriteReportInto(doc.string(), "t", error));
    EXPECT_NE(error.find("marks"), std::string::npos);
    // Removed on purpose before the next call: a missing file is a different case from one without
    // marks, and is created with the table between a new pair of marks.
    fs::remove(doc);
    ASSERT_TRUE(hosts::WriteReportInto(doc.string(), "first table\n", error)) << error;
    std::ifstream fresh(doc);
    std::stringstream written;
    written << fresh.rdbuf();
    EXPECT_EQ(written.str(), "<!-- autoplay-report -->\nfirst table\n<!-- /autoplay-report -->\n");
    fs::remove(doc);
}

TEST_F(AutoplayBattles, ABattleThatDoesNotEndInTheFramesGivenIsNotAWin) {
    // 400 frames are under 7 seconds of play, too few for the bot to finish the level.
    const Run r = Play("--level 0 --frames 400");
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_NE(r.out.find("autoplay: the battle did not end in 400 frames"), std::string::npos) << r.out;
}

}  // namespace
