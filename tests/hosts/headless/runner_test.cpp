// The headless runner: the scripted demo is repeatable to the byte, in one process and across
// processes; the script reaches the scene; the program's exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "hosts/headless/headless_runner.h"
#include "hosts/render/image.h"

namespace {

namespace fs = std::filesystem;

// The path is built from the source folder, so the tests do not depend on the folder they are
// started in.
const std::string kScript = std::string(OUTBREAK_SOURCE_DIR) + "/tests/hosts/headless/fixtures/demo.script";

// A missing file reads as an empty string. Two missing dumps would therefore compare as equal,
// which is why the tests check that a dump is not empty before comparing it.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RunnerTest : public ::testing::Test {
  protected:
    // The folder name holds the process id and the test's name, so tests running side by side do
    // not share files. Anything left under that name is deleted first.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("outbreak-runner-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Runs after a failed assertion too, so dumps and profiles are gone once the test ends.
    void TearDown() override { fs::remove_all(dir); }

    // The demo under the golden script, a fresh profile each time.
    hosts::HostOptions demoRun(const std::string& name) {
        hosts::HostOptions o;
        o.headless = true;
        o.demo = true;
        o.frames = 300;
        o.seed = 42;
        // That is 10:00 UTC on the day. A fixed time keeps the real clock out of the dump.
        o.startTimeMs = 1798020000000;  // 2026-12-23
        o.inputScript = kScript;
        // Profile and dump are both named after the run, so two runs in one test cannot load each
        // other's saved state or overwrite each other's dump.
        o.profileDir = (dir / (name + "-profile")).string();
        o.dumpFile = (dir / (name + ".json")).string();
        return o;
    }

    fs::path dir;
};

// Both runs happen in this one process, so anything the first leaves behind in memory and the
// second picks up would show as a difference. The profile folders differ, so their paths must not
// appear in the dump either.
TEST_F(RunnerTest, ScriptedDemoGivesTheSameDumpEveryRun) {
    ASSERT_EQ(hosts::runHeadless(demoRun("a")), 0);
    ASSERT_EQ(hosts::runHeadless(demoRun("b")), 0);
    const std::string a = readFile(dir / "a.json"), b = readFile(dir / "b.json");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<std::string>{}(a), std::hash<std::string>{}(b));
}

// Fresh processes may differ in things such as memory addresses; none of that may reach the dump.
TEST_F(RunnerTest, TwoProcessesGiveTheSameDump) {
    auto command = [&](const std::string& name) {
        return std::string(OUTBREAK_PROGRAM) +
               " --headless --demo --frames 300 --seed 42 --start-time 2026-12-23T10:00:00 --input " +
               kScript + " --profile " + (dir / (name + "-profile")).string() + " --dump " +
               (dir / (name + ".json")).string() + " 2>/dev/null";
    };
    ASSERT_EQ(std::system(command("p1").c_str()), 0);
    ASSERT_EQ(std::system(command("p2").c_str()), 0);
    const std::string a = readFile(dir / "p1.json");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, readFile(dir / "p2.json"));
}

TEST_F(RunnerTest, TheScriptReachesTheScene) {
    ASSERT_EQ(hosts::runHeadless(demoRun("s")), 0);
    const auto dump = nlohmann::json::parse(readFile(dir / "s.json"));
    EXPECT_EQ(dump["frame"], 300);
    EXPECT_EQ(dump["directorFrames"], 300);
    // Both presses of the button counted, each with its sound.
    const auto& root = dump["scene"]["children"][0]["children"];
    // The label is found by its tag, 10, and not by its place among the children. The defaults let
    // nodes without a tag or text pass, and if no node matches, taps stays empty and the check
    // below fails.
    std::string taps;
    for (const auto& node : root)
        if (node.value("tag", -1) == 10) taps = node.value("text", "");
    EXPECT_EQ(taps, "taps: 2");
    EXPECT_EQ(dump["audio"]["effects"]["plays"].size(), 2u);
    EXPECT_EQ(dump["audio"]["music"]["file"], "demo/music.ogg");
    const auto log = dump["log"].get<std::vector<std::string>>();
    // Looks for a whole log line, not a part of one.
    auto logged = [&](const std::string& text) {
        return std::find(log.begin(), log.end(), text) != log.end();
    };
    EXPECT_TRUE(logged("[demo] host message: 101;0 # not a comment: host text runs to the end of the line"));
    EXPECT_TRUE(logged("[demo] back key"));
    EXPECT_TRUE(logged("[demo] button tapped (2)"));
}

