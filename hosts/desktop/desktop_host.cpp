/*
 * Runs a game in an SDL window: events become touches, control presses and text for the engine,
 * and the software renderer's framebuffer is copied to the screen. open() puts the services in
 * place and starts the game. run() then alternates handleEvents() and tick(); tick() turns elapsed
 * time into runFrame() calls, the last of them through stepOnce(), which draws and presents. Input
 * passed to the engine or the key controls also goes to the recorder, so the two must stay in
 * step. close() finishes the recording and the dump while the services still stand; the destructor
 * then takes them down.
 */
#include "hosts/desktop/desktop_host.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include "engine/app/dump_sections.h"
#include "engine/app/game_entry.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/host/host_bridge.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/store/sqlite_key_value_store.h"
#include "game/data/profile_recovery.h"
#include "hosts/demo/demo_scene.h"
#include "hosts/headless/asset_paths.h"
#include "hosts/headless/headless_runner.h"

namespace hosts {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kMaxCatchUpFrames = 4;  // after a stall, skip ahead rather than run a burst

// Gives nullopt for a key that works no control. The host's own keys (F9, F10, F12, P and N) are
// dealt with in handleEvent() before this table is asked.
std::optional<ControlKey> controlFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
        case SDLK_a:
            return ControlKey::Left;
        case SDLK_RIGHT:
        case SDLK_d:
            return ControlKey::Right;
        case SDLK_j:
            return ControlKey::Fire;
        case SDLK_k:
            return ControlKey::Jump;
        case SDLK_l:
            return ControlKey::Grenade;
        case SDLK_h:
            return ControlKey::Heal;
        case SDLK_u:
            return ControlKey::Special;
        case SDLK_i:
            return ControlKey::Skill;
        case SDLK_o:
            return ControlKey::Invincible;
        case SDLK_ESCAPE:
            return ControlKey::Back;
        default:
            return std::nullopt;
    }
}

}  // namespace

DesktopHost::DesktopHost() = default;

