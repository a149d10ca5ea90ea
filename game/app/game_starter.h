#pragma once
// How a host starts the game: the normal start-up (comic, first login, then the tutorial battle or
// the main menu), or straight into one battle for the headless runner and the desktop's --level.

#include "engine/app/game_entry.h"

/// Starts the game on the director for a host (called once, before the first frame). The host has
/// already installed the store, the audio engine, the host bridge, the clock and the search paths.
/// Creates the one GameApp (kept to the end of the process) and installs the life-cycle hooks.
void StartOutbreak(const engine::GameOptions& options);

/// Loads the configuration and the whole profile (writing the initial one on a fresh install) and
/// runs the battle loading scene of `level` at `difficulty` (1 and up: hell mode) as the first scene.
void StartOutbreakInLevel(int level, int difficulty);
