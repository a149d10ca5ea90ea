#pragma once
// Small armature files for the runtime tests, and a scene holder that runs them.

#include <string>

#include "engine/armature/armature.h"
#include "engine/armature/armature_data_manager.h"
#include "engine/armature/sheet_loader.h"
#include "engine/assets/file_system.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

namespace engine::testing {

// One armature "tester": bones root > arm (two displays) and "sdhuo 1"; movements:
//   0 "once30"  30 frames, not looping, events "a" at 10 and "end" at 30 (on bone arm)
//   1 "loop10"  10 frames, looping, events "start" at 0 and "mid" at 5
//   2 "swing"   20 frames, looping, default blend 4; arm rotation 0 up to frame 10, then to 40 at
//               frame 20; arm display 1 from frame 10
inline const char* kTesterFile = R"({
  "format": "outbreak-armature", "version": 1,
  "armatures": [{
    "name": "tester", "size": [40, 80], "anchor": [0.5, 0],
    "bones": [
      {"name": "root", "x": 0, "y": 40},
      {"name": "arm", "parent": "root", "x": 10, "y": 0,
       "displays": [{"frame": "arm_a.png"}, {"frame": "arm_b.png", "anchor": [0.2, 0.8]}]},
      {"name": "sdhuo 1", "parent": "root", "displays": [{"image": "fire.png"}], "display": -1}
    ],
    "movements": [
      {"name": "once30", "frames": 30, "loop": false,
       "events": [{"frame": 30, "name": "end", "bone": "arm"}, {"frame": 10, "name": "a"}]},
      {"name": "loop10", "frames": 10, "loop": true,
       "events": [{"frame": 0, "name": "start"}, {"frame": 5, "name": "mid"}]},
      {"name": "swing", "frames": 20, "loop": true, "transition": 4,
       "tracks": [{"bone": "arm", "keys": [{"frame": 0, "rotation": 0},
                                          {"frame": 10, "display": 1},
                                          {"frame": 20, "rotation": 40}]}]}
    ]
  }]
})";

/// A harness with the tester file registered and a running scene to put armatures in.
struct ArmatureStage {
    Harness harness;
    RefPtr<Scene> scene = Scene::create();

    ArmatureStage() {
        armatureData().clear();
        armatureData().addText("test/tester.json", kTesterFile);
        harness.run(scene);
    }
    ~ArmatureStage() { armatureData().clear(); }

    /// A new "tester" armature in the running scene.
    RefPtr<Armature> add(const std::string& name = "tester") {
        auto a = Armature::create(name);
        if (a) scene->addChild(a);
        return a;
    }
    void step(int frames = 1) { harness.step(frames); }
};

}  // namespace engine::testing
