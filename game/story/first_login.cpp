#include "game/story/first_login.h"

#include "engine/core/director.h"
#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/app/loading_screens.h"
#include "game/app/pay_service.h"
#include "game/battle/game_controler.h"
#include "game/data/items_configs.h"
#include "game/menus/main_menu.h"

ccbFirstLogin::ccbFirstLogin() {
    // The texts first (a fresh profile takes its default name from them), then the tables in the
    // order the game has always read them; one statement each, so the order is the written one.
    ItemsConfigs* configs = ItemsConfigs::GetInstance();
    configs->initLanguage();
    configs->initItems();
    configs->initPlot();
    configs->initLevels();
    configs->initHellLevels();
    configs->initFlip();
    configs->initDayFlip();
    configs->initRanking();
    configs->initAchieve();
    configs->initStore();
    configs->initLoading();
    configs->initGuide();
}

CFirstLogin::CFirstLogin() {
    setBackKeyEnabled(true);
}

engine::RefPtr<engine::Scene> CFirstLogin::CreateScene(bool loadData, bool withMenu) {
    engine::RefPtr<CFirstLogin> layer = engine::makeRef<CFirstLogin>();
    FitToWindow(layer.get());
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer, -1);
    layer->m_pScene = scene.get();

    engine::LayoutReader::registerLoader("ccbFirstLogin", [] { return engine::makeRef<ccbFirstLogin>(); });
    engine::LayoutResult result = engine::LayoutReader::read("firstloading.ccbi");
    engine::RefPtr<ccbFirstLogin> backdrop(dynamic_cast<ccbFirstLogin*>(result.root.get()));
    if (!backdrop) {
        engine::logWarning("firstloading.ccbi: no usable layout, the first-login backdrop is left empty");
        backdrop = engine::makeRef<ccbFirstLogin>();
    }
    backdrop->setAnchorPoint({0, 0});
    backdrop->setPosition(0, 0);
    scene->addChild(backdrop, 0, kLayoutTag);
    layer->m_pLayout = backdrop.get();
    if (auto* player = backdrop->animationManager(); player && player->hasTimeline("Default Timeline"))
        player->run("Default Timeline");

    CFirstLogin* self = layer.get();
    if (withMenu) {
        ccbLoginMenu::LoginScene(scene.get(), 1);
    } else if (loadData) {
        // The step runs 0.1 s after the scene starts, or, when it arrives through a fade, once
        // the fade is over: the scene that follows replaces it without a transition, and would
        // otherwise cut the fade short before the title was ever seen.
        self->schedule(
            "firstLoad",
            [self](float) {
                if (engine::director().inTransition()) return;
                self->unschedule("firstLoad");
                self->FirstLoad();
            },
            0.1f);
    } else {
        self->Over();
    }
    return scene;
}

void CFirstLogin::FirstLoad() {
    GameApp::AudioInit1();
    PayService::getInstance();
    GameApp::DataInit2();
    if (GameApp::s_VoiceOpen == 0) {
        GameApp::AudioSetVoice();
        // The comic started its music before the switch was known; a switch saved as off stops it.
        GameApp::AudioStopB();
    }
    GameApp::SaveVoice();
    Over();
}

void CFirstLogin::Over() {
    if (GameApp::s_FirstLogin > 15) {
        ccbLoginMenu::CreateScene();
        return;
    }
    // A player who left the tutorial early starts it again from its first step.
    GameApp::s_FirstLogin = 0;
    scheduleOnce(
        "tutorial", [this](float) { StartTutorialBattle(); }, 0.1f);
}

void CFirstLogin::StartTutorialBattle() {
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    CGameControler* controler = CGameControler::NewGameControler(scene.get(), -2, -1);
    if (controler) {
        controler->GameLoadingSecond();
        controler->GameStart();
    }
    GameApp::ChangeScene(scene.get());
}
