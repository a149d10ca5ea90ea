// The desktop host. The window tests need a display and are skipped without one (run them with
// `xvfb-run`); the host bridge and the audio fallback need none.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/log.h"
#include "hosts/demo/demo_scene.h"
#include "hosts/desktop/desktop_host.h"
#include "hosts/desktop/desktop_host_bridge.h"
#include "hosts/desktop/sdl_audio_engine.h"
#include "hosts/render/image.h"
#if OUTBREAK_HAVE_GAME_APP
#include "engine/app/dump_sections.h"
#include "engine/app/game_entry.h"
#include "game/app/game_starter.h"
#endif

// SDL loads and unloads its video and audio back ends (X11, PulseAudio ...) with dlopen; they keep
// allocations that the leak checker then reports from modules it can no longer name. Leaks are
// not checked in this binary; the renderer and the runner, which hold the code of our own that
// the desktop uses, are leak-checked by their own test binaries.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace {

namespace fs = std::filesystem;

std::string contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

TEST(DesktopHostBridge, PrintsCommandsAndClosesOnTheQuitCommand) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    hosts::DesktopHostBridge bridge(out);
    const std::string cmd = "CommandID=101;", quit = "CommandID=99;";
    EXPECT_TRUE(bridge.hasStaticMethod("com/zr/vemlo/BusinessOperation", "CommandBusinessFromCocos",
                                       "(Ljava/lang/String;)V"));
    EXPECT_TRUE(bridge.callStaticVoid("com/zr/vemlo/BusinessOperation", "CommandBusinessFromCocos",
                                      "(Ljava/lang/String;)V", &cmd));
    EXPECT_FALSE(bridge.quitRequested());
    EXPECT_TRUE(bridge.callStaticVoid("com/zr/vemlo/ruvo", "ShakeMobile", "()V", nullptr));
    EXPECT_TRUE(bridge.callStaticVoid("com/zr/vemlo/BusinessOperation", "CommandBusinessFromCocos",
                                      "(Ljava/lang/String;)V", &quit));
    EXPECT_TRUE(bridge.quitRequested());
    EXPECT_EQ(contents(out),
              "[host] CommandID=101;\n[host] com/zr/vemlo/ruvo.ShakeMobile()\n[host] CommandID=99;\n");
    std::fclose(out);
}

TEST(SdlAudioEngine, MissingFilesAreLoggedOnceAndIgnored) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::LogCapture capture;
    hosts::SdlAudioEngine audio;
    if (!audio.open()) GTEST_SKIP() << "no SDL audio driver, not even the dummy one";
    EXPECT_EQ(audio.playEffect("no/such.wav"), 0);
    EXPECT_EQ(audio.playEffect("no/such.wav"), 0);
    audio.playMusic("no/such.ogg", true);
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.setEffectsVolume(2);
    EXPECT_EQ(audio.effectsVolume(), 1.0f);
    int lines = 0;
    for (const auto& l : capture.lines()) lines += l.find("no/such.wav") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(SdlAudioEngine, TheGeneratedSoundsPlayUnderTheirGameNames) {
    // The build writes WAV data under the ".mp3" names the game uses; both music and effects decode.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::files().setSearchPaths({OUTBREAK_GENERATED_ASSETS});
    engine::LogCapture capture;
    hosts::SdlAudioEngine audio;
    if (!audio.open()) GTEST_SKIP() << "no SDL audio driver, not even the dummy one";
    EXPECT_GT(audio.playEffect("SoundEffect/click.mp3"), 0);
    EXPECT_GT(audio.playEffect("MS/Weapon/grenade.mp3"), 0);
    audio.playMusic("MS/Music/level1/1.mp3", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    for (const auto& l : capture.lines()) EXPECT_EQ(l.find("cannot be decoded"), std::string::npos) << l;
    audio.stopMusic();
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);  // no GL driver under a virtual display
        dir = fs::temp_directory_path() / ("outbreak-desktop-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    fs::path dir;
};

SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
    }
    return e;
}

