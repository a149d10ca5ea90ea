#pragma once
// The engine demo: a small scene that exercises the engine's drawing and input with no content
// files at all (its images are made in memory). The hosts run it while no game is linked in, and
// with --demo; the golden determinism test replays it.
//
// What it shows: a colour backdrop; a turning box, a ball bouncing left and right with a motion
// streak, a mirrored arrow flipping by negative scale; a title label; a frame counter in an
// atlas digit label; a bar and a radial progress bar filling; a spark emitter; an inverted
// clipping node (a dark panel with a moving hole); and a "TAP" button whose taps are counted in a
// label and play a sound. Host messages and the back key are written to the log.

#include "engine/app/game_entry.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace hosts {

/// Tags of the demo's nodes (children of the scene), for tests and input scripts.
enum DemoTag : int {
    kDemoBackdrop = 1,
    kDemoTitle = 2,
    kDemoBox = 3,
    kDemoBall = 4,
    kDemoArrow = 5,
    kDemoCounter = 6,
    kDemoBar = 7,
    kDemoDial = 8,
    kDemoMenu = 9,  ///< holds the button, tag 1
    kDemoTapLabel = 10,
    kDemoSparks = 11,
    kDemoStreak = 12,
    kDemoClip = 13,
    kDemoMessages = 14,  ///< the last host message or back key
};

/// Where the demo's button is (design points): tap here to count.
inline constexpr float kDemoButtonX = 400, kDemoButtonY = 150;

/// Makes the demo scene (registers its in-memory images in the texture cache on first use).
engine::RefPtr<engine::Scene> createDemoScene();
/// The demo as a game starter: runs the demo scene on the director.
void runDemo(const engine::GameOptions& options);

}  // namespace hosts
