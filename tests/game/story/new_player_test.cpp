// The tutorial overlay: what each step lets through, the restart point an interrupted tutorial
// comes back at, and the end of the tutorial.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/dump_sections.h"
#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/data/items_configs.h"
#include "game/menus/main_menu.h"
#include "game/menus/store_and_gifts.h"
#include "game/story/new_player.h"

namespace {

/// A layer under the overlay that takes every touch it is offered: it says whether the overlay
/// let a touch through.
class Probe : public engine::Layer {
  public:
    Probe() {
        setTouchMode(engine::TouchMode::Targeted);
        setTouchPriority(0);
        setTouchEnabled(true);
    }
    bool onTouchBegan(const engine::Touch&) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

class NewPlayerTest : public ::testing::Test {
  protected:
    NewPlayerTest() {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
        GameApp::ResetProfile();
        NewPlayer::ResetStatics();
        ItemsConfigs::GetInstance()->initGuide();
        scene = engine::Scene::create();
        probe = engine::makeRef<Probe>();
        scene->addChild(probe, 0, -1);
        h.run(scene);
        h.step();
    }

    /// The overlay of `step` as a screen would show it (the tutorial in its first run).
    NewPlayer* Show(int step) {
        NewPlayer* overlay = NewPlayer::ShowStep(scene.get(), step);
        h.step();
        return overlay;
    }
    /// A tap at `at` a little after the debounce of the last one; true when it got through.
    bool Tap(engine::Vec2 at) {
        h.step(15);
        const int before = probe->touches;
        h.tap(at, 7);
        h.step();
        return probe->touches > before;
    }
    static bool Live() { return NewPlayer::s_newPlayer && NewPlayer::s_newPlayer->isRunning(); }

