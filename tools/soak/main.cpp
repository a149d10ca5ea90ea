// outbreak_soak: plays battles one after another for a given number of frames — every level, in
// the normal and the hell mode, in turn — with random input from a seed, on the real game and a
// real profile store, and checks that memory stays flat. Built with the sanitizers (the debug
// preset), leaks and memory errors stop it as well.
//
//   outbreak_soak [--frames N] [--battle-frames N] [--seed N] [--profile DIR] [--report-every N]
//
// Every --battle-frames frames (or sooner, once the battle is over and its result screen has had a
// while) the next battle starts. Memory is the resident set size: its value once every level and
// mode has been played once (the caches are full then) is the baseline, and the run fails when the
// end lies more than max(16 MiB, 10 %) above it. The report goes to standard output.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/host/host_bridge.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/store/key_value_store.h"
#include "game/app/game_app.h"
#include "game/app/game_starter.h"
#include "game/app/menu_scene.h"
#include "game/battle/game_controler.h"
#include "game/data/profile_recovery.h"
#include "hosts/headless/asset_paths.h"
#include "hosts/headless/key_controls.h"

// Under AddressSanitizer freed memory waits in a quarantine (256 MiB by default) before it is
// reused, which reads as growth for the first quarter gigabyte; a small one keeps the figures about
// the game. Without the sanitizer nothing calls this.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16:detect_leaks=1";
}

namespace {

struct Options {
    long long frames = 200000;
    int battleFrames = 3600;
    unsigned seed = 1;
    std::string profileDir;
    long long reportEvery = 50000;
};

bool ParseNumber(const char* text, long long& out) {
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (!*text || *end || v < 0) return false;
    out = v;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        long long v = 0;
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--frames" && ParseNumber(next(), v) && v > 0)
            o.frames = v;
        else if (a == "--battle-frames" && ParseNumber(next(), v) && v >= 60 && v <= 1000000)
            o.battleFrames = static_cast<int>(v);
        else if (a == "--seed" && ParseNumber(next(), v) && v <= 0xffffffffLL)
            o.seed = static_cast<unsigned>(v);
        else if (a == "--report-every" && ParseNumber(next(), v) && v > 0)
            o.reportEvery = v;
        else if (a == "--profile" && i + 1 < argc)
            o.profileDir = next();
        else {
            std::fprintf(stderr,
                         "usage: outbreak_soak [--frames N] [--battle-frames N (60..1000000)] [--seed N] "
                         "[--profile DIR] [--report-every N]\n");
            return false;
        }
    }
    return true;
}

// Resident set size in KiB.
long ResidentKiB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

constexpr hosts::ControlKey kControls[] = {
    hosts::ControlKey::Left,    hosts::ControlKey::Right,   hosts::ControlKey::Fire,
    hosts::ControlKey::Jump,    hosts::ControlKey::Grenade, hosts::ControlKey::Heal,
    hosts::ControlKey::Special, hosts::ControlKey::Skill,   hosts::ControlKey::Invincible,
};

// Random play: keys held and let go at random (walking and firing more often than the rest), and
// now and then a tap anywhere, which reaches the pause button, dialogs and the result screen.
class RandomPlayer {
  public:
    explicit RandomPlayer(unsigned seed) : rng_(seed) {}
    void frame(int n) {
        std::uniform_int_distribution<int> percent(0, 99);
        for (hosts::ControlKey key : kControls) {
            const bool often = key == hosts::ControlKey::Left || key == hosts::ControlKey::Right ||
                               key == hosts::ControlKey::Fire || key == hosts::ControlKey::Jump;
            if (percent(rng_) >= (often ? 6 : 1)) continue;
            keys_.isHeld(key) ? keys_.release(key) : keys_.press(key);
        }
        if (tapUp_) {
            engine::director().postTouchEnded(0, tapAt_);
            tapUp_ = false;
        }
        if (n % 2 == 0 && percent(rng_) == 0) {
            tapAt_ = {static_cast<float>(std::uniform_int_distribution<int>(0, 799)(rng_)),
                      static_cast<float>(std::uniform_int_distribution<int>(0, 479)(rng_))};
            engine::director().postTouchBegan(0, tapAt_);
            tapUp_ = true;
        }
    }
    void letGo() { keys_.releaseAll(); }

