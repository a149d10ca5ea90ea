// The intro comic and the first-login scene: the five parts in order at 90 % speed, who may skip
// them, the time scale afterwards, and where the first-login scene leads.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/armature/armature_data_manager.h"
#include "engine/core/director.h"
#include "game/battle/game_controler.h"
#include "game/data/items_configs.h"
#include "game/menus/main_menu.h"
#include "game/story/comic.h"
#include "game/story/first_login.h"
#include "tests/game/app/app_fixture.h"

namespace {

class ComicTest : public AppTest {
  protected:
    // Starts the application as the host does (command 101, then the comic as the first scene).
    void Launch() { app.applicationDidFinishLaunching(); }
    bool InTutorialBattle() {
        CGameControler* battle = CGameControler::GetGameControler();
        return battle && h.scene() && battle->parent() == h.scene() && battle->m_iLevel == -2;
    }
    // Comic data files registered now.
    int ComicFilesHeld() {
        const auto files = engine::armatureData().files();
        return static_cast<int>(std::count_if(files.begin(), files.end(), [](const std::string& f) {
            return f.rfind("startanim/NewAnimation", 0) == 0;
        }));
    }
    GameApp app;
};

TEST_F(ComicTest, AFreshInstallPlaysTheFivePartsInOrderAtNinetyPercentAndCannotSkipThem) {
    Launch();
    ComicLayer* comic = ComicLayer::Current();
    ASSERT_NE(comic, nullptr);
    EXPECT_FALSE(ComicLayer::m_bCanPress);
    EXPECT_EQ(h.scene()->getChildByTag(ComicLayer::kTapHintTag), nullptr) << "no tap hint";
    EXPECT_FLOAT_EQ(engine::director().timeScale(), 0.9f);
    ASSERT_NE(comic->m_pArmature[0], nullptr);
    EXPECT_EQ(comic->m_pArmature[0]->parent(), comic) << "part 1 plays on the layer";

    // Every part in turn, each in its place, with a tap and the back key now and then that change
    // nothing; never more than two parts' data held at once.
    std::vector<int> parts;
    int maxHeld = 0;
    const int endFrame = StepUntil(
        [&] {
            ComicLayer* c = ComicLayer::Current();
            maxHeld = std::max(maxHeld, ComicFilesHeld());
            if (!c || c->CurrentPart() < 0) return true;
            const int part = c->CurrentPart();
            if (parts.empty() || parts.back() != part) {
                parts.push_back(part);
                engine::Armature* a = c->m_pArmature[part];
                EXPECT_NE(a, nullptr) << "part " << part + 1;
                if (a) {
                    EXPECT_EQ(a->name(), ComicLayer::kParts[part].armature);
                    EXPECT_EQ(a->animation().movementName(), ComicLayer::kParts[part].movement);
                    EXPECT_EQ(a->position().x, ComicLayer::kParts[part].x);
                    EXPECT_EQ(a->position().y, ComicLayer::kParts[part].y);
                    EXPECT_EQ(a->parent(), part == 0 ? static_cast<engine::Node*>(c) : h.scene());
                    for (int other = 0; other < part; ++other)
                        EXPECT_EQ(c->m_pArmature[other], nullptr) << "part " << other + 1 << " was removed";
                }
                h.tap({400, 240});
                h.backKey();
            }
            EXPECT_FLOAT_EQ(engine::director().timeScale(), 0.9f);
            EXPECT_FALSE(engine::director().inTransition()) << "part " << part + 1;
            return false;
        },
        3000);
    ASSERT_GT(endFrame, 0);
    EXPECT_EQ(parts, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_LE(maxHeld, 2);
    // Each part lasts its 180 authored frames less the 6 after its event, at 90 % speed.
    EXPECT_NEAR(endFrame, 5 * 174 / 0.9, 6);

    // The end: normal speed again, no comic data left, the profile written, a one-second fade.
    EXPECT_FLOAT_EQ(engine::director().timeScale(), 1.0f);
    EXPECT_EQ(ComicFilesHeld(), 0);
    EXPECT_TRUE(h.store().has("a")) << "DataInit wrote the initial profile";
    EXPECT_TRUE(engine::director().inTransition());
    EXPECT_TRUE(SceneHas("CFirstLogin"));
    // The tutorial battle comes from its first step once the fade is over.
    const int toBattle = StepUntil([&] { return InTutorialBattle(); });
    ASSERT_GT(toBattle, 0);
    EXPECT_GE(toBattle, 60) << "the fade plays out before the first-login scene moves on";
    EXPECT_EQ(GameApp::s_FirstLogin, 1) << "the tutorial battle shows (and saves) its first step";
    EXPECT_EQ(ComicLayer::Current(), nullptr);
}

TEST_F(ComicTest, AReturningPlayerMaySkipAnyPartAndTheTimeScaleComesBack) {
    struct Case {
        const char* step;  // stored tutorial step
        int part;          // the part playing when the tap comes (0-based)
        bool toMenu;       // past the tutorial's first part: the main menu, else the tutorial
    };
    for (const Case c :
         {Case{"20", 0, true}, Case{"7", 2, false}, Case{"15", 4, false}, Case{"16", 3, true}}) {
        SCOPED_TRACE(std::string("step ") + c.step + ", part " + std::to_string(c.part + 1));
        engine::Harness session;  // a fresh run each time
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
        GameApp::ResetProfile();
        NewPlayer::ResetStatics();
        session.store().set("f", c.step);
        session.store().set("a", "1234");
        GameApp again;
        again.applicationDidFinishLaunching();
        EXPECT_TRUE(ComicLayer::m_bCanPress);
        engine::Node* hint = session.scene()->getChildByTag(ComicLayer::kTapHintTag);
        ASSERT_NE(hint, nullptr) << "the tap hint";
        EXPECT_EQ(hint->zOrder(), 100);
        EXPECT_EQ(hint->position().x, 700);
        EXPECT_EQ(hint->position().y, 420);

        int frames = 0;
        while (ComicLayer::Current() && ComicLayer::Current()->CurrentPart() < c.part && frames++ < 2000)
            session.step();
        session.step(10);
        ASSERT_EQ(ComicLayer::Current()->CurrentPart(), c.part);
        EXPECT_FLOAT_EQ(engine::director().timeScale(), 0.9f);
        session.tap({400, 240});
        session.step();
        EXPECT_FLOAT_EQ(engine::director().timeScale(), 1.0f) << "restored at the tap";
        EXPECT_FALSE(ComicLayer::m_bCanPress);
        EXPECT_TRUE(engine::director().inTransition()) << "the fade began";
        // The part on screen stays through the fade but hands over to nothing more.
        session.step(40);
        EXPECT_EQ(ComicLayer::Current() ? ComicLayer::Current()->CurrentPart() : -2, c.part);
        EXPECT_FLOAT_EQ(engine::director().timeScale(), 1.0f);

        bool arrived = false;
        for (int n = 0; n < 600 && !arrived; ++n) {
            session.step();
            arrived =
                c.toMenu ? ccbLoginMenu::s_pLogin != nullptr : CGameControler::GetGameControler() != nullptr;
        }
        ASSERT_TRUE(arrived);
        if (c.toMenu) {
            EXPECT_EQ(GameApp::s_Money, 1234) << "the profile was read";
            EXPECT_EQ(CGameControler::GetGameControler(), nullptr);
        } else {
            EXPECT_EQ(GameApp::s_FirstLogin, 1) << "the tutorial starts again from its first step";
            EXPECT_EQ(CGameControler::GetGameControler()->m_iLevel, -2);
        }
        EXPECT_EQ(ComicFilesHeld(), 0);
    }
}

TEST_F(ComicTest, AComicTornDownBeforeItsEndLeavesNormalSpeedAndNoData) {
    h.store().set("f", "20");
    h.run(ComicLayer::CreateScene(true));
    h.step(250);  // into part 2
    ASSERT_EQ(ComicLayer::Current()->CurrentPart(), 1);
    h.run(engine::Scene::create());
    h.step();
    EXPECT_EQ(ComicLayer::Current(), nullptr);
    EXPECT_FLOAT_EQ(engine::director().timeScale(), 1.0f);
    EXPECT_EQ(ComicFilesHeld(), 0);
}

TEST_F(ComicTest, MissingComicFilesDoNotHoldTheGameUp) {
    // Only the generated art: no armature data, no layouts.
    engine::files().setSearchPaths({OUTBREAK_GENERATED_ASSETS});
    Launch();
    ASSERT_GT(StepUntil([&] { return InTutorialBattle(); }, 600), 0);
    EXPECT_FLOAT_EQ(engine::director().timeScale(), 1.0f);
    EXPECT_TRUE(h.logContains("comic: part 5 (NewAnimation5) does not play"));
}

TEST_F(ComicTest, TheComicIsInTheDump) {
    Launch();
    h.step(250);
    const nlohmann::json state = ComicLayer::Current()->StateToJson();
    EXPECT_EQ(state["part"], 2);
    EXPECT_EQ(state["armature"], "NewAnimation3");
    EXPECT_EQ(state["movement"], "startplay2");
    EXPECT_EQ(state["canPress"], false);
    EXPECT_NEAR(state["timeScale"].get<double>(), 0.9, 1e-6);
}

// --- the first-login scene --------------------------------------------------------------------------

TEST_F(ComicTest, TheFirstLoginSceneShowsItsLayoutAndLoadsTheTables) {
    GameApp::s_FirstLogin = 30;
    h.run(CFirstLogin::CreateScene(true, false));
    auto* layout = dynamic_cast<ccbFirstLogin*>(h.scene()->getChildByTag(CFirstLogin::kLayoutTag));
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->animationManager(), nullptr);
    EXPECT_EQ(layout->animationManager()->runningName(), "Default Timeline");
    EXPECT_NE(layout->getChildByTag(2), nullptr) << "the title";
    EXPECT_GT(ItemsConfigs::GetInstance()->PlotTable().size(), 0u);
    EXPECT_GT(ItemsConfigs::GetInstance()->Count(ConfigTable::Guide), 0);
}

TEST_F(ComicTest, TheFirstLoadStepWaitsForTheFadeThatBringsTheSceneIn) {
    GameApp::s_FirstLogin = 20;  // on to the main menu (a saved 22..36 would give the shop's medals back)
    h.store().set("b", "55");
    h.run(engine::Scene::create());
    h.step();
    GameApp::ChangeScene(CFirstLogin::CreateScene(true, false).get(), kTransitionFade, 1);
    h.step(55);
    EXPECT_TRUE(engine::director().inTransition());
    EXPECT_EQ(GameApp::s_Medal, 20) << "not read during the fade";
    ASSERT_GT(StepUntil([] { return GameApp::s_Medal == 55; }, 30), 0);
    EXPECT_FALSE(engine::director().inTransition());
}

TEST_F(ComicTest, TheFirstLoginSceneWithTheMenuBuildsItInPlaceWithoutReadingTheProfile) {
    GameApp::s_FirstLogin = 30;
    h.store().set("b", "55");
    engine::RefPtr<engine::Scene> scene = CFirstLogin::CreateScene(true, true);
    h.run(scene);
    h.step(20);
    ASSERT_NE(ccbLoginMenu::s_pLogin, nullptr);
    EXPECT_EQ(ccbLoginMenu::s_pLogin->parent(), scene.get());
    EXPECT_EQ(GameApp::s_Medal, 20) << "no first-load step";
    EXPECT_EQ(CGameControler::GetGameControler(), nullptr);
}

}  // namespace
