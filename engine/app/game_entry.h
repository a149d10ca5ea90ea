#pragma once
// The seam through which a host (the desktop window, the headless runner) starts "the game".
// The application shell registers one starter; until it does (or when the host is asked for the
// demo) the host's default starter runs the engine demo scene.
//
// The shell registers from a static initializer in its library:
//     static const engine::GameStarterRegistration registration{StartOutbreak};
// and `outbreak` (hosts/app), when the library target `game_app` exists, links it and also calls
// setGameStarter(StartOutbreak) itself, which keeps the linker from dropping that object.
//
// The life-cycle hooks follow the same pattern: the shell installs what going to the background
// and coming back mean; the default stops the director's frame loop and pauses the audio.

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

/// What the host was asked for on its command line, as far as the game cares.
struct GameOptions {
    /// The level to start straight in (a battle); -1000 means "none: run the normal start-up".
    int level = -1000;
    /// The difficulty of that level (0 normal, 1 hell).
    int difficulty = 0;
    /// True when no window exists (headless runner).
    bool headless = false;
    /// The profile (key/value store) folder in use.
    std::string profileDir;
    /// The run's seed (--seed), mixed into every reseed of the generator from the clock
    /// (engine::setRunSeed); 0: the clock alone.
    unsigned seed = 0;
    /// The virtual clock's start (epoch ms) in headless runs; 0 on the desktop (real time).
    int64_t startTimeMs = 0;

    /// True when a level was asked for.
    bool hasLevel() const { return level != -1000; }
};

/// Starts the game: runs its first scene on the director (called once, before the first frame).
using GameStarter = std::function<void(const GameOptions&)>;

/// Registers the game's starter (the application shell calls it once); replaces an earlier one.
void setGameStarter(GameStarter starter);
/// True when a game starter is registered.
bool hasGameStarter();
/// Sets the host's fallback starter, used while no game starter is registered (the demo).
void setDefaultGameStarter(GameStarter starter);
/// Runs the registered starter, else the default one; false when neither exists.
bool startGame(const GameOptions& options);
/// Runs the default starter even when a game is registered (the host's --demo); false when none.
bool startDefault(const GameOptions& options);

/// Registers a game starter when constructed (for a static initializer in the shell's library).
struct GameStarterRegistration {
    /// Registers `starter` as the game starter.
    explicit GameStarterRegistration(GameStarter starter) { setGameStarter(std::move(starter)); }
};

/// Installs what going to the background means (null restores the default: stop the frame loop,
/// pause the music and every effect).
void setBackgroundHook(std::function<void()> hook);
/// Installs what coming back means (null restores the default: start the frame loop, resume the
/// music and every effect).
void setForegroundHook(std::function<void()> hook);
/// The host lost focus or was minimised: runs the background hook.
void enterBackground();
/// The host is back in front: runs the foreground hook.
void enterForeground();

/// Forgets every registration (tests): no starters, default life-cycle hooks.
void resetGameEntry();

}  // namespace engine