// Also runs after an open() that failed halfway, hence the null checks. The order matters: close()
// still needs the director and the store, the director goes while the services are installed, and
// the engine's global pointers are cleared before the members they point to are destroyed. SDL
// objects go in reverse order of creation: texture, renderer, window.
DesktopHost::~DesktopHost() {
    close();
    engine::Director::reset();
    if (frameClock_) engine::setClock(nullptr);
    engine::setHostBridge(nullptr);
    engine::setAudio(nullptr);
    engine::setStore(nullptr);
    if (textInput_) SDL_StopTextInput();
    if (texture_) SDL_DestroyTexture(texture_);
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    audio_.close();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Works from the store's path, so both cases end up beside the profile: "p" gives p/profile.db and
// then p/screenshots, while an empty folder name uses the directory of the default store.
std::string screenshotFolder(const std::string& profileDir) {
    const std::string store = profileDir.empty()
                                  ? engine::defaultStorePath()
                                  : (std::filesystem::path(profileDir) / "profile.db").string();
    return (std::filesystem::path(store).parent_path() / "screenshots").string();
}

// A false return leaves whatever was already made in place; the destructor releases it. The
// services are installed before the game starts, because the game may use them from its first
// call.
bool DesktopHost::open(const HostOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "outbreak: no display; use --headless (%s)\n", SDL_GetError());
        return false;
    }
    // Without a display SDL falls back on a driver that draws nowhere, and the window would run
    // unseen until killed. Only a driver the user chose on purpose (SDL_VIDEODRIVER) is kept.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A variable that is set but empty counts as not chosen.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(chosen && *chosen)) {
        std::fprintf(stderr, "outbreak: no display; use --headless\n");
        return false;
    }
    // SDL reads this hint when a texture is created, so it has to be set before
    // resizeFramebuffer() makes one. "1" asks for linear filtering when the frame is stretched.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    window_ = SDL_CreateWindow("Outbreak", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "outbreak: cannot open a window (%s); try --headless\n", SDL_GetError());
        return false;
    }
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // The fallback asks for no vsync. The game's speed does not depend on it, since tick() paces
    // frames by the performance counter.
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        std::fprintf(stderr, "outbreak: cannot draw in the window (%s)\n", SDL_GetError());
        return false;
    }
    renderer_ = std::make_unique<SoftwareRenderer>(options.width, options.height);
    renderer_->setDebugOverlay(options.debugOverlay);
    resizeFramebuffer();

    installSearchPaths(options.assetDirs);
    engine::Director::reset();
    const std::string storePath = options.profileDir.empty()
                                      ? engine::defaultStorePath()
                                      : (std::filesystem::path(options.profileDir) / "profile.db").string();
    store_ = profile::OpenStore(storePath);
    if (!store_) {
        std::fprintf(stderr, "outbreak: cannot open the profile store %s\n", storePath.c_str());
        return false;
    }
    engine::setStore(store_.get());
    screenshots_ = screenshotFolder(options.profileDir);
    if (audio_.open()) engine::setAudio(&audio_);  // else the null back end stays
    engine::setHostBridge(&bridge_);
    engine::setRunSeed(options.seed);
    autoplay_ = options.autoplay;
    // -1 switches the limit off; runFrame() compares only when the value is 0 or more.
    closeAfter_ = options.framesGiven ? options.frames : -1;
    dumpFile_ = options.dumpFile;
    // Kept even when nothing is recorded, because the random seed below is taken from it.
    startMs_ = options.startTimeMs ? *options.startTimeMs : engine::SystemClock().nowMs();
    if (!options.recordFile.empty()) {
        std::string error;
        if (!recorder_.start(options.recordFile,
                             {.seed = options.seed,
                              .startTimeMs = startMs_,
                              .level = options.level,
                              .difficulty = options.level == -1000 ? 0 : options.difficulty},
                             error)) {
            std::fprintf(stderr, "outbreak: %s\n", error.c_str());
            return false;
        }
        // Only a recorded session runs on the manual clock, which runFrame() moves. It is
        // installed before the game starts so that the first time the game reads is already the
        // recorded start time.
        frameClock_ = std::make_unique<engine::ManualClock>(startMs_);
        engine::setClock(frameClock_.get());
    }
    // The first draw comes from the start time, as in a headless run.
    engine::seedRandom(static_cast<unsigned>(startMs_));

    engine::GameOptions game;
    game.level = options.level;
    game.difficulty = options.difficulty;
    // Taken from the store's path rather than from the option, so the game gets the real folder
    // even when no --profile was given.
    game.profileDir = std::filesystem::path(storePath).parent_path().string();
    game.seed = options.seed;
    // Registered ahead of the start calls, so that the demo is there for startDefault() to run.
    engine::setDefaultGameStarter(runDemo);
    if (!(options.demo ? engine::startDefault(game) : engine::startGame(game))) {
        std::fprintf(stderr, "outbreak: nothing to run\n");
        return false;
    }
    // Read last, so the time spent loading does not count as frames that are due in the first
    // tick().
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

// Brings the texture, the renderer and the director's window size into line with the window. On a
// high-DPI display the two sizes differ: an 800 × 480 window may have a 1600 × 960 drawable, and
// then the texture is 1600 × 960 while mouse positions still run to 800 × 480.
void DesktopHost::resizeFramebuffer() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    // A window with no drawable area keeps its old texture and sizes, as a texture cannot be 0
    // wide or high.
    if (w <= 0 || h <= 0) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Touches arrive in window coordinates; the framebuffer matches the drawable's pixels.
    engine::director().setWindowPixelSize(static_cast<float>(ww), static_cast<float>(wh));
    // The texture is part of the test so that a failed creation is tried again on the next call,
    // even at the same size.
    if (w == texW_ && h == texH_ && texture_) return;
    if (texture_) SDL_DestroyTexture(texture_);
    // On a little-endian machine ABGR8888 lies in memory as the bytes R, G, B, A, the layout of
    // the framebuffer's rgba data, so present() can upload it without conversion.
    texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    texW_ = w;
    texH_ = h;
    renderer_->resize(w, h);
}

