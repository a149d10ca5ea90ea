#pragma once
// A headless session with the shipped content on the search paths and the application's
// process-wide state put back to a fresh start.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/app/menu_scene.h"
#include "game/app/pay_service.h"
#include "game/story/function_guide.h"
#include "game/story/new_player.h"

/// Fixture: a Harness, assets/ then the generated art on the search paths, a fresh profile.
class AppTest : public ::testing::Test {
  protected:
    AppTest() {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
        GameApp::ResetProfile();
        NewPlayer::ResetStatics();
        FunctionGuide::ResetStatics();
        GameApp::m_voice = 0.5f;
        PayService::SetServicePhone(std::nullopt);
        CMainMenu::SetStatus(0);
        CMainMenu::SetDifficult(0);
    }
    ~AppTest() override { PayService::SetServicePhone(std::nullopt); }

    /// The texts that reached the host's command method, oldest first.
    std::vector<std::string> Commands() {
        return h.host().argsOf(PayService::kCommandClass, PayService::kCommandMethod);
    }
    /// Steps frames until `done` holds (checked after each frame); the frames it took, or -1 after
    /// `limit` frames.
    int StepUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int n = 1; n <= limit; ++n) {
            h.step();
            if (done()) return n;
        }
        return -1;
    }
    /// True when the running scene has a direct child of that kind name.
    bool SceneHas(const char* kind) const {
        if (!h.scene()) return false;
        for (const auto& child : h.scene()->children())
            if (std::string(child->kind()) == kind) return true;
        return false;
    }

    engine::Harness h;
};
