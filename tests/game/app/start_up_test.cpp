// Start-up order and the scene sequence: comic, first login, then the tutorial battle or the menu.

#include "engine/core/director.h"
#include "game/battle/game_controler.h"
#include "game/menus/main_menu.h"
#include "game/story/comic.h"
#include "game/story/first_login.h"
#include "tests/game/app/app_fixture.h"

namespace {

// A controller alone is not enough: it must also be a direct child of the running scene, which
// rules out a battle that is built but not yet on screen.
bool InTutorialBattle(engine::Harness& h) {
    CGameControler* battle = CGameControler::GetGameControler();
    return battle && h.scene() && battle->parent() == h.scene();
}

TEST_F(AppTest, StartUpSendsCommand101ThenRunsTheComicAsTheFirstScene) {
    // The stored step has to be in place before launch, because start-up reads it there.
    h.store().set("f", "20");
    GameApp app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    // 101 goes out before the comic is built (the comic itself sends 102).
    EXPECT_EQ(Commands(), (std::vector<std::string>{"CommandID=101;", "CommandID=102;"}));
    EXPECT_TRUE(SceneHas("ComicLayer"));
    EXPECT_EQ(h.audio().musicFile(), "MS/Music/begin.mp3");
    EXPECT_TRUE(h.audio().musicLoops());
    // Start-up reads only the tutorial step; the music switch is read in the first-load step.
    EXPECT_EQ(GameApp::s_FirstLogin, 20);
    h.store().set("a", "777");
    EXPECT_EQ(GameApp::s_Money, 0);
}

TEST_F(AppTest, FreshInstallCannotSkipTheComicAndEndsInTheTutorialBattle) {
    GameApp app;
    app.applicationDidFinishLaunching();
    EXPECT_FALSE(ComicLayer::m_bCanPress);
    EXPECT_EQ(h.scene()->getChildByTag(ComicLayer::kTapHintTag), nullptr) << "no tap hint";
    // Ten frames go past the 0.1 s (6 frames) before which the comic takes no touches, so the tap
    // is ignored because skipping is forbidden and not because it came too early.
    h.step(10);
    h.tap({400, 240});
    h.step(5);
    EXPECT_TRUE(SceneHas("ComicLayer")) << "a tap on a fresh install does nothing";
    EXPECT_FALSE(engine::director().inTransition());

    // The comic ends by itself, the profile is written, and a one-second fade begins.
    int frames = StepUntil([] { return engine::director().inTransition(); });
    // A positive count means the condition was met after that many frames; the tests treat
    // anything else as never reached.
    ASSERT_GT(frames, 0);
    EXPECT_TRUE(SceneHas("CFirstLogin"));
    EXPECT_TRUE(h.store().has("a")) << "DataInit wrote the initial profile";
    EXPECT_EQ(h.store().get("name"), "Hero") << "with the default name, though no scene loaded the texts yet";

    ASSERT_GT(StepUntil([&] { return InTutorialBattle(h); }), 0);
    // The tutorial battle shows its first step at once, and saves it.
    EXPECT_EQ(GameApp::s_FirstLogin, 1);
    EXPECT_EQ(h.store().get("f"), "1");
    // Stops the test here if the tutorial overlay is missing, since the next line goes through the
    // pointer.
    ASSERT_NE(NewPlayer::s_newPlayer, nullptr);
    EXPECT_EQ(NewPlayer::s_newPlayer->SetUpStep(), 1);
    EXPECT_EQ(h.store().get("name"), "Hero") << "written again once the configuration is loaded";
    EXPECT_EQ(Commands().back(), "CommandID=300;Level=31,0");
}

// The stored step 20 lets the player skip the comic and leads to the main menu, with no battle
// made on the way.
TEST_F(AppTest, ReturningPlayerSkipsTheComicAndReachesTheMainMenu) {
    h.store().set("f", "20");
    h.store().set("a", "1234");
    h.store().set("d", "1");
    GameApp app;
    app.applicationDidFinishLaunching();
    EXPECT_TRUE(ComicLayer::m_bCanPress);
    h.step(7);  // touches are taken from 0.1 s on
    h.tap({400, 240});
    h.step();
    EXPECT_TRUE(engine::director().inTransition()) << "the tap ended the comic";
    ASSERT_GT(StepUntil([] { return ccbLoginMenu::s_pLogin != nullptr; }), 0);
    // The pointer is set while the menu is being built, which can be before its scene is the
    // running one; one more frame lets the switch happen.
    h.step();
    EXPECT_TRUE(SceneHas("ccbLoginMenu"));
    EXPECT_EQ(GameApp::s_Money, 1234) << "the first-load step read the whole profile";
    EXPECT_EQ(CGameControler::GetGameControler(), nullptr);
    EXPECT_EQ(h.audio().musicFile(), "MS/Music/mainmenu/kaichang.mp3");
}

// Step 7 is stored, so the comic can be skipped, but the way leads to the tutorial battle instead
// of the menu, and both the saved step and the overlay's index are back at 1.
TEST_F(AppTest, TutorialLeftEarlyRestartsFromItsFirstStep) {
    h.store().set("f", "7");
    GameApp app;
    app.applicationDidFinishLaunching();
    h.step(7);
    h.tap({400, 240});
    ASSERT_GT(StepUntil([&] { return InTutorialBattle(h); }), 0);
    EXPECT_EQ(GameApp::s_FirstLogin, 1) << "back at the first step";
    EXPECT_EQ(NewPlayer::currentNewPlayerIndex, 1);
}

// 0.1 s is 6 frames: after 5 the medals still have the fresh profile's 20, and the sixth reads the
// stored 55 and preloads the seven sounds.
TEST_F(AppTest, FirstLoadStepRunsOneTenthOfASecondAfterTheFirstLoginSceneStarts) {
    GameApp::s_FirstLogin = 20;
    h.store().set("b", "55");
    h.run(CFirstLogin::CreateScene(true, false));
    h.step(5);
    EXPECT_EQ(GameApp::s_Medal, 20) << "not yet read";
    h.step(1);
    EXPECT_EQ(GameApp::s_Medal, 55);
    EXPECT_EQ(h.audio().preloaded().size(), 7u);
}

TEST_F(AppTest, FirstLoginWithoutLoadingDecidesAtOnce) {
    GameApp::s_FirstLogin = 30;
    h.store().set("b", "55");
    // The returned scene is dropped and no frame is run, so the menu found below must have been
    // built inside this call. With the first argument false the stored 55 is never read, and the
    // medals stay at 20.
    CFirstLogin::CreateScene(false, false);
    EXPECT_NE(ccbLoginMenu::s_pLogin, nullptr) << "the main menu was built at once";
    EXPECT_EQ(GameApp::s_Medal, 20) << "the profile is not read again";
}

TEST_F(AppTest, MainMenuStartLeadsThroughTheMenuLoadingScreenToTheLevelMap) {
    GameApp::s_FirstLogin = 30;
    // An empty scene runs first so that the main menu has something to replace.
    h.run(engine::Scene::create());
    ccbLoginMenu::CreateScene();
    h.step();
    ASSERT_NE(ccbLoginMenu::s_pLogin, nullptr);
    // Calls the button's handler directly, without a sender.
    ccbLoginMenu::s_pLogin->OnMainMenu(nullptr);
    h.step();
    // StartMenu sets -1 and the building of the menu layers clears it, so this value shows that
    // the loading screen is up and the level map not yet made.
    EXPECT_EQ(CMainMenu::GetStatus(), -1);
    EXPECT_TRUE(SceneHas("CMenuLoading"));
}

}  // namespace
