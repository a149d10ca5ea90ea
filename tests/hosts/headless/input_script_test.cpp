// Input scripts: what each line means, and errors that name the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/input_recorder.h"
#include "hosts/headless/input_script.h"

#include <unistd.h>

#include <filesystem>

namespace {

using hosts::ScriptEvent;
using Verb = ScriptEvent::Verb;

// Each event's frame number equals its index in s.events, because the lines with verbs are
// numbered 0 to 13 in file order. The comment line and the blank line yield no event, and the last
// line has no newline, so the parser must also take a final line that just ends.
TEST(InputScript, ReadsEveryVerb) {
    const char* text =
        "# a comment line\n"
        "\n"
        "0 down 2 10.5 20\n"
        "1 move 2 11 21   # trailing comment\n"
        "2 up 2 12 22\r\n"
        "3 tap 400 150\n"
        "4 key LEFT down\n"
        "5 key j up\n"
        "6 back\n"
        "7 text hello # world\n"
        "8 host CommandID=101;0\n"
        "9 background\n"
        "10 foreground\n"
        "11 screenshot out/a.png\n"
        "12 dump out/a.json\n"
        "13 quit";
    auto s = hosts::parseInputScript(text, "t.script");
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(s.events.size(), 14u);
    const auto& e = s.events;
    EXPECT_EQ(e[0].verb, Verb::Down);
    EXPECT_EQ(e[0].id, 2);
    EXPECT_EQ(e[0].at, (engine::Vec2{10.5f, 20}));
    EXPECT_EQ(e[0].line, 3);
    EXPECT_EQ(e[1].verb, Verb::Move);
    // This line ends in \r\n. If the carriage return stayed on the last word, "22" would no longer
    // read as a clean number.
    EXPECT_EQ(e[2].at, (engine::Vec2{12, 22}));
    EXPECT_EQ(e[3].verb, Verb::Tap);
    EXPECT_EQ(e[4].key, hosts::ControlKey::Left);
    EXPECT_TRUE(e[4].pressed);
    // Keys map to controls, not letters: j comes back as Fire, just as LEFT comes back as Left.
    EXPECT_EQ(e[5].key, hosts::ControlKey::Fire);
    EXPECT_FALSE(e[5].pressed);
    EXPECT_EQ(e[6].verb, Verb::Back);
    EXPECT_EQ(e[7].text, "hello # world");  // free text keeps '#'
    EXPECT_EQ(e[8].text, "CommandID=101;0");
    EXPECT_EQ(e[9].verb, Verb::Background);
    EXPECT_EQ(e[10].verb, Verb::Foreground);
    EXPECT_EQ(e[11].text, "out/a.png");
    EXPECT_EQ(e[12].verb, Verb::Dump);
    EXPECT_EQ(e[13].verb, Verb::Quit);
    EXPECT_EQ(e[13].frame, 13);
}

TEST(InputScript, SortsByFrameKeepingFileOrderWithinAFrame) {
    auto s = hosts::parseInputScript("5 back\n1 text b\n5 text a\n1 text c\n", "t");
    ASSERT_TRUE(s.ok);
    std::vector<std::pair<int, int>> order;
    for (const auto& e : s.events) order.emplace_back(e.frame, e.line);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 2}, {1, 4}, {5, 1}, {5, 3}}));
}

// The runner's walk: each frame gets its own events in file order (equal frames included, frames
// without events get none), and a tap lifts in the frame after it went down.
TEST(InputScript, TheCursorHandsEachFrameItsEventsAndLiftsTapsOneFrameLater) {
    auto s = hosts::parseInputScript(
        "2 tap 1 1\n"
        "0 back\n"
        "2 text second\n"
        "2 tap 2 2\n"
        "3 tap 3 3\n"
        "0 host first\n"
        "6 quit\n",
        "t.script");
    ASSERT_TRUE(s.ok) << s.error;
    hosts::ScriptCursor cursor(s.events);
    std::vector<std::string> seen;
    for (int frame = 0; frame < 8; ++frame) {
        // The cursor is moved on first in each frame; events() and tapsToLift() then answer for
        // that frame. The loop runs past the quit in frame 6, since here a quit is an event like
        // the others and does not stop the walk.
        cursor.advance(frame);
        for (const ScriptEvent& ev : cursor.events())
            seen.push_back(std::to_string(frame) + " " + hosts::verbName(ev.verb) + " " +
                           (ev.verb == Verb::Tap ? std::to_string(int(ev.at.x)) : ev.text));
        // Lifts are noted after the frame's own events, which is why "3 tap 3" stands before "3
        // lift 1" in the expected list.
        for (const ScriptEvent* tap : cursor.tapsToLift())
            seen.push_back(std::to_string(frame) + " lift " + std::to_string(int(tap->at.x)));
    }
    // Frame 3 brings its own tap and lifts both taps of frame 2. The tap of frame 3 lifts in frame
    // 4, although the script has no line for frame 4. Entries such as "0 back " end in a space
    // because those events have no text.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"0 back ", "0 host first", "2 tap 1", "2 text second", "2 tap 2",
                                        "3 tap 3", "3 lift 1", "3 lift 2", "4 lift 3", "6 quit "}));
    EXPECT_TRUE(cursor.done());
}