void DesktopHost::setBackground(bool background) {
    // Minimising can send both a focus-lost and a minimised event, and coming back can send two as
    // well. This test lets the hooks run once for each real change.
    if (background == background_) return;
    background_ = background;
    if (background) {
        // Held keys and the touch are let go before the background hook, since their key-up and
        // button-up events may go to another window. The recorder gets the same releases in the
        // same order.
        for (ControlKey key : keys_.releaseAll()) recorder_.key(key, false);
        if (mouseDown_) {
            engine::director().postTouchCancelled(0);
            recorder_.touchCancelled(0);
            mouseDown_ = false;
        }
        recorder_.background();
        engine::enterBackground();
    } else {
        recorder_.foreground();
        engine::enterForeground();
        // Restarts the timing, so the time spent in the background is not made up with catch-up
        // frames.
        lastCounter_ = SDL_GetPerformanceCounter();
        accumulator_ = 0;
    }
}

void DesktopHost::handleEvent(const SDL_Event& e) {
    engine::Director& d = engine::director();
    auto design = [&](int x, int y) {
        return d.windowToDesign({static_cast<float>(x), static_cast<float>(y)});
    };
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    resizeFramebuffer();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    setBackground(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    setBackground(false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                touchBegan(0, design(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // After setBackground() cancels the touch, mouseDown_ is false, so a later motion or
            // button-up is dropped instead of being posted for a touch that has ended.
            if (mouseDown_) {
                const engine::Vec2 at = design(e.motion.x, e.motion.y);
                d.postTouchMoved(0, at);
                recorder_.touchMoved(0, at);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                touchEnded(0, design(e.button.x, e.button.y));
            }
            break;
        case SDL_TEXTINPUT:
            if (d.textReceiver()) {
                d.postText(e.text.text);
                recorder_.text(e.text.text);
            }
            break;
        case SDL_KEYDOWN: {
            // Key repeats are dropped, so a held key presses its control once and does not flip
            // the toggles back and forth. Backspace in a text field is the exception and goes on
            // deleting.
            if (e.key.repeat) {
                if (e.key.keysym.sym == SDLK_BACKSPACE && d.textReceiver()) {
                    d.postDeleteBackward();
                    recorder_.deleteBackward();
                }
                break;
            }
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_F12) {
                const std::string path = saveScreenshot();
                if (path.empty())
                    std::fprintf(stderr, "outbreak: the screenshot could not be saved in %s\n",
                                 screenshots_.c_str());
                else
                    std::printf("screenshot: %s\n", path.c_str());
                std::fflush(stdout);  // at once, also when standard output is a pipe
                break;
            }
            // P and N are ordinary letters while a text field is open, so they work as host keys
            // only without one. The function keys need no such test.
            if (key == SDLK_p && !d.textReceiver()) {
                stepping_ = !stepping_;
                accumulator_ = 0;
                break;
            }
            if (key == SDLK_n && stepping_ && !d.textReceiver()) {
                stepOnce();
                break;
            }
            if (key == SDLK_F9) {
                // The debug overlay: every node's box and name, the map's collision boxes.
                renderer_->setDebugOverlay(!renderer_->debugOverlay());
                break;
            }
            if (key == SDLK_F10) {
                showFrameTime_ = !showFrameTime_;
                if (!showFrameTime_) SDL_SetWindowTitle(window_, "Outbreak");
                break;
            }
            // Without this branch, typing "j" into a field would also press Fire.
            if (d.textReceiver()) {
                // Typing goes to the text field; only Esc and Backspace keep their meaning.
                if (key == SDLK_BACKSPACE) {
                    d.postDeleteBackward();
                    recorder_.deleteBackward();
                } else if (key == SDLK_ESCAPE) {
                    pressKey(ControlKey::Back);
                }
                break;
            }
            if (auto control = controlFor(key)) pressKey(*control);
            break;
        }
        case SDL_KEYUP:
            // There is no text-field test here on purpose: a control held when a field opens must
            // still come up. Letters typed into the field were never pressed as controls, and
            // releaseKey() ignores them.
            if (auto control = controlFor(e.key.keysym.sym)) releaseKey(*control);
            break;
        default:
            break;
    }
}

bool DesktopHost::handleEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    // Done after the whole batch and before the next frame, so a field opened by the last frame
    // starts getting text from the next batch on.
    updateTextInput();
    if (bridge_.quitRequested()) quit_ = true;
    return !quit_;
}

void DesktopHost::pressKey(ControlKey key) {
    keys_.press(key);
    recorder_.key(key, true);
}

void DesktopHost::releaseKey(ControlKey key) {
    if (!keys_.isHeld(key)) return;  // a key up the controls never saw go down
    keys_.release(key);
    recorder_.key(key, false);
}

// The mouse and the bot both come through here and touchEnded(), so a tap by the bot is recorded
// just like one by hand.
void DesktopHost::touchBegan(int id, engine::Vec2 at) {
    engine::director().postTouchBegan(id, at);
    recorder_.touchDown(id, at);
}

void DesktopHost::touchEnded(int id, engine::Vec2 at) {
    engine::director().postTouchEnded(id, at);
    recorder_.touchUp(id, at);
}

// Sets the clock, lets the bot act, then steps the director, so the bot's input is posted ahead of
// the frame it is meant for. With 60 frames a second the clock offsets are 16, 33 and 50 ms for
// the first three frames; computing each from the start keeps the rounding from adding up.
bool DesktopHost::runFrame() {
    // Frame n runs at start + (n + 1)·1000/60 ms on the frame clock, as headless frame n does.
    if (frameClock_)
        frameClock_->setMs(startMs_ +
                           (static_cast<int64_t>(framesRun_) + 1) * 1000 / engine::kFramesPerSecond);
    autoplayFrame();
    const bool ran = engine::director().stepFrame();
    // Counted even when stepFrame() reports that no frame ran, so --frames still ends the session
    // and the frame clock keeps moving. After the first frame the recorder is given 1, the number
    // of the next frame to run.
    ++framesRun_;
    recorder_.setFrame(framesRun_);
    if (closeAfter_ >= 0 && framesRun_ >= closeAfter_) quit_ = true;
    return ran;
}

// Works once: run() calls it for the exit code and the destructor calls it again, which then
// returns true without writing anything.
bool DesktopHost::close() {
    if (closed_) return true;
    closed_ = true;
    recorder_.finish(framesRun_);
    bool ok = true;
    if (!dumpFile_.empty()) {
        // The game's sections and the scene; the window's audio and host calls are not recorded.
        nlohmann::json dump = engine::evaluateDumpSections();
        dump["frame"] = framesRun_;
        dump["directorFrames"] = engine::director().frameCount();
        engine::Scene* scene = engine::director().runningScene();
        // With no running scene the dump holds a JSON null here.
        dump["scene"] = scene ? engine::dumpTree(*scene) : nlohmann::json();
        ok = writeStateDump(dumpFile_, dump);
    }
    // Flushed even when the dump could not be written, so a bad --dump path does not cost the
    // player's progress.
    if (store_) store_->flush();
    return ok;
}

// SDL sends text events only while text input is on, so it follows whether the director has a text
// receiver. textInput_ holds the last state asked for and keeps the SDL calls to real changes.
void DesktopHost::updateTextInput() {
    const bool want = engine::director().textReceiver() != nullptr;
    if (want == textInput_) return;
    textInput_ = want;
    if (want)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void DesktopHost::autoplayFrame() {
    if (!autoplay_) return;
    // A tap begun before frame 5 ends here before frame 6. The lift comes ahead of any new tap
    // because both use touch 0; even with a tap on every frame, each begin gets its end first.
    if (botTap_) touchEnded(0, *botTap_);
    botTap_.reset();
    // The bot's own frame count, as in a headless run (the director's stops in the background).
    const BotInput in = bot_.Think(framesRun_, engine::evaluateDumpSection("battleLive"));
    for (const BotInput::Key& k : in.keys) k.down ? pressKey(k.key) : releaseKey(k.key);
    if (in.tap) {
        touchBegan(0, *in.tap);
        botTap_ = in.tap;
    }
    if (bot_.Finished() && !botReported_) {
        botReported_ = true;
        std::printf("%s\n", AutoplaySummary(bot_.Outcome()).c_str());
        std::fflush(stdout);
    }
}

void DesktopHost::stepOnce() {
    const uint64_t t0 = SDL_GetPerformanceCounter();
    // The director has a renderer only during this call. Frames run by stepUndrawn() or a catch-up
    // find none, which is what keeps them undrawn.
    engine::director().setRenderer(renderer_.get());
    if (!runFrame()) renderer_->drawDirector();  // the loop is stopped: show what is there
    engine::director().setRenderer(nullptr);
    // Measured before present(), so the time shown covers running and drawing the frame but not
    // the upload or the wait for vsync.
    lastFrameMs_ = static_cast<double>(SDL_GetPerformanceCounter() - t0) * 1000.0 /
                   static_cast<double>(SDL_GetPerformanceFrequency());
    present();
}

void DesktopHost::tick() {
    const uint64_t now = SDL_GetPerformanceCounter();
    accumulator_ +=
        static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    // lastCounter_ has moved on by now, so time spent paused or in the background is thrown away
    // instead of piling up.
    if (stepping_ || background_) {
        accumulator_ = 0;
        return;
    }
    int due = static_cast<int>(accumulator_ / kFrameSeconds);
    if (due <= 0) return;
    // A stall of 0.12 s makes 7 frames due: 4 run, and the rest of the time is dropped so that the
    // next call does not start behind.
    if (due > kMaxCatchUpFrames) {
        accumulator_ = 0;
        due = kMaxCatchUpFrames;
    } else {
        accumulator_ -= due * kFrameSeconds;
    }
    // Only the last frame of a catch-up is drawn.
    for (int i = 0; i + 1 < due && !quit_; ++i) runFrame();
    // Skipped when a catch-up frame has just reached the --frames limit, so no frame runs beyond
    // it.
    if (!quit_) stepOnce();
}

void DesktopHost::present() {
    if (!texture_) return;
    const Image& fb = renderer_->framebuffer();
    // The upload reads texW_ × texH_ pixels, so a framebuffer of another size could be read past
    // its end. On a mismatch the texture keeps its last picture.
    if (fb.width == texW_ && fb.height == texH_)
        SDL_UpdateTexture(texture_, nullptr, fb.rgba.data(), fb.width * 4);
    SDL_RenderClear(sdlRenderer_);
    SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);  // stretched to the whole window
    // Read before SDL_RenderPresent(), since the back buffer's contents are undefined afterwards.
    if (captureNext_) {
        captureNext_ = false;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
        // Gives the buffer its full w × h × 4 bytes before SDL writes into it. A failed read
        // leaves an empty image, the same as before any capture.
        windowCapture_ = Image::filled(w, h, {0, 0, 0, 255});
        if (SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, windowCapture_.rgba.data(),
                                 w * 4) != 0)
            windowCapture_ = Image{};
    }
    SDL_RenderPresent(sdlRenderer_);
    if (showFrameTime_) {
        char title[96];
        std::snprintf(title, sizeof title, "Outbreak - frame %lld - %.2f ms%s",
                      static_cast<long long>(engine::director().frameCount()), lastFrameMs_,
                      stepping_ ? " (stepping)" : "");
        SDL_SetWindowTitle(window_, title);
    }
}