    engine::Harness h;
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<Probe> probe;
};

TEST_F(NewPlayerTest, EachStepLetsThroughOnlyWhatItsRuleSays) {
    struct Case {
        int step;
        engine::Vec2 at;
        bool passes;
        int currentAfter;
        bool stays;
        const char* what;
    };
    const Case cases[] = {
        {2, {90, 80}, true, 2, true, "the joystick at step 2: through, the overlay stays"},
        {2, {400, 400}, false, 2, true, "elsewhere at step 2"},
        {3, {90, 80}, true, 4, false, "the joystick at step 3: through, on to step 4"},
        {4, {740, 55}, true, 5, true, "the fire button: the overlay stays for the press to follow"},
        {12, {400, 160}, false, 13, false, "step 12 on its hole: swallowed, on"},
        {12, {700, 420}, false, 13, false, "step 12 anywhere"},
        {13, {100, 100}, false, 14, false, "step 13 anywhere"},
        {23, {127, 244}, true, 23, true, "the shop's weapon frame: through without advancing"},
        {23, {700, 420}, false, 23, true, "outside the weapon frame"},
        {31, {70, 310}, true, 31, true, "the level button: through without advancing"},
        {31, {400, 240}, false, 31, true, "outside the level button"},
        {27, {400, 195}, true, 28, true, "a text-less menu step: through and on"},
        {34, {100, 100}, false, 35, true, "the target display's note: any touch sets up step 35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewPlayer::ResetStatics();
        NewPlayer::isGameBegin = false;
        Show(c.step);
        ASSERT_TRUE(Live());
        EXPECT_EQ(Tap(c.at), c.passes);
        EXPECT_EQ(NewPlayer::currentNewPlayerIndex, c.currentAfter);
        EXPECT_EQ(Live(), c.stays);
        if (NewPlayer* live = NewPlayer::s_newPlayer) live->removeFromParent(true);
        h.step();
    }
}

TEST_F(NewPlayerTest, StepOneLeadsToStepTwoOnTheSameOverlayAndTheDumpShowsItsHole) {
    NewPlayer::isGameBegin = false;
    NewPlayer* overlay = Show(1);
    const nlohmann::json first = engine::evaluateDumpSection("tutorial");
    EXPECT_EQ(first["overlay"]["step"], 1);
    EXPECT_TRUE(first["overlay"]["hole"].is_null()) << "step 1 has no hole";
    EXPECT_FALSE(first["overlay"]["text"].get<std::string>().empty()) << "its text from guide.xml";

    EXPECT_FALSE(Tap({600, 400})) << "any touch at step 1 is swallowed";
    EXPECT_EQ(NewPlayer::s_newPlayer, overlay) << "the same overlay";
    EXPECT_EQ(overlay->SetUpStep(), 2);
    EXPECT_EQ(h.store().get("f"), "2") << "a set-up saves its step";
    const nlohmann::json second = engine::evaluateDumpSection("tutorial");
    const nlohmann::json& hole = second["overlay"]["hole"];
    // The joystick's picture, 64 × 64 about (90, 80).
    EXPECT_FLOAT_EQ(hole["x"].get<float>(), 58);
    EXPECT_FLOAT_EQ(hole["y"].get<float>(), 48);
    EXPECT_FLOAT_EQ(hole["width"].get<float>(), 64);
    EXPECT_FLOAT_EQ(hole["height"].get<float>(), 64);
    EXPECT_TRUE(second["overlay"]["dragHint"].get<bool>());
}

TEST_F(NewPlayerTest, NoStepsTextBoxHidesItsPointerOrItsHole) {
    // The pointer is drawn level with the text box; where the box stands over the pointer's path or
    // the highlighted control, a player is told to tap something he cannot see.
    NewPlayer::isGameBegin = false;
    auto inside = [](const nlohmann::json& r, float x, float y) {
        return x > r["x"].get<float>() && x < r["x"].get<float>() + r["width"].get<float>() &&
               y > r["y"].get<float>() && y < r["y"].get<float>() + r["height"].get<float>();
    };
    int withBox = 0;
    for (int step = 1; step <= 36; ++step) {
        Show(step);
        const nlohmann::json o = engine::evaluateDumpSection("tutorial")["overlay"];
        ASSERT_TRUE(o.is_object()) << "step " << step;
        if (o["textBox"].is_null()) continue;
        ++withBox;
        const nlohmann::json& box = o["textBox"];
        if (o["pointer"].is_object()) {
            // Its path: from the start, one point a frame for a restart period, towards the hole.
            const float x = o["pointer"]["x"].get<float>(), y = o["pointer"]["y"].get<float>();
            EXPECT_FALSE(inside(box, x, y))
                << "step " << step << ": the box hides the pointer at " << x << "," << y;
        }
        if (o["hole"].is_object()) {
            const nlohmann::json& r = o["hole"];
            const float cx = r["x"].get<float>() + r["width"].get<float>() / 2;
            const float cy = r["y"].get<float>() + r["height"].get<float>() / 2;
            EXPECT_FALSE(inside(box, cx, cy)) << "step " << step << ": the box hides the hole";
        }
    }
    EXPECT_GT(withBox, 10) << "the steps with a text were looked at";
}

TEST_F(NewPlayerTest, TouchesWithin200MsOfTheLastAcceptedOneAreSwallowed) {
    NewPlayer::isGameBegin = false;
    Show(23);
    EXPECT_TRUE(Tap({127, 244}));
    h.step(6);  // 100 ms later
    const int before = probe->touches;
    h.tap({127, 244}, 7);
    h.step();
    EXPECT_EQ(probe->touches, before) << "too soon: swallowed even on the hole";
    EXPECT_TRUE(Tap({127, 244})) << "250 ms later it goes through again";
}

TEST_F(NewPlayerTest, StepThirtySixEndsTheTutorial) {
    NewPlayer::isGameBegin = false;
    Show(36);
    EXPECT_TRUE(Tap({386, 95}));
    EXPECT_FALSE(Live());
    EXPECT_FALSE(NewPlayer::isNewPlayer);
    EXPECT_EQ(NewPlayer::currentNewPlayerIndex, 38);
    EXPECT_EQ(GameApp::s_FirstLogin, 38);
    EXPECT_EQ(h.store().get("f"), "38");
}

TEST_F(NewPlayerTest, TheSpecialWeaponsNoteGoesWithAnyTouch) {
    // Step 8 reached by the touch on step 7's overlay: saved is still 7.
    NewPlayer::isGameBegin = false;
    GameApp::s_FirstLogin = 7;
    NewPlayer::currentNewPlayerIndex = 8;
    NewPlayer::ShowNoteOn(scene.get());
    h.step();
    EXPECT_EQ(NewPlayer::currentNewPlayerIndex, 8) << "the note keeps the step reached";
    EXPECT_FALSE(Tap({640, 35}));
    EXPECT_FALSE(Live()) << "a note without a hole must not hold the battle up";
}

// A run that starts with a saved step comes back at its restart point on the main menu.
TEST_F(NewPlayerTest, TheMainMenuShowsStep17AndUndoesTheShopStepsOfAnInterruptedRun) {
    struct Case {
        int saved;
        bool undone;
    };
    for (const Case c : {Case{16, false}, Case{21, false}, Case{22, true}, Case{30, true}, Case{36, true}}) {
        SCOPED_TRACE("saved step " + std::to_string(c.saved));
        GameApp::ResetProfile();
        NewPlayer::ResetStatics();
        GameApp::s_FirstLogin = c.saved;
        GameApp::s_WeaponOwn[4] = 1;
        GameApp::s_WeaponEquip[2] = 1;
        GameApp::s_Money = 4321;
        GameApp::s_Medal = 77;
        h.store().set("a", "4321");
        h.run(ccbLoginMenu::CreateScene());
        h.step(3);
        ASSERT_TRUE(Live());
        EXPECT_EQ(NewPlayer::s_newPlayer->SetUpStep(), 17);
        EXPECT_EQ(NewPlayer::s_newPlayer->parent(), ccbLoginMenu::s_pLogin);
        EXPECT_EQ(h.store().get("f"), "17");
        EXPECT_EQ(GameApp::s_WeaponOwn[4], c.undone ? 0 : 1);
        EXPECT_EQ(GameApp::s_WeaponEquip[2], c.undone ? 0 : 1);
        EXPECT_EQ(GameApp::s_Money, c.undone ? 1000 : 4321);
        EXPECT_EQ(GameApp::s_Medal, c.undone ? 20 : 77);
        EXPECT_EQ(h.store().get("a"), c.undone ? "1000" : "4321") << "the undone gold is saved";
    }
}

TEST_F(NewPlayerTest, AFinishedTutorialsOverlayGoesAtOnceAndTheSignInOpens) {
    GameApp::s_FirstLogin = 38;
    h.run(ccbLoginMenu::CreateScene());
    h.step(3);
    EXPECT_FALSE(Live()) << "removed as it entered";
    EXPECT_FALSE(NewPlayer::isNewPlayer);
    EXPECT_EQ(GameApp::s_FirstLogin, 38);
    ASSERT_NE(ccbLoginMenu::s_pLogin, nullptr);
    // Outside the tutorial the sign-in panel opens by itself, once the gift offer has gone.
    GiftLayer* gift = ccbLoginMenu::GetMenuGift();
    ASSERT_NE(gift, nullptr);
    ASSERT_EQ(gift->OpenPanel(), "weapon");
    gift->OnWqClose(engine::Harness::find(gift, {GiftLayer::kWeaponPanelTag, 4, 3}));
    h.stepSeconds(0.5f);
    nlohmann::json menu;
    ccbLoginMenu::s_pLogin->describe(menu);
    EXPECT_EQ(menu["mainMenu"]["panel"], "daily");
}

// The live overlay dies with its scene; the next create() must not touch it.
TEST_F(NewPlayerTest, TheLiveOverlayIsForgottenWhenItsSceneGoes) {
    NewPlayer::isGameBegin = false;
    Show(23);
    ASSERT_NE(NewPlayer::s_newPlayer, nullptr);
    h.run(engine::Scene::create());
    scene = nullptr;
    probe = nullptr;
    h.step(2);
    EXPECT_EQ(NewPlayer::s_newPlayer, nullptr);
    engine::RefPtr<NewPlayer> next = NewPlayer::create();
    EXPECT_EQ(NewPlayer::s_newPlayer, next.get());
}

}  // namespace
