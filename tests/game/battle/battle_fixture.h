#pragma once
// A headless battle: a Harness, the battle fixtures then the shipped content on the search paths,
// a fresh profile, and helpers that build a battle the way the loading screen does.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/app/pay_service.h"
#include "game/battle/game_controler.h"

/// Fixture: one headless session with a battle scene running.
class BattleTest : public ::testing::Test {
  protected:
    BattleTest() {
        engine::files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/fixtures",
                                        std::string(OUTBREAK_SOURCE_DIR) + "/assets",
                                        OUTBREAK_GENERATED_ASSETS});
        GameApp::ResetProfile();
        GameApp::levels_state = 0;
    }
    ~BattleTest() override { GameApp::levels_state = 0; }

    /// A running scene with a controller created in it (creation only, as after the loading
    /// screen's first step).
    CGameControler* Create(int level, int difficulty = 0) {
        engine::RefPtr<engine::Scene> scene = engine::Scene::create();
        h.run(scene);
        return CGameControler::NewGameControler(scene.get(), level, difficulty);
    }
    /// A battle created, loaded and started in a row (the tutorial's way), then one frame run.
    CGameControler* Start(int level, int difficulty = 0) {
        CGameControler* c = Create(level, difficulty);
        c->GameLoadingSecond();
        c->GameStart();
        h.step();
        return c;
    }
    /// The texts that reached the host's command method, oldest first.
    std::vector<std::string> Commands() {
        return h.host().argsOf(PayService::kCommandClass, PayService::kCommandMethod);
    }
    /// Direct children of a node with a tag.
    static int CountTag(const engine::Node& node, int tag) {
        int n = 0;
        for (const auto& child : node.children())
            if (child->tag() == tag) ++n;
        return n;
    }

    engine::Harness h;
};
