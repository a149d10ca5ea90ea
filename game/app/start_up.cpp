#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/app/loading_screens.h"
#include "game/app/pay_service.h"
#include "game/story/comic.h"
#include "game/ui/profile_notice.h"

GameApp* GameApp::s_sharedApp = nullptr;

GameApp::GameApp() {
    if (s_sharedApp) engine::log("GameApp: a second application object was created; the first stays in use");
    if (!s_sharedApp) s_sharedApp = this;
}

GameApp::~GameApp() {
    if (s_sharedApp == this) s_sharedApp = nullptr;
}

GameApp* GameApp::sharedApp() {
    return s_sharedApp;
}

bool GameApp::applicationDidFinishLaunching() {
    // 1, 2: the fixed 60 frames per second of the director; an 800 × 480 design, stretched.
    engine::director().setDesignResolution(800, 480);
    // 3: every random draw of the game comes from this seed.
    engine::seedRandom(static_cast<unsigned>(engine::clock().nowMs()));
    // 4: only the tutorial step; the rest of the profile is read by the first-login scene.
    LoadFirstLogin();
    RegisterLayoutLoaders();
    InstallHostMessagePump();
    // 5, 6: the host hears of the start before the first scene runs.
    PayService::getInstance()->Faspay(PayService::StartUpCommand(), true);
    engine::director().runWithScene(ComicLayer::CreateScene(true));
    // A damaged or unsavable profile is told on the first screen, over the comic.
    ShowPendingProfileNotice(engine::director().runningScene());
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::director().stopAnimation();
    AudioPause();
}

void GameApp::applicationWillEnterForeground() {
    engine::director().startAnimation();
    // Whatever the switches: what was paused comes back.
    engine::audio().resumeAllEffects();
    engine::audio().resumeMusic();
}
