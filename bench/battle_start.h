// A battle started for a benchmark as the loading screen starts it, on a fresh profile.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/file_system.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"

namespace bench {

/// Runs a new scene in `h` and starts level `level` (normal mode) on it, its maps read first from
/// `fixtures` (a folder under the source tree, e.g. "tests/game/battle/monsters/fixtures"; empty:
/// the shipped maps only). The caller then steps it and stages what it measures.
inline CGameControler* StartBattle(engine::Harness& h, int level, const std::string& fixtures = "") {
    std::vector<std::string> paths;
    if (!fixtures.empty()) paths.push_back(std::string(OUTBREAK_SOURCE_DIR) + "/" + fixtures);
    paths.push_back(std::string(OUTBREAK_SOURCE_DIR) + "/assets");
    paths.push_back(OUTBREAK_GENERATED_ASSETS);
    engine::files().setSearchPaths(paths);
    GameApp::ResetProfile();
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    CGameControler* c = CGameControler::NewGameControler(scene.get(), level, 0);
    c->GameLoadingSecond();
    c->GameStart();
    return c;
}

}  // namespace bench
