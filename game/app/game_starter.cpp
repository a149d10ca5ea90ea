/*
 * Plugs the game into a host: a static registration hands StartOutbreak to the engine, and
 * StartOutbreak sets up the hooks and picks one of two routes. Without a level the application
 * object runs its normal launch; with one, StartOutbreakInLevel does the set-up itself, in order,
 * and goes straight to a battle loading scene.
 */
#include "game/app/game_starter.h"

#include <nlohmann/json.hpp>

#include "engine/app/dump_sections.h"
#include "engine/core/director.h"
#include "engine/platform/clock.h"
#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/app/menu_scene.h"
#include "game/app/pay_service.h"
#include "game/data/items_configs.h"
#include "game/ui/profile_notice.h"

namespace {
GameApp* TheApp() {
    // One application object for the whole process, like the host entry's.
    static GameApp* app = GameApp::sharedApp() ? GameApp::sharedApp() : new GameApp();
    return app;
}

const engine::GameStarterRegistration registration{StartOutbreak};
}  // namespace

void StartOutbreak(const engine::GameOptions& options) {
    GameApp* app = TheApp();
    // The "profile" section of the headless dump: every stored field under its own name.
    engine::registerDumpSection("profile", [] { return GameApp::ProfileToJson(); });
    engine::setBackgroundHook([app] { app->applicationDidEnterBackground(); });
    engine::setForegroundHook([app] { app->applicationWillEnterForeground(); });
    if (options.hasLevel()) {
        StartOutbreakInLevel(options.level, options.difficulty);
        return;
    }
    app->applicationDidFinishLaunching();
}

void StartOutbreakInLevel(int level, int difficulty) {
    engine::director().setDesignResolution(800, 480);
    engine::seedRandom(static_cast<unsigned>(engine::clock().nowMs()));
    GameApp::RegisterLayoutLoaders();
    GameApp::InstallHostMessagePump();
    ItemsConfigs::GetInstance()->initAll();
    PayService::getInstance();
    GameApp::LoadFirstLogin();
    GameApp::DataInit2();
    GameApp::AudioInit1();
    if (GameApp::s_VoiceOpen == 0) GameApp::AudioSetVoice();
    // Difficulty 1 and up gives 1, while 0 and negative values give 0; StartGame below still
    // receives the unreduced number.
    GameApp::levels_state = difficulty >= 1 ? 1 : 0;
    engine::director().runWithScene(CMainMenu::StartGame(level, difficulty));
    // Comes after runWithScene because the notice needs a running scene to attach to.
    ShowPendingProfileNotice(engine::director().runningScene());
}
