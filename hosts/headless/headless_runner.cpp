/*
 * Runs the game without a window for a set number of frames, and holds two smaller commands that
 * print the configuration tables and check the content. A run merges script settings into the
 * command line, installs the process-wide services, starts a game and then loops. Each frame sets
 * the clock, posts input from the script, the autoplay bot and the tutorial walk, steps the
 * director, and then saves pictures and dumps. The services are shared through engine globals, so
 * they must be installed before the game starts and stay alive until the director is reset.
 */
#include "hosts/headless/headless_runner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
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
#include "game/data/items_configs.h"
#include "game/data/items_configs_json.h"
#include "game/data/profile_recovery.h"
#include "hosts/demo/demo_scene.h"
#include "hosts/headless/asset_paths.h"
#include "hosts/headless/autoplay.h"
#include "hosts/headless/check_assets.h"
#include "hosts/headless/input_script.h"
#include "hosts/headless/key_controls.h"
#include "hosts/headless/tutorial_walk.h"
#include "hosts/render/software_renderer.h"

namespace hosts {

// Starts from the registered dump sections and then writes the fixed keys over them, so a section
// named "frame", "scene", "audio", "host" or "log" would be replaced. With no running scene,
// "scene" is JSON null rather than absent.
nlohmann::json buildStateDump(int frame, const engine::RecordingAudioEngine& audio,
                              const engine::RecordingHostBridge& host) {
    nlohmann::json dump = engine::evaluateDumpSections();
    dump["frame"] = frame;
    dump["directorFrames"] = engine::director().frameCount();
    engine::Scene* scene = engine::director().runningScene();
    dump["scene"] = scene ? engine::dumpTree(*scene) : nlohmann::json();
    dump["audio"] = audio.toJson();
    dump["host"] = host.toJson();
    dump["log"] = engine::capturedLogLines();
    return dump;
}

// Creates the parent folders and overwrites an existing file. The folder error code is not
// examined: if the folders could not be made, opening the file fails next and gives the false
// result.
bool writeStateDump(const std::string& path, const nlohmann::json& dump) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        engine::log("dump %s: cannot open the file for writing", path.c_str());
        return false;
    }
    // Invalid UTF-8 in a text (a label showing bytes from a file) must not stop the dump.
    out << dump.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Output is buffered, so a write error such as a full disk may only show once the buffer is
    // pushed out; the stream is tested after this, not before.
    out.flush();
    if (!out) {
        engine::log("dump %s: writing failed", path.c_str());
        return false;
    }
    return true;
}

namespace {

std::string storePathFor(const HostOptions& options) {
    return options.profileDir.empty() ? engine::defaultStorePath()
                                      : (std::filesystem::path(options.profileDir) / "profile.db").string();
}

// Puts the process-wide services back when the session ends, whatever path it ends on.
struct Services {
    // The engine globals hold plain pointers to these members, so the struct must outlive every
    // use of them.
    engine::ManualClock clock;
    engine::RecordingAudioEngine audio;
    engine::RecordingHostBridge host;
    std::unique_ptr<engine::SqliteKeyValueStore> store;
    explicit Services(int64_t startMs) : clock(startMs) {}
    // The body runs before the members are destroyed, so the globals are cleared while the objects
    // behind them still exist. The director goes first, so whatever its teardown calls still finds
    // the audio, host, store and clock installed.
    ~Services() {
        engine::Director::reset();
        engine::hostMessages().clear();
        engine::setHostBridge(nullptr);
        engine::setAudio(nullptr);
        engine::setStore(nullptr);
        engine::setClock(nullptr);
        engine::setRunSeed(0);
        profile::ResetRecoveryState();
    }
};

}  // namespace