TEST_F(RunnerTest, WalkKeysMoveTheHeroInABattle) {
    // Level 0 straight away; its battle runs from about frame 315, after the loading screen.
    const fs::path script = dir / "walk.script", right = dir / "right.json", left = dir / "left.json";
    // Three taps take the level's start dialogue away (it opens a second in and lets go of the
    // joystick), then D is pressed again.
    std::ofstream(script) << "340 key d down\n376 tap 400 300\n380 tap 400 300\n384 tap 400 300\n"
                          << "386 key d up\n387 key d down\n470 key d up\n480 dump " << right.string()
                          << "\n490 key a down\n550 key a up\n560 dump " << left.string() << "\n";
    // The run lasts 570 frames, so both dumps, at 480 and 560, are written before it ends.
    const std::string command = std::string(OUTBREAK_PROGRAM) +
                                " --headless --level 0 --difficulty 0 --frames 570 --seed 7"
                                " --start-time 2026-12-23T10:00:00 --input " +
                                script.string() + " --profile " + (dir / "profile").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto atRight = nlohmann::json::parse(readFile(right))["battle"];
    const auto atLeft = nlohmann::json::parse(readFile(left))["battle"];
    // Without a battle the value is null, and reading the hero's position from it would throw
    // instead of failing with this message.
    ASSERT_TRUE(atRight.is_object()) << "no battle running at frame 480";
    // D is held for 83 frames, from 387 to 470, and must bring the hero past 280. A is held for 60
    // frames, from 490 to 550, so a smaller change, more than 100 back, is asked of it.
    const float start = 80, afterRight = atRight["m_fHeroX"], afterLeft = atLeft["m_fHeroX"];
    EXPECT_GT(afterRight, start + 200) << "D walked right";
    EXPECT_LT(afterLeft, afterRight - 100) << "A walked back left";
    EXPECT_EQ(atLeft["m_fFacing"], -1);
}

TEST_F(RunnerTest, TheSeedChangesTheRunAndTheSameSeedRepeatsIt) {
    // Level 0 through its loading screen, whose tip is drawn from the generator after the
    // start-up reseed from the clock.
    auto dumpOf = [&](unsigned seed, const std::string& name) {
        const fs::path dump = dir / (name + ".json");
        const std::string command =
            std::string(OUTBREAK_PROGRAM) +
            " --headless --level 0 --frames 200 --start-time 2026-12-23T10:00:00 --seed " +
            std::to_string(seed) + " --profile " + (dir / (name + "-profile")).string() + " --dump " +
            dump.string() + " 2>/dev/null";
        // This is EXPECT and not ASSERT because ASSERT returns without a value, which a lambda
        // that returns a string does not allow.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return readFile(dump);
    };
    const std::string one = dumpOf(1, "one"), ninetyNine = dumpOf(99, "ninety-nine"),
                      big = dumpOf(12345, "big");
    ASSERT_FALSE(one.empty());
    EXPECT_NE(one, ninetyNine);
    EXPECT_NE(one, big);
    EXPECT_NE(ninetyNine, big);
    // The repeat has its own name, so it starts from a new profile and writes a new dump; the
    // match cannot come from files of the earlier run.
    EXPECT_EQ(dumpOf(99, "ninety-nine-again"), ninetyNine);
}

TEST_F(RunnerTest, BackgroundStopsTheFramesAndScreenshotsStillWork) {
    const fs::path script = dir / "bg.script";
    std::ofstream(script) << "10 background\n20 screenshot " << (dir / "paused.png").string() << "\n20 dump "
                          << (dir / "paused.json").string() << "\n30 foreground\n";
    hosts::HostOptions o = demoRun("bg");
    o.inputScript = script.string();
    o.frames = 40;
    // The smaller size lets the checks below show that both pictures, the script's and the one
    // asked for by option, follow the options.
    o.width = 200, o.height = 120;
    o.screenshots = {{35, (dir / "after.png").string()}};
    ASSERT_EQ(hosts::runHeadless(o), 0);
    const auto paused = nlohmann::json::parse(readFile(dir / "paused.json"));
    // Frames 0 to 9 ran, and the background event of frame 10 took effect before that frame could
    // count. The script is still read while paused, or the dump at frame 20 and the foreground at
    // 30 would not happen.
    EXPECT_EQ(paused["directorFrames"], 10);
    EXPECT_EQ(paused["audio"]["music"]["state"], "paused");
    const auto end = nlohmann::json::parse(readFile(dir / "bg.json"));
    // The host's own frame count goes on through the pause and reaches 40, while the director's
    // stands still for 20 frames.
    EXPECT_EQ(end["frame"], 40);
    EXPECT_EQ(end["directorFrames"], 20);  // 0..9 and 30..39
    EXPECT_EQ(end["audio"]["music"]["state"], "playing");
    for (const char* name : {"paused.png", "after.png"}) {
        hosts::Image shot;
        ASSERT_TRUE(hosts::readPng((dir / name).string(), shot)) << name;
        EXPECT_EQ(shot.width, 200);
        EXPECT_EQ(shot.height, 120);
    }
}

