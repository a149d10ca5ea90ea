/*
 * Holds the game's starter, a fallback starter and two life-cycle hooks in one process-wide
 * record, and routes the host's calls to them. Starting tries the game first and then the
 * fallback; entering the background or foreground runs the hook if one is set and the built-in
 * action otherwise.
 */
#include "engine/app/game_entry.h"

#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"

namespace engine {
namespace {

// Function-local statics: the shell registers from a static initializer, which may run before
// this file's own globals would be constructed.
struct Entry {
    GameStarter game;
    GameStarter fallback;
    std::function<void()> background;
    std::function<void()> foreground;
};

Entry& entry() {
    static Entry e;
    return e;
}

}  // namespace

void setGameStarter(GameStarter starter) {
    entry().game = std::move(starter);
}

bool hasGameStarter() {
    return static_cast<bool>(entry().game);
}

void setDefaultGameStarter(GameStarter starter) {
    entry().fallback = std::move(starter);
}

bool startGame(const GameOptions& options) {
    if (entry().game) {
        entry().game(options);
        return true;
    }
    return startDefault(options);
}

bool startDefault(const GameOptions& options) {
    if (!entry().fallback) return false;
    entry().fallback(options);
    return true;
}

void setBackgroundHook(std::function<void()> hook) {
    entry().background = std::move(hook);
}

void setForegroundHook(std::function<void()> hook) {
    entry().foreground = std::move(hook);
}

void enterBackground() {
    // A hook replaces the default entirely: the director and the audio are then left to it.
    if (entry().background) {
        entry().background();
        return;
    }
    engine::director().stopAnimation();
    engine::audio().pauseMusic();
    engine::audio().pauseAllEffects();
}

void enterForeground() {
    if (entry().foreground) {
        entry().foreground();
        return;
    }
    engine::director().startAnimation();
    engine::audio().resumeMusic();
    engine::audio().resumeAllEffects();
}

void resetGameEntry() {
    // Assigning an empty record drops the starters and hooks together, along with whatever their
    // functions captured.
    entry() = Entry{};
}

}  // namespace engine