std::string DesktopHost::saveScreenshot() {
    // The error code keeps the filesystem calls from throwing. A folder that could not be made
    // shows up below, when savePng() fails and the result is an empty string.
    std::error_code ec;
    std::filesystem::create_directories(screenshots_, ec);
    // The wall-clock time keeps the shots of earlier sessions; the frame number those of one second.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string("outbreak-") + stamp + "-" +
                             std::to_string(static_cast<long long>(engine::director().frameCount()));
    std::filesystem::path path = std::filesystem::path(screenshots_) / (base + ".png");
    // Two shots of the same frame within a second share a base name, which is easy to get while
    // stepping is on; the second gets "-2" and the third "-3".
    for (int i = 2; std::filesystem::exists(path, ec); ++i)
        path = std::filesystem::path(screenshots_) / (base + "-" + std::to_string(i) + ".png");
    return renderer_->savePng(path.string()) ? path.string() : std::string();
}

int DesktopHost::run() {
    while (handleEvents()) {
        tick();
        // Gives up the processor between checks, since most passes find no frame due.
        SDL_Delay(1);
    }
    return close() ? 0 : 1;
}

int runDesktop(const HostOptions& options) {
    DesktopHost host;
    if (!host.open(options)) return 1;
    return host.run();
}

}  // namespace hosts
