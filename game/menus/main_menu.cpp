#include "game/menus/main_menu.h"

#include "engine/core/director.h"
#include "game/app/game_app.h"
#include "game/app/loading_screens.h"
#include "game/app/menu_scene.h"
#include "game/app/pay_service.h"

ccbLoginMenu* ccbLoginMenu::s_pLogin = nullptr;

ccbLoginMenu::ccbLoginMenu() {
    setBackKeyEnabled(true);
    s_pLogin = this;
    AddSelector("OnMainMenu", [this](engine::Ref* sender) { OnMainMenu(sender); });
    AddSelector("OnDxMore", [this](engine::Ref* sender) { OnDxMore(sender); });
    AddSelector("OnTs", [this](engine::Ref* sender) { OnTs(sender); });
}

ccbLoginMenu::~ccbLoginMenu() {
    if (s_pLogin == this) s_pLogin = nullptr;
}

engine::RefPtr<engine::Scene> ccbLoginMenu::CreateScene() {
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::director().replaceScene(scene);
    LoginScene(scene.get(), 0);
    return scene;
}

void ccbLoginMenu::LoginScene(engine::Scene* scene, int) {
    GameApp::AudioPlayBgm("MS/Music/mainmenu/kaichang.mp3", true);
    engine::RefPtr<ccbLoginMenu> menu = Load<ccbLoginMenu>("main.ccbi", "ccbLoginMenu");
    menu->setPosition(0, 0);
    scene->addChild(menu);
    menu->RunTimeline("Default Timeline");
}

void ccbLoginMenu::OnMainMenu(engine::Ref*) {
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    GameApp::s_HeroType = 0;
    GameApp::ChangeScene(CMainMenu::StartMenu(-1, -1, false).get());
    GameApp::AudioInit2();
}

void ccbLoginMenu::OnDxMore(engine::Ref*) {
    PayService::getInstance()->Faspay(PayService::MoreGamesCommand(), true);
}

void ccbLoginMenu::OnTs(engine::Ref*) {
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    PayService::getInstance()->CallCustomerService();
}

void ccbLoginMenu::BuildWithoutLayout() {
    AddButton(kStartButtonTag, "main/button_ksyx1_down.png", {400, 200}, "OnMainMenu");
}
