#include "game/story/first_login.h"

#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/app/loading_screens.h"
#include "game/app/pay_service.h"
#include "game/battle/game_controler.h"
#include "game/data/items_configs.h"
#include "game/menus/main_menu.h"

ccbFirstLogin::ccbFirstLogin() {
    ItemsConfigs::GetInstance()->initAll();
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
        self->scheduleOnce(
            "firstLoad", [self](float) { self->FirstLoad(); }, 0.1f);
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