// A single bad line fails the whole script. The message opens with the name passed to the parser
// and the line number, here "s:2:" or the like.
TEST(InputScript, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Several cases sit right at an edge: 4294967296 is 2^32, one more than 32 unsigned bits can
    // hold, and level 30 is one past the last level. "nan" is refused, though common number
    // readers accept it. Lines starting with "#@" are settings and are checked, unlike plain "#"
    // comments.
    const Case cases[] = {
        {"0 back\nx tap 1 2\n", "s:2: 'x' is not a frame number"},
        {"-1 back\n", "s:1: '-1' is not a frame number"},
        {"3\n", "s:1: a verb is missing"},
        {"0 back\n\n# c\n3 jump\n", "s:4: unknown verb 'jump'"},
        {"1 down 1 2\n", "s:1: down takes ID X Y"},
        {"1 down a 1 2\n", "s:1: 'a' is not a touch id"},
        {"1 move 1 x 2\n", "s:1: the position must be two numbers"},
        {"1 tap 1 nan\n", "s:1: the position must be two numbers"},
        {"1 key q down\n", "s:1: unknown key 'q'"},
        {"1 key j pressed\n", "s:1: a key goes 'down' or 'up'"},
        {"1 back now\n", "s:1: back takes nothing"},
        {"1 text\n", "s:1: text needs a text"},
        {"1 screenshot\n", "s:1: screenshot takes FILE"},
        {"1 tap 1 2 3\n", "s:1: tap takes X Y"},
        {"1 cancel\n", "s:1: cancel takes ID"},
        {"#@ seed -4\n", "s:1: '-4' is not a seed"},
        {"#@ seed 4294967296\n", "s:1: '4294967296' is not a seed"},
        {"0 back\n#@ level 30\n", "s:2: '30' is not a level"},
        {"#@ speed 2\n", "s:1: unknown setting 'speed'"},
        {"#@ frames 1 2\n", "s:1: a setting takes one value"},
    };
    for (const Case& c : cases) {
        auto s = hosts::parseInputScript(c.text, "s");
        EXPECT_FALSE(s.ok) << c.text;
        // rfind with position 0 can match only at the start, so this tests a prefix: the message
        // may go on after the expected part.
        EXPECT_EQ(s.error.rfind(c.error, 0), 0u) << c.text << " gave: " << s.error;
        EXPECT_TRUE(s.events.empty());
    }
}

TEST(InputScript, ARecordingWrittenByTheWindowReadsBackAsItsEventsAndSettings) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("outbreak-rec-" + std::to_string(::getpid()) + ".txt"))
            .string();
    {
        // The recorder lives only in this block, so it is gone before the file is read back.
        hosts::InputRecorder rec;
        std::string error;
        // The seed is above 2147483647, so it would not survive a trip through a signed 32-bit
        // int. The start time ends in 123 milliseconds, which rounding to whole seconds would
        // lose.
        ASSERT_TRUE(rec.start(
            path, {.seed = 4000000000u, .startTimeMs = 1798146000123, .level = 7, .difficulty = 1}, error))
            << error;
        // No frame has been set yet, and the events come back in frame 0. One third has no exact
        // decimal form, so it returns unchanged only if enough digits are written.
        rec.touchDown(0, {400.25f, 1.0f / 3});
        rec.key(hosts::ControlKey::Left, true);
        rec.setFrame(12);
        // An event takes one script line, so the line break inside the text has to become a space:
        // it reads back as "two lines".
        rec.text("two\nlines");
        rec.touchCancelled(0);
        rec.key(hosts::ControlKey::Back, false);
        rec.deleteBackward();
        rec.setFrame(40);
        rec.background();
        // The end frame returns as the frames setting, 41, and adds no event to the list.
        rec.finish(41);
    }
    auto s = hosts::loadInputScript(path);
    // Removed before the first assertion, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.settings.seed, 4000000000u);
    EXPECT_EQ(s.settings.startTimeMs, 1798146000123);
    EXPECT_EQ(s.settings.level, 7);
    EXPECT_EQ(s.settings.difficulty, 1);
    EXPECT_EQ(s.settings.frames, 41);
    std::vector<std::string> seen;
    for (const ScriptEvent& e : s.events)
        seen.push_back(std::to_string(e.frame) + " " + hosts::verbName(e.verb) + " " + e.text);
    EXPECT_EQ(seen, (std::vector<std::string>{"0 down ", "0 key ", "12 text two lines", "12 cancel ",
                                              "12 key ", "12 backspace ", "40 background "}));
    // Positions come back to the bit; key names to their controls.
    EXPECT_EQ(s.events[0].at, (engine::Vec2{400.25f, 1.0f / 3}));
    EXPECT_EQ(s.events[1].key, hosts::ControlKey::Left);
    EXPECT_EQ(s.events[4].key, hosts::ControlKey::Back);
    EXPECT_FALSE(s.events[4].pressed);
}

TEST(InputScript, MissingFileIsAnError) {
    auto s = hosts::loadInputScript("/nonexistent/outbreak.script");
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.error.find("cannot read"), std::string::npos);
}

}  // namespace
