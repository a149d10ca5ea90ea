// Story dialogue over a battle: when it opens, what a line shows, typing and taps, the skip
// button, the end dialogue's way to the victory, and lines the layer must not trust.
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "game/data/items_configs.h"
#include "game/story/plot_layer.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

// Lines for levels the shipped plot.xml leaves silent (maps 5, 9 and 11 are levels 4, 8, 10).
const char* kLines = R"(<config>
  <plot id="9001" map="5" name="Hero" speaker="hero" direction="0" time="1" info="Hi there"/>
  <plot id="9003" map="5" name="Doctor" speaker="doctor" direction="1" time="1" info="Go"/>
  <plot id="9002" map="5" name="Radio" speaker="" direction="0" time="1" info="Static"/>
  <plot id="9004" map="5" name="Hero" speaker="hero" direction="0" time="2" info="Done"/>
  <plot id="9005" map="5" name="Doctor" speaker="doctor" direction="1" time="2" info="Yes"/>
  <plot id="9010" map="9" name="Nobody" speaker="hero" direction="0" time="2" info=""/>
  <plot id="9011" map="9" name="Nobody" speaker="hero" direction="0" time="2" info=""/>
  <plot id="9020" map="11" name="Sneaky" speaker="../../config/plot" direction="0" time="1" info="A"/>
  <plot id="9021" map="11" name="Lost" speaker="nobody_here" direction="1" time="1" info="B"/>
  <plot id="9022" map="11" name="Slash" speaker="a/b" direction="0" time="1" info="C"/>
</config>)";

// The constructor hands kLines to the plot table, so the lines are in place before a test calls
// Start. A level index is one below the map id: Start(4) plays the lines of map 5, Start(8) those
// of map 9 and Start(10) those of map 11.
class PlotTest : public BattleTest {
  protected:
    PlotTest() {
        ItemsConfigs::GetInstance()->initFromMemory(ConfigTable::Plot, kLines, std::strlen(kLines));
    }
    /// Runs frames until the dialogue is open (at most `frames`); the frames it took.
    int StepUntilOpen(int frames) {
        // The check comes before the step, so 0 means the dialogue was already open. Nothing is
        // checked after the last step: a dialogue that opens on step 120 of 120 still gives -1.
        for (int i = 0; i < frames; ++i) {
            if (PlotLayer::Current() && PlotLayer::Current()->IsOpen()) return i;
            h.step();
        }
        return -1;
    }
    void StepSeconds(float s) {
        // Frames are counted at 60 a second. Adding 0.5 before the cast rounds to the nearest
        // frame, so a float product just under a whole number does not lose one; 1.5 s is 90
        // steps.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) h.step();
    }
};

TEST_F(PlotTest, StartLinesOpenASecondInPauseTheBattleAndPlayInIdOrder) {
    CGameControler* c = Start(4);
    ASSERT_TRUE(c->IsPlot(0, 1));
    EXPECT_FALSE(c->IsPlot(4, 3)) << "only moments 1 and 2 exist";
    const int frames = StepUntilOpen(120);
    ASSERT_GE(frames, 0) << "the start dialogue never opened";
    // The count is the steps run since Start returned, so 56 to 62 pass.
    EXPECT_NEAR(frames, 59, 3) << "a second after the start";
    PlotLayer* plot = PlotLayer::Current();
    EXPECT_TRUE(c->m_bPaused);
    EXPECT_EQ(plot->parent(), c->parent()) << "over the battle's scene";
    EXPECT_EQ(plot->zOrder(), 1000);

    std::vector<uint32_t> ids;
    // Current() is tested before plot is used, because the last tap takes the layer away and the
    // raw pointer must not be read after that. The guard of 50 makes a dialogue that never
    // advances fail on the ids below instead of hanging the run.
    for (int guard = 0; guard < 50 && PlotLayer::Current() && plot->IsOpen(); ++guard) {
        ids.push_back(plot->CurrentLine()->id);
        EXPECT_TRUE(c->m_bPaused) << "paused until the last line is gone";
        StepSeconds(1.5f);  // typed to the end
        ASSERT_TRUE(plot->LineDone());
        EXPECT_EQ(plot->ShownText(), plot->FullText());
        plot->Tap();
    }
    // The table lists 9003 ahead of 9002, so this order shows sorting by id. 9004 and 9005 belong
    // to moment 2 and must stay out.
    EXPECT_EQ(ids, (std::vector<uint32_t>{9001, 9002, 9003}));
    EXPECT_EQ(PlotLayer::Current(), nullptr) << "the layer is gone";
    EXPECT_FALSE(c->m_bPaused);
    EXPECT_FALSE(c->m_bBattleEnded) << "a start dialogue does not end the battle";
    EXPECT_FALSE(c->PlotToJson()["open"]);
}

