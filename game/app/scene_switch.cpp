#include "engine/core/director.h"
#include "game/app/game_app.h"

namespace {
// The running scene stops moving before it is replaced: its actions end and its timers pause.
void FreezeRunningScene() {
    if (engine::Scene* running = engine::director().runningScene()) {
        running->stopAllActions();
        running->pauseSchedulerAndActions();
    }
}

bool IsTransition(int kind) {
    return kind == kTransitionProgressHorizontal || kind == kTransitionProgressVertical ||
           kind == kTransitionProgressInOut || kind == kTransitionFade;
}
}  // namespace

void GameApp::ChangeScene(engine::Scene* scene) {
    if (!scene) return;
    engine::director().purgeUnusedTextures();
    FreezeRunningScene();
    engine::director().replaceScene(engine::RefPtr<engine::Scene>(scene));
}

void GameApp::ChangeScene(engine::Scene* scene, int kind, float seconds) {
    // Kind 2 and unknown kinds change nothing, so the running scene must not be frozen either.
    if (!scene || !IsTransition(kind)) return;
    FreezeRunningScene();
    engine::director().purgeUnusedTextures();
    engine::director().replaceScene(engine::RefPtr<engine::Scene>(scene), kind, seconds);
}