// The frame with the quit is still played in full: frames 0 to 24 make 25, although the options
// ask for 300. The dump at the end is written all the same.
TEST_F(RunnerTest, QuitEndsTheRunAfterItsFrame) {
    const fs::path script = dir / "quit.script";
    std::ofstream(script) << "24 quit\n";
    hosts::HostOptions o = demoRun("quit");
    o.inputScript = script.string();
    ASSERT_EQ(hosts::runHeadless(o), 0);
    const auto dump = nlohmann::json::parse(readFile(dir / "quit.json"));
    EXPECT_EQ(dump["frame"], 25);
    EXPECT_EQ(dump["directorFrames"], 25);
}

TEST_F(RunnerTest, ProgramExitCodes) {
    const std::string program = OUTBREAK_PROGRAM;
    const fs::path bad = dir / "bad.script";
    std::ofstream(bad) << "0 back\n1 fly away\n";
    const std::string err = (dir / "err.txt").string();
    // The env text goes in front of the program with nothing between them, so it must end in a
    // space.
    auto run = [&](const std::string& args, const std::string& env = "") {
        // The error file is overwritten by each call, so a message has to be read before the next
        // run.
        const int status = std::system((env + program + " " + args + " >/dev/null 2>" + err).c_str());
        // system() returns a wait status, not the exit code itself. A program ended by a signal
        // gives -1, which matches none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("--bogus"), 2);
    EXPECT_NE(readFile(err).find("unknown option '--bogus'"), std::string::npos);
    EXPECT_EQ(
        run("--headless --demo --frames 5 --profile " + (dir / "p").string() + " --input " + bad.string()),
        2);
    // The message carries the script's name and line: the first line is valid, the second holds
    // the unknown verb.
    EXPECT_NE(readFile(err).find("bad.script:2: unknown verb 'fly'"), std::string::npos);
    EXPECT_EQ(run("--help"), 0);
    EXPECT_EQ(run("--headless --demo --frames 3 --profile " + (dir / "p").string()), 0);

    // Bad input is refused with the reason and exit code 2, before anything starts.
    struct Refused {
        const char* args;
        const char* message;
    };
    // The levels 999 and -1 lie on either side of the range from 0 to 29.
    for (const auto& c : {Refused{"--level 999", "--level: '999' is not a level from 0 to 29"},
                          Refused{"--headless --level -1", "--level: '-1' is not a level from 0 to 29"},
                          Refused{"--assets /nonexistent", "--assets: '/nonexistent' is not a folder"}}) {
        EXPECT_EQ(run(c.args), 2) << c.args;
        EXPECT_NE(readFile(err).find(c.message), std::string::npos) << c.args << ": " << readFile(err);
    }
    // --help names the ranges.
    std::system((program + " --help >" + err).c_str());
    // The help text goes to standard output, which run() throws away, so the command above sends
    // that stream to the file.
    EXPECT_NE(readFile(err).find("level L, 0 to 29"), std::string::npos);
    EXPECT_NE(readFile(err).find("0 normal (default), 1 hell"), std::string::npos);

    // The window without a display says so and ends, instead of running unseen.
    EXPECT_EQ(run("--profile " + (dir / "p").string(),
                  "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 "),
              1);
    // The timeout keeps the test from hanging if the program does run on. It would then end with
    // timeout's own code, 124, and not the 1 expected here.
    EXPECT_NE(readFile(err).find("no display; use --headless"), std::string::npos) << readFile(err);
}

}  // namespace