// The three start lines cover the three layouts: speaker on the left, no speaker, speaker on the
// right. Tap() is called directly with no frame run on the new line, and one call is expected to
// move on; the tap that first completes a half-typed line has its own test below.
TEST_F(PlotTest, ALineShowsItsSpeakerMirroredOnTheRightAndNoPortraitWithoutSpeaker) {
    Start(4);
    ASSERT_GE(StepUntilOpen(120), 0);
    PlotLayer* plot = PlotLayer::Current();
    // Line 1: left speaker with portrait and name frame.
    ASSERT_NE(plot->m_pPortrait, nullptr);
    ASSERT_NE(plot->m_pNameFrame, nullptr);
    EXPECT_EQ(plot->m_pPortrait->position().x, -245);
    EXPECT_EQ(plot->m_pNameLabel->text(), "Hero");
    EXPECT_EQ(plot->m_pNameLabel->position().x, -55);
    // The skip button sits opposite the speaker: 685 here and 115 for a right-hand line, both 285
    // away from x 400.
    EXPECT_EQ(plot->m_pSkipMenu->position().x, 685);
    EXPECT_EQ(plot->getChildByTag(PlotLayer::kBackdropTag) != nullptr, true);
    // Line 2: no speaker: neither portrait nor name frame, the name label stays.
    plot->Tap();
    EXPECT_EQ(plot->m_pPortrait, nullptr);
    EXPECT_EQ(plot->m_pNameFrame, nullptr);
    // Asserted, not just expected, since the next line reads through the pointer.
    ASSERT_NE(plot->m_pNameLabel, nullptr);
    EXPECT_EQ(plot->m_pNameLabel->text(), "Radio");
    // Line 3: on the right, mirrored.
    plot->Tap();
    ASSERT_NE(plot->m_pPortrait, nullptr);
    EXPECT_EQ(plot->m_pPortrait->position().x, 245);
    // Mirroring is a negative x scale together with the changed sign of the position: -245 becomes
    // 245, and the name goes from -55 to 55.
    EXPECT_EQ(plot->m_pPortrait->scaleX(), -1);
    EXPECT_EQ(plot->m_pNameFrame->scaleX(), -1);
    EXPECT_EQ(plot->m_pNameLabel->position().x, 55);
    EXPECT_EQ(plot->m_pSkipMenu->position().x, 115);
    EXPECT_EQ(plot->m_pTextLabel->position().x, -50);
}

TEST_F(PlotTest, ATapWhileTypingCompletesTheLineAndTheNextTapMovesOn) {
    CGameControler* c = Start(4);
    ASSERT_GE(StepUntilOpen(120), 0);
    PlotLayer* plot = PlotLayer::Current();
    StepSeconds(0.25f);
    // After 15 frames the line must be partly typed, 1 to 7 of the 8 characters of "Hi there". A
    // typing speed outside that range would leave the tap below nothing to complete.
    ASSERT_GT(plot->TypedCount(), 0);
    ASSERT_LT(plot->TypedCount(), 8);
    EXPECT_NE(plot->ShownText(), "Hi there");
    // A real tap on the screen (the layer takes it ahead of the battle).
    h.tap({400, 300}, 4);
    h.step();
    EXPECT_EQ(plot->ShownText(), "Hi there");
    EXPECT_EQ(plot->LineIndex(), 0);
    // Half a second more would show a typing timer that went on after the tap and cut the text
    // back to its own count.
    StepSeconds(0.5f);
    EXPECT_EQ(plot->ShownText(), "Hi there") << "typing stays stopped";
    h.tap({400, 300}, 4);
    h.step();
    EXPECT_EQ(plot->LineIndex(), 1);
    EXPECT_EQ(c->PlotToJson()["id"], 9002);
    EXPECT_EQ(c->PlotToJson()["speaker"], "");
}