  private:
    std::mt19937 rng_;
    hosts::KeyControls keys_;
    engine::Vec2 tapAt_;
    bool tapUp_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) return 2;
    engine::setLogSettings({.echo = false, .capture = false});

    const bool ownProfile = o.profileDir.empty();
    if (ownProfile) {
        std::string pattern = (std::filesystem::temp_directory_path() / "outbreak-soak-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "outbreak_soak: cannot make a profile folder\n");
            return 1;
        }
        o.profileDir = pattern;
    }
    const std::string storePath = o.profileDir + "/profile.db";
    int code = 0;
    {
        engine::ManualClock clock(1798020000000);  // 2026-12-23
        engine::setClock(&clock);
        hosts::installSearchPaths({});
        auto store = profile::OpenStore(storePath);
        if (!store) {
            std::fprintf(stderr, "outbreak_soak: cannot open the profile store %s\n", storePath.c_str());
            return 1;
        }
        engine::setStore(store.get());
        engine::director().setWindowPixelSize(800, 480);

        RandomPlayer player(o.seed);
        const int kBattlesPerRound = 2 * 30;
        int battle = 0, framesInBattle = 0, framesOver = 0, endedOnTheirOwn = 0;
        long long framesInABattle = 0, monsterFrames = 0, shotFrames = 0;
        size_t mostMonsters = 0;
        long baseline = 0, peak = 0;
        const long start = ResidentKiB();
        std::printf("outbreak_soak: %lld frames, %d per battle at most, seed %u, profile %s\n", o.frames,
                    o.battleFrames, o.seed, storePath.c_str());
        std::printf("%12s %8s %10s %10s\n", "frame", "battle", "RSS MiB", "peak MiB");
        std::printf("%12d %8d %10.1f %10.1f\n", 0, 0, start / 1024.0, start / 1024.0);

        auto startBattle = [&](int index) {
            const int level = index % 30, mode = (index / 30) % 2;
            player.letGo();
            if (index == 0) {
                StartOutbreakInLevel(level, mode);
            } else {
                GameApp::levels_state = mode;
                engine::director().replaceScene(CMainMenu::StartGame(level, mode));
            }
            framesInBattle = 0;
            framesOver = 0;
        };
        startBattle(0);
        for (long long frame = 1; frame <= o.frames; ++frame) {
            clock.setMs(1798020000000 + frame * 1000 / engine::kFramesPerSecond);
            player.frame(static_cast<int>(frame));
            engine::director().stepFrame();
            ++framesInBattle;
            // A battle whose controller is gone or has ended gets a few seconds of its result
            // screen (random taps may press its buttons), then the next one starts.
            CGameControler* battleNow = CGameControler::GetGameControler();
            if (battleNow) {
                ++framesInABattle;
                monsterFrames += static_cast<long long>(battleNow->m_vMonsters.size());
                shotFrames += static_cast<long long>(battleNow->m_vAttacks.size());
                mostMonsters = std::max(mostMonsters, battleNow->m_vMonsters.size());
            }
            if (framesInBattle > 120 && !battleNow) ++framesOver;
            if (framesInBattle >= o.battleFrames || framesOver > 300) {
                if (framesOver > 300) ++endedOnTheirOwn;  // won, lost or left
                startBattle(++battle);
                if (battle == kBattlesPerRound) baseline = ResidentKiB();
            }
            if (frame % 1000 == 0) peak = std::max(peak, ResidentKiB());
            if (frame % o.reportEvery == 0 || frame == o.frames)
                std::printf("%12lld %8d %10.1f %10.1f\n", frame, battle, ResidentKiB() / 1024.0,
                            peak / 1024.0);
        }
        const long end = ResidentKiB();
        const long allowed = std::max(16L * 1024, baseline / 10);
        std::printf(
            "battles started %d (levels 0..29, normal then hell, round after round); ended on their own %d\n",
            battle + 1, endedOnTheirOwn);
        std::printf(
            "frames with a battle running: %lld of %lld; monsters alive %.1f and shots in flight %.1f "
            "on average, at most %zu monsters\n",
            framesInABattle, o.frames, framesInABattle ? double(monsterFrames) / framesInABattle : 0.0,
            framesInABattle ? double(shotFrames) / framesInABattle : 0.0, mostMonsters);
        std::printf("RSS: start %.1f MiB, after the first round %s, end %.1f MiB, peak %.1f MiB\n",
                    start / 1024.0,
                    baseline ? (std::to_string(baseline / 1024) + " MiB").c_str() : "not reached",
                    end / 1024.0, std::max(peak, end) / 1024.0);
        if (!baseline) {
            std::printf(
                "memory not judged: the run ended before every level had been played once in both modes\n");
        } else if (end - baseline > allowed) {
            std::printf("FAIL: memory grew by %.1f MiB after the first round (allowed %.1f MiB)\n",
                        (end - baseline) / 1024.0, allowed / 1024.0);
            code = 1;
        } else {
            std::printf("flat: %+.1f MiB after the first round (allowed %.1f MiB)\n",
                        (end - baseline) / 1024.0, allowed / 1024.0);
        }
        engine::Director::reset();
        engine::hostMessages().clear();
        engine::setStore(nullptr);
        engine::setClock(nullptr);
    }
    if (ownProfile) {
        std::error_code error;
        std::filesystem::remove_all(o.profileDir, error);
    }
    return code;
}
