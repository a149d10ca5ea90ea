#pragma once
// The desktop window: 800 × 480 (resizable), the software renderer's frame uploaded to a
// streaming texture and stretched to fill the window exactly. The mouse is touch 0; the keyboard
// drives the on-screen controls (key_controls.h) and types into an open text field; Esc is the back
// key. F12 saves a screenshot (into the screenshots folder next to the profile), P toggles frame stepping and
// N steps one frame, F10 shows the frame time in the title bar. Losing focus or minimising runs the
// background hook, coming back the foreground hook. Frames are paced at 60 a second on the real clock
// (catch-up capped).

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/clock.h"
#include "hosts/desktop/desktop_host_bridge.h"
#include "hosts/desktop/sdl_audio_engine.h"
#include "hosts/headless/autoplay.h"
#include "hosts/headless/input_recorder.h"
#include "hosts/headless/key_controls.h"
#include "hosts/headless/options.h"
#include "hosts/render/software_renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace engine {
class SqliteKeyValueStore;
}

namespace hosts {

/// One desktop session: the window, its services and its frame loop.
class DesktopHost {
  public:
    DesktopHost();
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    /// Opens the window, installs the services and starts the game (or the demo); false (with a
    /// message on standard error) when the window or the store cannot be opened.
    bool open(const HostOptions& options);
    /// Handles the pending window events; false once the window should close.
    bool handleEvents();
    /// Handles one event (tests feed events through it).
    void handleEvent(const SDL_Event& event);
    /// Runs the frames due since the last call (at most a few) and presents the last one.
    void tick();
    /// Runs exactly one frame and presents it.
    void stepOnce();
    /// Runs one frame without drawing it, as the frames of a catch-up run.
    void stepUndrawn() { runFrame(); }
    /// With --autoplay: the bot reads the battle and works the controls before a frame runs.
    void autoplayFrame();
    /// Runs until the window closes (or --frames N have run); the exit code.
    int run();
    /// Frames run since open().
    int framesRun() const { return framesRun_; }
    /// Ends the session as closing the window does: the recording gets its frame count and the
    /// --dump file is written; false when the dump could not be written.
    bool close();
    /// Saves the current frame as a PNG in the screenshots folder, named after the time and the
    /// frame number (never over an earlier shot); the path, "" on failure.
    std::string saveScreenshot();
    /// Where F12 saves screenshots (see screenshotFolder).
    const std::string& screenshotsFolder() const { return screenshots_; }

    /// Reads back what the window shows (the framebuffer after the stretch) at the next present;
    /// call stepOnce() after it, then windowCapture() holds the pixels.
    void captureNextPresent() { captureNext_ = true; }
    /// The window's pixels from the last captured present (empty before one).
    const Image& windowCapture() const { return windowCapture_; }

    /// True while frame stepping (P) holds the loop.
    bool isStepping() const { return stepping_; }
    /// The software renderer (the last frame drawn).
    const SoftwareRenderer& renderer() const { return *renderer_; }

  private:
    void present();
    bool runFrame();
    void pressKey(ControlKey key);
    void releaseKey(ControlKey key);
    void touchBegan(int id, engine::Vec2 at);
    void touchEnded(int id, engine::Vec2 at);
    void resizeFramebuffer();
    void updateTextInput();
    void setBackground(bool background);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
    std::unique_ptr<SoftwareRenderer> renderer_;
    std::unique_ptr<engine::SqliteKeyValueStore> store_;
    SdlAudioEngine audio_;
    DesktopHostBridge bridge_;
    KeyControls keys_;
    // --autoplay: the bot, its finger (lifted the frame after it went down), and whether its
    // summary was printed.
    bool autoplay_ = false;
    AutoplayBot bot_;
    std::optional<engine::Vec2> botTap_;
    bool botReported_ = false;
    // --record: what is done goes to the recorder, and the clock moves 1000/60 ms a frame from the
    // start time, as in a headless run, so the replay sees the same times.
    InputRecorder recorder_;
    std::unique_ptr<engine::ManualClock> frameClock_;
    int64_t startMs_ = 0;
    int framesRun_ = 0;
    int closeAfter_ = -1;  ///< --frames N: close after N frames (-1: when the window closes)
    std::string dumpFile_;
    bool closed_ = false;
    bool quit_ = false;
    bool stepping_ = false;
    bool showFrameTime_ = false;
    bool background_ = false;
    bool mouseDown_ = false;
    bool textInput_ = false;
    double accumulator_ = 0;
    uint64_t lastCounter_ = 0;
    double lastFrameMs_ = 0;
    bool captureNext_ = false;
    Image windowCapture_;
    std::string screenshots_;
};

/// The folder F12 saves screenshots in: "screenshots" next to the player profile, that is in the
/// user's data folder ($XDG_DATA_HOME/outbreak, else ~/.local/share/outbreak) or in --profile DIR.
std::string screenshotFolder(const std::string& profileDir);

/// Runs the desktop session the options describe; the exit code.
int runDesktop(const HostOptions& options);

}  // namespace hosts