TEST_F(PlotTest, TheSkipButtonClosesTheStartDialogueAndResumes) {
    CGameControler* c = Start(4);
    ASSERT_GE(StepUntilOpen(120), 0);
    PlotLayer* plot = PlotLayer::Current();
    // The skip item's centre, in the layer's space (the menu has no offset of its own).
    const engine::Vec2 at = plot->m_pSkipMenu->position();
    // Goes through the touch input instead of calling Skip(), so the button's place and its wiring
    // are tested too.
    h.tap(at, 4);
    h.step();
    h.step();
    EXPECT_EQ(PlotLayer::Current(), nullptr);
    EXPECT_FALSE(c->m_bPaused);
    EXPECT_FALSE(c->m_bBattleEnded);
}

// The end of the victory countdown, as the timer reaches it.
void EndCountdown(CGameControler* c) {
    c->m_bWinCountdown = true;
    // One frame is left, so the caller's next h.step() ends the countdown.
    c->m_iWinFrames = 1;
}

TEST_F(PlotTest, EndLinesPlayBeforeTheVictoryByTapsOrBySkipping) {
    // Both ways out run on a battle of their own, as the win count has to start from 0.
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skip button" : "taps");
        CGameControler* c = Start(4);
        ASSERT_GE(StepUntilOpen(120), 0);
        // The start dialogue is put away first, so the layer found after the countdown can only be
        // the end dialogue.
        PlotLayer::Current()->Skip();
        h.step();
        EndCountdown(c);
        h.step();
        PlotLayer* plot = PlotLayer::Current();
        ASSERT_NE(plot, nullptr) << "the end dialogue opens";
        EXPECT_EQ(plot->Moment(), 2);
        EXPECT_EQ(c->m_iWinCalls, 0) << "no victory before the dialogue is over";
        EXPECT_TRUE(c->m_bPaused);
        if (skip) {
            plot->Skip();
        } else {
            // Map 5 has two end lines, 9004 and 9005: the first tap moves to "Yes", the second
            // goes past the last line and closes the layer.
            plot->Tap();
            plot->Tap();
        }
        EXPECT_EQ(PlotLayer::Current(), nullptr);
        // No frame runs between the closing call and this check, so the victory has to come from
        // within Tap() or Skip() itself.
        EXPECT_EQ(c->m_iWinCalls, 1) << "the victory follows the dialogue, once";
        // Nothing later wins again.
        c->Win(0);
        EXPECT_EQ(c->m_iWinCalls, 1);
    }
}

TEST_F(PlotTest, AskingForTheEndDialogueAgainWhileItPlaysNeitherWinsNorOpensASecond) {
    CGameControler* c = Start(4);
    ASSERT_GE(StepUntilOpen(120), 0);
    PlotLayer::Current()->Skip();
    h.step();
    // Called directly, without the countdown, to show that the guard against a second dialogue
    // lies in ShowEndStory and not in the timer.
    c->ShowEndStory();
    PlotLayer* plot = PlotLayer::Current();
    ASSERT_NE(plot, nullptr);
    for (int i = 0; i < 3; ++i) c->ShowEndStory();  // as the boss box does, frame after frame
    h.step();
    EXPECT_EQ(PlotLayer::Current(), plot);
    int layers = 0;
    // Dialogues are added to the battle's scene, beside the battle layer, so they are counted
    // among the parent's children. The comparison adds 1 for a match and 0 otherwise.
    for (const auto& child : c->parent()->children()) layers += std::string(child->kind()) == "PlotLayer";
    EXPECT_EQ(layers, 1) << "one end dialogue";
    EXPECT_EQ(c->m_iWinCalls, 0) << "the victory waits for the dialogue";
    plot->Skip();
    EXPECT_EQ(c->m_iWinCalls, 1);
}