TEST_F(WindowTest, MouseTapsTheDemoButtonAndF12SavesTheFrame) {
    hosts::HostOptions o;
    o.demo = true;
    o.profileDir = (dir / "profile").string();
    hosts::DesktopHost host;
    ASSERT_TRUE(host.open(o));
    host.stepOnce();
    // The button's centre in window pixels (800 × 480, y down).
    const int x = static_cast<int>(hosts::kDemoButtonX), y = 480 - static_cast<int>(hosts::kDemoButtonY);
    host.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, x, y));
    host.stepOnce();
    host.handleEvent(mouse(SDL_MOUSEBUTTONUP, x, y));
    host.stepOnce();
    auto* root = engine::director().runningScene()->children().front().get();
    auto* taps = dynamic_cast<engine::TextLabel*>(root->getChildByTag(hosts::kDemoTapLabel));
    ASSERT_NE(taps, nullptr);
    EXPECT_EQ(taps->text(), "taps: 1");

    // F12 saves into the screenshots folder next to the profile, never over an earlier shot.
    const std::string shot = host.saveScreenshot();
    EXPECT_EQ(fs::path(shot).parent_path(), dir / "profile" / "screenshots");
    const std::string again = host.saveScreenshot();
    EXPECT_NE(again, shot);
    EXPECT_TRUE(fs::exists(shot) && fs::exists(again));
    hosts::Image image;
    ASSERT_TRUE(hosts::readPng(shot, image)) << shot;
    EXPECT_EQ(image.rgba, host.renderer().framebuffer().rgba);

    // The F12 key says where the shot went at once (standard output is flushed).
    SDL_Event f12{};
    f12.type = SDL_KEYDOWN;
    f12.key.keysym.sym = SDLK_F12;
    ::testing::internal::CaptureStdout();
    host.handleEvent(f12);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.rfind("screenshot: " + (dir / "profile" / "screenshots").string() + "/outbreak-", 0), 0u)
        << said;
}

TEST_F(WindowTest, FrameSteppingHoldsTheLoopUntilN) {
    hosts::HostOptions o;
    o.demo = true;
    o.profileDir = (dir / "profile").string();
    hosts::DesktopHost host;
    ASSERT_TRUE(host.open(o));
    SDL_Event p{};
    p.type = SDL_KEYDOWN;
    p.key.keysym.sym = SDLK_p;
    host.handleEvent(p);
    ASSERT_TRUE(host.isStepping());
    const auto before = engine::director().frameCount();
    SDL_Delay(50);
    host.tick();  // real time passed, but the loop is held
    EXPECT_EQ(engine::director().frameCount(), before);
    SDL_Event n = p;
    n.key.keysym.sym = SDLK_n;
    host.handleEvent(n);
    EXPECT_EQ(engine::director().frameCount(), before + 1);
}

TEST_F(WindowTest, F9TogglesTheDebugOverlay) {
    hosts::HostOptions o;
    o.demo = true;
    o.profileDir = (dir / "profile").string();
    hosts::DesktopHost host;
    ASSERT_TRUE(host.open(o));
    host.stepOnce();
    SDL_Event f9{};
    f9.type = SDL_KEYDOWN;
    f9.key.keysym.sym = SDLK_F9;
    host.handleEvent(f9);
    EXPECT_TRUE(host.renderer().debugOverlay());
    host.handleEvent(f9);
    EXPECT_FALSE(host.renderer().debugOverlay());
}

}  // namespace

namespace {

TEST_F(WindowTest, TheWindowShowsTheFrameStretchedToItsSize) {
    hosts::HostOptions o;
    o.demo = true;
    o.profileDir = (dir / "profile").string();
    o.width = 400, o.height = 240;  // half the design size: everything is drawn at half scale
    hosts::DesktopHost host;
    ASSERT_TRUE(host.open(o));
    host.captureNextPresent();
    host.stepOnce();
    const hosts::Image& shown = host.windowCapture();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.width, 400);
    EXPECT_EQ(shown.height, 240);
    const hosts::Image& frame = host.renderer().framebuffer();
    ASSERT_EQ(frame.width, shown.width);
    // The demo's backdrop colour at a corner, and the same pixels the renderer drew elsewhere.
    EXPECT_EQ(shown.at(2, 2), (engine::Color4B{24, 32, 56, 255}));
    int same = 0;
    for (int y = 0; y < shown.height; y += 8)
        for (int x = 0; x < shown.width; x += 8) same += shown.at(x, y) == frame.at(x, y);
    EXPECT_GT(same, (shown.width / 8) * (shown.height / 8) * 9 / 10);
    ASSERT_TRUE(hosts::writePng((dir / "window.png").string(), shown));
    if (const char* keep = std::getenv("OUTBREAK_KEEP_WINDOW_SHOT"))
        fs::copy_file(dir / "window.png", keep, fs::copy_options::overwrite_existing);
}

}  // namespace

