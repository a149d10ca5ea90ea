// The audio service: the two switches, the remembered effects volume, and the switches surviving a
// restart.

#include "engine/core/director.h"
#include "game/story/first_login.h"
#include "tests/game/app/app_fixture.h"

namespace {

using Music = engine::RecordingAudioEngine::MusicState;

// With s_VoiceOpen at 0 the play request must not reach the audio engine at all, which the empty
// call list shows. The second half pauses music that was really playing, then resumes it once with
// the switch off and once with it on; only the second resume may change the state.
TEST_F(AppTest, MusicSwitchedOffPlaysAndResumesNothing) {
    GameApp::s_VoiceOpen = 0;
    GameApp::AudioPlayBgm("MS/Music/begin.mp3", true);
    EXPECT_EQ(h.audio().musicState(), Music::Stopped);
    EXPECT_TRUE(h.audio().calls().empty());
    GameApp::s_VoiceOpen = 1;
    GameApp::AudioPlayBgm("MS/Music/begin.mp3", true);
    GameApp::AudioPause();
    EXPECT_EQ(h.audio().musicState(), Music::Paused);
    EXPECT_TRUE(h.audio().effectsPaused());
    GameApp::s_VoiceOpen = 0;
    GameApp::AudioResume();
    EXPECT_EQ(h.audio().musicState(), Music::Paused);
    GameApp::s_VoiceOpen = 1;
    GameApp::AudioResume();
    EXPECT_EQ(h.audio().musicState(), Music::Playing);
    EXPECT_FALSE(h.audio().effectsPaused());
}

// A played effect returns a positive id, so -1 cannot be mistaken for one. The count stays at 1
// because the second request never reaches the engine.
TEST_F(AppTest, EffectsSwitchedOffReturnMinusOne) {
    EXPECT_GT(GameApp::AudioPlayEffect("SoundEffect/click.mp3"), 0);
    GameApp::s_EffectOpen = 0;
    EXPECT_EQ(GameApp::AudioPlayEffect("SoundEffect/click.mp3"), -1);
    EXPECT_EQ(h.audio().effectPlays().size(), 1u);
}

// m_voice keeps the last audible effects volume while the engine itself is at 0. Here 0.7 is
// remembered by the first mute, must outlive two more mutes and a stop, and is what AudioSwitch
// gives back to the engine.
TEST_F(AppTest, MutingTwiceKeepsTheAudibleVolume) {
    h.audio().setEffectsVolume(0.7f);
    GameApp::s_VoiceOpen = 0;
    GameApp::AudioSetVoice();
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 0);
    EXPECT_FLOAT_EQ(GameApp::m_voice, 0.7f);
    GameApp::AudioSetVoice();  // already silent: 0 must not be remembered
    GameApp::AudioStopBgm();
    GameApp::AudioSetVoice();
    EXPECT_FLOAT_EQ(GameApp::m_voice, 0.7f);
    GameApp::AudioSwitch();  // music back on
    EXPECT_EQ(GameApp::s_VoiceOpen, 1);
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 0.7f);
}

// The argument is the new state of the switch: true means on. Each call must both act on the
// engine at once and write "0" or "1" to the store, under "d" for music and "effect" for effects.
TEST_F(AppTest, SettingsSwitchesApplyAndSave) {
    GameApp::AudioPlayBgm("MS/Music/begin.mp3", true);
    GameApp::StopMusic(false);
    EXPECT_EQ(h.audio().musicState(), Music::Stopped);
    EXPECT_FLOAT_EQ(h.audio().musicVolume(), 0);
    EXPECT_EQ(h.store().get("d"), "0");
    GameApp::StopMusic(true);
    EXPECT_EQ(h.audio().musicState(), Music::Playing) << "the music restarts from its beginning";
    EXPECT_FLOAT_EQ(h.audio().musicVolume(), 0.5f);
    EXPECT_EQ(h.store().get("d"), "1");

    GameApp::StopEffect(false);
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 0);
    EXPECT_EQ(h.store().get("effect"), "0");
    GameApp::StopEffect(true);
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), GameApp::m_voice);
    EXPECT_EQ(h.store().get("effect"), "1");
}

TEST_F(AppTest, MusicSwitchSavedAsOffSurvivesARestart) {
    // First run: a returning player switches the music off in the settings.
    h.store().set("f", "20");
    GameApp::StopMusic(false);
    ASSERT_EQ(h.store().get("d"), "0");

    // Second run: the same store, a fresh process state.
    engine::Director::reset();
    // The store in the harness is kept on purpose, as it stands for what survives on the device.
    // The statics, the effects volume and the audio log belong to the process, so they are put
    // back by hand.
    GameApp::ResetProfile();
    h.audio().setEffectsVolume(1);
    h.audio().clearLog();
    GameApp app;
    app.applicationDidFinishLaunching();
    EXPECT_TRUE(h.audio().isMusicPlaying()) << "start-up knows only the tutorial step: the comic plays";
    h.step(7);
    h.tap({400, 240});  // skip the comic
    // StepUntil gives -1 when its limit runs out, so a positive result means the saved "off" was
    // loaded within 2000 frames.
    ASSERT_GT(StepUntil([&] { return GameApp::s_VoiceOpen == 0; }), 0);
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 0) << "after the first-load step the effects are silent";
    EXPECT_FALSE(h.audio().isMusicPlaying()) << "and the comic's music has stopped";
    // The extra frames give the main menu time to appear, so music started late would be caught
    // too.
    h.step(120);
    EXPECT_FALSE(h.audio().isMusicPlaying()) << "the main menu plays no music";
    EXPECT_EQ(h.store().get("d"), "0");
}

TEST_F(AppTest, BackgroundStopsTheLoopAndPausesForegroundResumesWhateverTheSwitches) {
    GameApp app;
    h.run(engine::Scene::create());
    GameApp::AudioPlayBgm("MS/Music/begin.mp3", true);
    app.applicationDidEnterBackground();
    EXPECT_FALSE(engine::director().isAnimating());
    EXPECT_EQ(h.audio().musicState(), Music::Paused);
    EXPECT_TRUE(h.audio().effectsPaused());
    // Switching off while in the background shows that the return to the foreground ignores the
    // switch, whereas AudioResume leaves music paused when s_VoiceOpen is 0.
    GameApp::s_VoiceOpen = 0;
    app.applicationWillEnterForeground();
    EXPECT_TRUE(engine::director().isAnimating());
    EXPECT_EQ(h.audio().musicState(), Music::Playing);
    EXPECT_FALSE(h.audio().effectsPaused());
}

}  // namespace