// Map 9 has two end lines, both with an empty info. They count as no dialogue, so the single step
// that ends the countdown must win directly instead of opening a blank layer.
TEST_F(PlotTest, EndLinesWithoutTextWinAtOnce) {
    CGameControler* c = Start(8);
    EXPECT_FALSE(c->IsPlot(0, 2));
    EndCountdown(c);
    h.step();
    EXPECT_EQ(PlotLayer::Current(), nullptr);
    EXPECT_EQ(c->m_iWinCalls, 1);
}

TEST_F(PlotTest, ASpeakerThatIsNotAPlainNameOrHasNoPictureShowsTheLineWithoutPortrait) {
    // Separators, dots, a colon and the empty name are refused; letters, digits, underscore and
    // hyphen pass. An empty speaker is still valid in a line, it only means no portrait.
    for (const char* bad : {"../../config/plot", "a/b", "a\\b", "..", "", "x.png", "C:evil"})
        EXPECT_FALSE(PlotLayer::IsSafeSpeaker(bad)) << bad;
    EXPECT_TRUE(PlotLayer::IsSafeSpeaker("boss_2-b"));

    Start(10);
    ASSERT_GE(StepUntilOpen(120), 0);
    PlotLayer* plot = PlotLayer::Current();
    // The names follow the id order 9020 to 9022. "Sneaky" and "Slash" have speakers the name
    // check refuses, while "Lost" has a plain name with no picture. The tap after the third line
    // closes the layer, hence the null check after the loop.
    for (const char* name : {"Sneaky", "Lost", "Slash"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(plot->m_pNameLabel, nullptr);
        EXPECT_EQ(plot->m_pNameLabel->text(), name);
        EXPECT_EQ(plot->m_pPortrait, nullptr);
        EXPECT_NE(plot->m_pTextLabel, nullptr) << "the line itself shows";
        plot->Tap();
    }
    EXPECT_EQ(PlotLayer::Current(), nullptr);
}

TEST_F(PlotTest, NoLinesMeansNoDialogueAndAnEmptyLayerPausesNothing) {
    CGameControler* c = Start(14);  // map 15: silent
    EXPECT_FALSE(c->IsPlot(0, 1));
    // A negative result is the expected one here: the dialogue stayed closed for the 120 frames.
    EXPECT_LT(StepUntilOpen(120), 0);
    // A layer made for a map without lines is never added to the scene. Tapping or skipping it
    // must neither pause the battle nor count as a finished end dialogue, so the win count stays
    // 0.
    engine::RefPtr<PlotLayer> empty = PlotLayer::create(15, 1);
    EXPECT_FALSE(empty->IsOpen());
    EXPECT_FALSE(c->m_bPaused);
    empty->Tap();
    empty->Skip();
    EXPECT_EQ(c->m_iWinCalls, 0);
}

TEST_F(PlotTest, AnOlderDialogueGoingAwayLeavesTheNewerOneCurrent) {
    h.run(engine::Scene::create());
    engine::RefPtr<PlotLayer> older = PlotLayer::create(5, 1);
    engine::RefPtr<PlotLayer> newer = PlotLayer::create(5, 2);
    ASSERT_EQ(PlotLayer::Current(), newer.get());
    // Dropping the reference destroys the older layer. Its cleanup may clear the current pointer
    // only if that still points to itself; otherwise the newer dialogue would be lost here.
    older.reset();
    EXPECT_EQ(PlotLayer::Current(), newer.get());
    newer.reset();
    EXPECT_EQ(PlotLayer::Current(), nullptr);
}

TEST_F(PlotTest, WithoutABattleTheDialogueStillClosesCleanly) {
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    // The RefPtr keeps the layer alive after Skip() takes it out of the scene, so its state can
    // still be read below. Moment 2 is the one that would lead to a victory, and here there is no
    // battle to win.
    engine::RefPtr<PlotLayer> plot = PlotLayer::create(5, 2);
    scene->addChild(plot, 1000);
    ASSERT_TRUE(plot->IsOpen());
    plot->Skip();
    EXPECT_FALSE(plot->IsOpen());
    EXPECT_EQ(plot->parent(), nullptr);
}

// --- the character tip of levels 1 and 13 ----------------------------------------------------------

int NpcVoices(engine::Harness& h) {
    int n = 0;
    // Counts the plays since the log was last cleared, which is why the tests below call
    // clearLog() between cases.
    for (const auto& play : h.audio().effectPlays()) n += play.file == "MS3/NPCTalk.mp3";
    return n;
}

TEST_F(PlotTest, LevelsOneAndThirteenOpenWithTheCharacterTipWhichGoesByItself) {
    for (int level : {1, 13}) {
        SCOPED_TRACE("level " + std::to_string(level));
        CGameControler* c = Start(level);
        engine::Node* box = c->getChildByTag(197);
        ASSERT_NE(box, nullptr) << "the tip box on the battle layer";
        EXPECT_EQ(box->zOrder(), 10);
        EXPECT_EQ(box->position().x, 400);
        EXPECT_EQ(box->position().y, 240);
        EXPECT_EQ(box->anchorPoint().x, 0);
        ASSERT_EQ(box->children().size(), 2u) << "the character and his line";
        EXPECT_EQ(box->children()[0]->position().x, 50);
        EXPECT_EQ(box->children()[0]->position().y, 67);
        EXPECT_EQ(box->children()[1]->position().x, 17);
        EXPECT_EQ(box->children()[1]->position().y, 11);
        EXPECT_EQ(c->NpcTipToJson()["shown"], true);
        // Target kind 1: two lines of 3 s, his voice with each; the box goes 3 s after the last.
        EXPECT_EQ(NpcVoices(h), 1);
        // 3.1 s is just past the second line at 3 s. The waits add up to 8.6 s and then 9.1 s,
        // either side of the box's end at 2 * 3 + 3 = 9 s.
        StepSeconds(3.1f);
        EXPECT_EQ(NpcVoices(h), 2);
        StepSeconds(5.5f);
        EXPECT_EQ(NpcVoices(h), 2);
        EXPECT_NE(c->getChildByTag(197), nullptr) << "still there at 8.6 s";
        StepSeconds(0.5f);
        EXPECT_EQ(c->getChildByTag(197), nullptr) << "gone 9 s after the start";
        EXPECT_EQ(c->NpcTipToJson()["shown"], false);
        h.audio().clearLog();
    }
}

TEST_F(PlotTest, TheTipSaysALineByTargetKindAndOnlyOnItsLevels) {
    struct Case {
        int kind, lines;
    };
    for (const Case k : {Case{2, 3}, Case{3, 2}, Case{5, 0}}) {
        SCOPED_TRACE("target kind " + std::to_string(k.kind));
        CGameControler* c = Start(1);
        c->m_bNohurt = true;  // the hero stands still among the monsters for 12 s
        // Start(1) has already put up a tip for the level's own target kind. Its box and its voice
        // in the log are removed, so what is found below comes from the NPCTalkStart() call alone.
        c->removeChildByTag(197);
        h.audio().clearLog();
        c->m_iTargetKind[0] = k.kind;
        c->NPCTalkStart();
        engine::Node* box = c->getChildByTag(197);
        ASSERT_NE(box, nullptr);
        // A kind without a line still gets the box, with the character as its only child.
        EXPECT_EQ(box->children().size(), k.lines ? 2u : 1u);
        // The box goes 3 s after the last line, at 3 * lines + 3 s. For kind 2 with three lines
        // that is 12 s, checked at 11.8 s and 12.2 s; for kind 5 it is 3 s, checked at 2.8 s and
        // 3.2 s.
        StepSeconds(3.0f * static_cast<float>(k.lines) + 2.8f);
        EXPECT_EQ(NpcVoices(h), k.lines);
        EXPECT_NE(c->getChildByTag(197), nullptr);
        StepSeconds(0.4f);
        EXPECT_EQ(c->getChildByTag(197), nullptr);
    }
    // These are the direct neighbours of levels 1 and 13, so a range check in place of an exact
    // match would show.
    for (int level : {0, 2, 12, 14})
        EXPECT_EQ(Start(level)->getChildByTag(197), nullptr) << "level " << level;
}

}  // namespace