// Fills in only what the command line left open, so a recording replays under its own settings
// unless the user overrides them.
HostOptions withScriptSettings(HostOptions options, const ScriptSettings& s) {
    if (s.seed && !options.seedGiven) options.seed = *s.seed;
    if (s.startTimeMs && !options.startTimeMs) options.startTimeMs = *s.startTimeMs;
    // -1000 marks a level not given on the command line. Level and difficulty travel together: a
    // script level without a difficulty means 0, and a script difficulty without a level is
    // ignored.
    if (s.level && options.level == -1000) {
        options.level = *s.level;
        options.difficulty = s.difficulty.value_or(0);
    }
    // Marking the count as given also turns off the early stops of the autoplay and the tutorial
    // walk, so the run keeps its full scripted length.
    if (s.frames && !options.framesGiven) {
        options.frames = *s.frames;
        options.framesGiven = true;
    }
    return options;
}

// Returns 2 for a script that cannot be loaded, 1 when the store or game cannot start or an output
// file fails, 3 when autoplay did not win, and 0 otherwise. Early returns after the services are
// installed still clean up through their destructor.
int runHeadless(const HostOptions& commandLine) {
    InputScript script;
    script.ok = true;
    if (!commandLine.inputScript.empty()) {
        script = loadInputScript(commandLine.inputScript);
        if (!script.ok) {
            std::fprintf(stderr, "outbreak: %s\n", script.error.c_str());
            return 2;
        }
    }
    // A recording's header says how it was made; the command line still wins.
    const HostOptions options = withScriptSettings(commandLine, script.settings);
    // Frames count from 0: with 300 frames the last is 299, so a screenshot at 300 gets this
    // warning and the run goes on.
    for (const auto& [frame, file] : options.screenshots)
        if (frame >= options.frames)
            std::fprintf(
                stderr, "outbreak: the screenshot at frame %d is past the last frame (%d) and is not taken\n",
                frame, options.frames - 1);

    // Declared before the services so that it is destroyed after them and still captures lines
    // logged during their teardown. The state dumps read their "log" from these captured lines.
    engine::LogCapture capture(/*echo=*/true);
    const int64_t startMs = options.startTimeMs ? *options.startTimeMs : engine::SystemClock().nowMs();
    Services services(startMs);
    installSearchPaths(options.assetDirs);
    engine::Director::reset();
    engine::hostMessages().clear();
    engine::setClock(&services.clock);
    engine::setAudio(&services.audio);
    engine::setHostBridge(&services.host);
    const std::string storePath = storePathFor(options);
    services.store = profile::OpenStore(storePath);
    if (!services.store) {
        std::fprintf(stderr, "outbreak: cannot open the profile store %s\n", storePath.c_str());
        return 1;
    }
    engine::setStore(services.store.get());
    // The seed reaches every draw: each reseed from the clock (the first one here, from the
    // start time) is mixed with it.
    engine::setRunSeed(options.seed);
    // The cast keeps the low 32 bits of the millisecond time. Without a given start time this
    // value comes from the system clock and differs from run to run.
    engine::seedRandom(static_cast<unsigned>(startMs));
    engine::director().setWindowPixelSize(static_cast<float>(options.width),
                                          static_cast<float>(options.height));

    engine::GameOptions game;
    game.level = options.level;
    game.difficulty = options.difficulty;
    game.headless = true;
    // Taken from the store path, not from the option, so the game also gets the right folder when
    // the default store is used.
    game.profileDir = std::filesystem::path(storePath).parent_path().string();
    game.seed = options.seed;
    game.startTimeMs = startMs;
    engine::setDefaultGameStarter(runDemo);
    const bool started = options.demo ? engine::startDefault(game) : engine::startGame(game);
    if (!started) {
        std::fprintf(stderr, "outbreak: nothing to run\n");
        return 1;
    }

    // A multimap, because several files may be asked for at the same frame.
    std::multimap<int, std::string> shots(options.screenshots.begin(), options.screenshots.end());
    SoftwareRenderer renderer(options.width, options.height);
    renderer.setDebugOverlay(options.debugOverlay);
    KeyControls keys;
    ScriptCursor cursor(script.events);
    AutoplayBot bot;
    TutorialWalk walk;  // --tutorial-walk: the overlays outside the bot's battles
    bool walkDone = false;
    std::optional<engine::Vec2> botTap;  // the bot's finger, lifted the frame after it went down
    int stopAt = options.frames;         // autoplay without --frames: a little after the battle's end
    int code = 0;
    bool quit = false;
    int frame = 0;
    // The limit is worked out anew on each pass because the bot or the walk may lower stopAt
    // during the run; options.frames stays the upper bound. A quit lets the current frame finish,
    // with its pictures and dumps, before the loop ends.
    for (; frame < std::min(options.frames, stopAt) && !quit; ++frame) {
        // Frame n of the run happens at start + (n + 1)·1000/60 ms, counted from the start.
        services.clock.setMs(startMs + (static_cast<int64_t>(frame) + 1) * 1000 / engine::kFramesPerSecond);
        std::vector<std::string> scriptShots, scriptDumps;
        cursor.advance(frame);
        for (const ScriptEvent& ev : cursor.events()) {
            using Verb = ScriptEvent::Verb;
            switch (ev.verb) {
                case Verb::Down:
                    engine::director().postTouchBegan(ev.id, ev.at);
                    break;
                case Verb::Move:
                    engine::director().postTouchMoved(ev.id, ev.at);
                    break;
                case Verb::Up:
                    engine::director().postTouchEnded(ev.id, ev.at);
                    break;
                case Verb::Cancel:
                    engine::director().postTouchCancelled(ev.id);
                    break;
                // Script taps use finger 0, the same id as the bot's taps.
                case Verb::Tap:
                    engine::director().postTouchBegan(0, ev.at);
                    break;  // up next frame
                case Verb::Key:
                    ev.pressed ? keys.press(ev.key) : keys.release(ev.key);
                    break;
                case Verb::Back:
                    engine::director().postBackKey();
                    break;
                case Verb::Text:
                    engine::director().postText(ev.text);
                    break;
                case Verb::Backspace:
                    engine::director().postDeleteBackward();
                    break;
                case Verb::Host:
                    engine::hostMessages().post(ev.text);
                    break;
                case Verb::Background:
                    engine::enterBackground();
                    break;
                case Verb::Foreground:
                    engine::enterForeground();
                    break;
                case Verb::Screenshot:
                    scriptShots.push_back(ev.text);
                    break;
                case Verb::Dump:
                    scriptDumps.push_back(ev.text);
                    break;
                case Verb::Quit:
                    quit = true;
                    break;
            }
        }
        // A tap's finger goes up one frame after it went down.
        for (const ScriptEvent* tap : cursor.tapsToLift()) engine::director().postTouchEnded(0, tap->at);
        // The bot decides before the director steps, so it sees the battle as the previous frame
        // left it. Its last tap is lifted first, so a new tap in this frame starts with the finger
        // up.
        if (options.autoplay) {
            if (botTap) engine::director().postTouchEnded(0, *botTap);
            botTap.reset();
            // Kept to catch the one frame in which the bot becomes finished. If that is frame 900,
            // stopAt becomes 1020 and frame 1019 is the last to run; testing only Finished() would
            // push the end back every frame.
            const bool wasFinished = bot.Finished();
            const BotInput in = bot.Think(frame, engine::evaluateDumpSection("battleLive"));
            for (const BotInput::Key& k : in.keys) k.down ? keys.press(k.key) : keys.release(k.key);
            if (in.tap) {
                engine::director().postTouchBegan(0, *in.tap);
                botTap = in.tap;
            }
            // The result screen stays up two seconds, for the screenshots that show it.
            if (!wasFinished && bot.Finished() && !options.framesGiven && options.tutorialWalk.empty())
                stopAt = frame + 120;
        }
        if (!options.tutorialWalk.empty()) {
            const nlohmann::json battle = engine::evaluateDumpSection("battle");
            const nlohmann::json tutorial = engine::evaluateDumpSection("tutorial");
            // The walk touches the screen only when there is no battle section or the bot is done
            // with the battle, so the two do not play against each other.
            if (!battle.is_object() || bot.Finished()) {
                if (const auto touch = walk.Think(frame, tutorial, battle)) {
                    const int id = TutorialWalk::kFinger;
                    if (touch->kind == WalkTouch::Kind::Down)
                        engine::director().postTouchBegan(id, touch->at);
                    if (touch->kind == WalkTouch::Kind::Move)
                        engine::director().postTouchMoved(id, touch->at);
                    if (touch->kind == WalkTouch::Kind::Up) engine::director().postTouchEnded(id, touch->at);
                }
            }
        }

        auto range = shots.equal_range(frame);
        const bool shoot = range.first != range.second || !scriptShots.empty();
        // The renderer is attached just for frames that need a picture; the others step without
        // drawing.
        if (shoot) engine::director().setRenderer(&renderer);
        const bool ran = engine::director().stepFrame();
        engine::director().setRenderer(nullptr);
        if (shoot && !ran) renderer.drawDirector();  // the loop is stopped: show what is there
        // Command-line screenshots join the script's, so both are saved by the same loop. A failed
        // save sets the exit code but does not stop the run.
        for (auto it = range.first; it != range.second; ++it) scriptShots.push_back(it->second);
        for (const auto& file : scriptShots) {
            if (renderer.savePng(file))
                std::fprintf(stderr, "outbreak: frame %d -> %s\n", frame, file.c_str());
            else
                code = 1;
        }
        // The section is evaluated again because the step above may have moved the tutorial on
        // since the walk looked at it.
        if (!options.tutorialWalk.empty()) {
            // A step that showed in this frame: its picture, as it is on the screen now.
            const nlohmann::json tutorial = engine::evaluateDumpSection("tutorial");
            walk.Note(tutorial);
            if (walk.NewStep() > 0) {
                char name[32];
                std::snprintf(name, sizeof name, "/step-%02d.png", walk.NewStep());
                // Drawn explicitly because the renderer may not have been attached during this
                // frame's step. Step 7 is saved as step-07.png in the walk's folder.
                renderer.drawDirector();
                if (!renderer.savePng(options.tutorialWalk + name)) code = 1;
            }
            // The tutorial finished: a second more, then the run ends.
            if (!walkDone && tutorial.is_object() && tutorial.value("s_FirstLogin", 0) > 37) {
                // Latched so that the end is set once; otherwise each later frame would move
                // stopAt another 60 frames away.
                walkDone = true;
                if (!options.framesGiven) stopAt = frame + 60;
            }
        }
        // Dumps are written after the step and record the number of frames completed: one asked
        // for at frame 9 says 10. The final dump below passes frame unchanged, since the loop has
        // already incremented it.
        for (const auto& file : scriptDumps)
            if (!writeStateDump(file, buildStateDump(frame + 1, services.audio, services.host))) code = 1;
    }
    if (!options.dumpFile.empty() &&
        !writeStateDump(options.dumpFile, buildStateDump(frame, services.audio, services.host)))
        code = 1;
    services.store->flush();
    if (options.autoplay) {
        const BotOutcome outcome = bot.SoFar(frame);
        std::printf("%s\n", AutoplaySummary(outcome).c_str());
        std::fflush(stdout);
        // An output failure takes precedence: with code already 1, a battle that was not won does
        // not change it to 3.
        if (code == 0 && !outcome.won) code = 3;
    }
    return code;
}

// Prints the tables as JSON on standard output even when some failed to load; the failure count
// goes to standard error and the exit code becomes 1, so the output stays parseable.
int dumpConfig(const HostOptions& options) {
    installSearchPaths(options.assetDirs);
    ItemsConfigs configs;
    const int loaded = configs.initAll();
    const std::string text =
        ConfigToJson(configs).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    if (loaded != kConfigTableCount) {
        std::fprintf(stderr, "outbreak: %d of %d configuration tables could not be loaded\n",
                     kConfigTableCount - loaded, kConfigTableCount);
        return 1;
    }
    return 0;
}

// The search paths come first because the check resolves every name through them. Returns 1 if
// there is at least one problem.
int runAssetCheck(const HostOptions& options, const std::vector<AssetReference>& references) {
    installSearchPaths(options.assetDirs);
    const AssetReport report = checkAssets(contentFolders(options.assetDirs), references);
    printAssetReport(report, std::cout);
    std::cout.flush();
    return report.ok() ? 0 : 1;
}

}  // namespace hosts