#if OUTBREAK_HAVE_GAME_APP
namespace {

// A person plays level 0 in the window (SDL's dummy video driver: no display needed) with the
// keyboard and the mouse, loses focus for a moment, and the window records it; the real program
// replays the recording headless and must end in the same battle and the same profile.
TEST(WindowRecording, APlayedLevelReplaysHeadlessToTheSameEndState) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    const fs::path dir = fs::temp_directory_path() / ("outbreak-record-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path recording = dir / "level0.rec", windowDump = dir / "window.json",
                   replayDump = dir / "replay.json";
    engine::setGameStarter(StartOutbreak);
    {
        hosts::HostOptions o;
        o.level = 0;
        o.seed = 11;
        o.startTimeMs = 1798106400000;  // 2026-12-24, morning
        o.profileDir = (dir / "window").string();
        o.recordFile = recording.string();
        o.dumpFile = windowDump.string();
        hosts::DesktopHost host;
        ASSERT_TRUE(host.open(o));
        auto key = [&](Uint32 type, SDL_Keycode sym) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = sym;
            host.handleEvent(e);
        };
        auto window = [&](Uint8 what) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = what;
            host.handleEvent(e);
        };
        // The person starts walking and shooting once the hero stands in the level, and taps the
        // opening dialogue away with the mouse (window pixels, y down) while it shows.
        int from = -1, lastTap = -100;
        for (int frame = 0; frame < 1500; ++frame) {
            nlohmann::json battle = engine::evaluateDumpSection("battle");
            if (!battle.is_object()) battle = nlohmann::json::object();
            const bool dialogue = battle.contains("plot") && battle["plot"].value("open", false);
            if (dialogue && frame - lastTap >= 20) {
                lastTap = frame;
                host.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 400, 180));
            }
            if (frame == lastTap + 2) {
                host.handleEvent(mouse(SDL_MOUSEMOTION, 410, 182));
                host.handleEvent(mouse(SDL_MOUSEBUTTONUP, 410, 182));
            }
            if (from < 0 && !dialogue && battle.value("m_bStarted", false) &&
                !battle.value("m_bPaused", true)) {
                from = frame;
                key(SDL_KEYDOWN, SDLK_d), key(SDL_KEYDOWN, SDLK_j);
            }
            if (from >= 0) {
                const int t = frame - from;
                if (t == 120) key(SDL_KEYDOWN, SDLK_k);
                if (t == 124) key(SDL_KEYUP, SDLK_k);
                if (t == 300) key(SDL_KEYDOWN, SDLK_LEFT);  // both walk keys: the newer wins
                if (t == 330) key(SDL_KEYUP, SDLK_LEFT);
                if (t == 400) key(SDL_KEYDOWN, SDLK_l), window(SDL_WINDOWEVENT_FOCUS_LOST);
                if (t == 401)
                    window(SDL_WINDOWEVENT_FOCUS_GAINED), key(SDL_KEYDOWN, SDLK_d), key(SDL_KEYDOWN, SDLK_j);
            }
            // Every tenth frame is drawn, as a slow machine's catch-up would.
            frame % 10 == 0 ? host.stepOnce() : host.stepUndrawn();
        }
        ASSERT_GE(from, 0) << "the battle never started";
        EXPECT_EQ(host.framesRun(), 1500);
        ASSERT_TRUE(host.close());
    }
    std::ifstream in(recording);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("#@ seed 11\n#@ start-time 1798106400000\n#@ level 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("#@ frames 1500"), std::string::npos);
    EXPECT_NE(text.find(" background\n"), std::string::npos) << text;

    const std::string command = std::string(OUTBREAK_PROGRAM) + " --headless --input " + recording.string() +
                                " --profile " + (dir / "replay").string() + " --dump " + replayDump.string() +
                                " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto read = [](const fs::path& p) {
        std::ifstream f(p);
        return nlohmann::json::parse(f, nullptr, false);
    };
    const nlohmann::json played = read(windowDump), replayed = read(replayDump);
    ASSERT_TRUE(played.is_object() && replayed.is_object());
    EXPECT_EQ(replayed["frame"], played["frame"]);
    ASSERT_TRUE(played["battle"].is_object());
    // The person got somewhere: the hero walked, and shot.
    EXPECT_GT(played["battle"]["m_fHeroX"].get<float>(), 300.0f);
    EXPECT_GT(played["battle"]["hud"]["m_iKills"].get<int>(), 0);
    for (const char* section : {"battle", "profile"})
        EXPECT_EQ(replayed[section], played[section]) << section << ": the replay went elsewhere";
    fs::remove_all(dir);
}

}  // namespace
#endif
