#include "game/menus/level_select.h"

#include "game/app/game_app.h"
#include "game/app/menu_scene.h"

LevelsLayer::LevelsLayer() {
    setVisible(false);
    AddSelector("OnStart", [this](engine::Ref* sender) { OnStart(sender); });
}

void LevelsLayer::Appear() {
    setVisible(true);
    RunTimeline("Default Timeline");
}

void LevelsLayer::OnStart(engine::Ref*) {
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    GameApp::ChangeScene(CMainMenu::StartGame(0, 0).get());
}

void LevelsLayer::BuildWithoutLayout() {
    AddButton(kStartButtonTag, "main/button_ksyx1_down.png", {400, 240}, "OnStart");
}
