/*
 * Checks how the recording audio engine tracks music state, volumes and effects, how its call log
 * and JSON dump reflect them, and how audio() switches between engines. Every test builds its own
 * recording engine, so effect ids, state and log start fresh. The last test also changes the
 * shared engine behind audio(). It installs a local object by address, so it must set null again
 * before that object goes out of scope, or later calls would reach a dead engine.
 */
#include "engine/audio/audio_engine.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using State = RecordingAudioEngine::MusicState;

TEST(RecordingAudio, MusicMovesBetweenPlayingPausedAndStopped) {
    RecordingAudioEngine a;
    EXPECT_FALSE(a.isMusicPlaying());
    a.pauseMusic();  // nothing to pause
    a.resumeMusic();
    a.rewindMusic();  // no music yet: stays stopped
    EXPECT_EQ(a.musicState(), State::Stopped);

    a.playMusic("MS/Music/level1/1.mp3", true);
    EXPECT_TRUE(a.isMusicPlaying());
    EXPECT_EQ(a.musicFile(), "MS/Music/level1/1.mp3");
    EXPECT_TRUE(a.musicLoops());
    a.pauseMusic();
    EXPECT_EQ(a.musicState(), State::Paused);
    EXPECT_FALSE(a.isMusicPlaying());
    a.resumeMusic();
    EXPECT_EQ(a.musicState(), State::Playing);
    a.stopMusic();
    EXPECT_EQ(a.musicState(), State::Stopped);
    a.resumeMusic();  // a stopped track does not resume
    EXPECT_EQ(a.musicState(), State::Stopped);
    a.rewindMusic();  // but a rewind restarts it
    EXPECT_EQ(a.musicState(), State::Playing);
    // Stopping keeps the file name, which is what gives the rewind a track to restart.
    EXPECT_EQ(a.musicFile(), "MS/Music/level1/1.mp3");

    // A new track replaces both the file and the loop flag of the one still playing, with no stop
    // needed in between.
    a.playMusic("MS2/moreIndex.mp3", false);
    EXPECT_EQ(a.musicFile(), "MS2/moreIndex.mp3");
    EXPECT_FALSE(a.musicLoops());
}

TEST(RecordingAudio, VolumesAreClampedAndEffectsGetFreshIds) {
    RecordingAudioEngine a;
    EXPECT_FLOAT_EQ(a.musicVolume(), 1.f);
    EXPECT_FLOAT_EQ(a.effectsVolume(), 1.f);
    struct Case {
        float in, out;
    };
    // Values inside 0 to 1 pass unchanged, -1 is raised to 0 and 3 is lowered to 1, for music and
    // effects alike.
    for (auto [in, out] : {Case{0.5f, 0.5f}, Case{0.f, 0.f}, Case{-1.f, 0.f}, Case{3.f, 1.f}}) {
        a.setMusicVolume(in);
        a.setEffectsVolume(in);
        EXPECT_FLOAT_EQ(a.musicVolume(), out) << in;
        EXPECT_FLOAT_EQ(a.effectsVolume(), out) << in;
    }

    int first = a.playEffect("MS/Sound/gun.mp3");
    int second = a.playEffect("MS/Sound/gun.mp3");
    EXPECT_GT(first, 0);
    // Playing the same file twice must give two ids, so that one of them can be stopped on its
    // own.
    EXPECT_NE(first, second);
    a.pauseAllEffects();
    EXPECT_TRUE(a.effectsPaused());
    a.resumeAllEffects();
    EXPECT_FALSE(a.effectsPaused());
    a.pauseAllEffects();
    a.stopAllEffects();
    // Stopping all effects also clears the paused flag.
    EXPECT_FALSE(a.effectsPaused());
    // The list is a history, not a set of live effects: both plays are still there after the stop.
    ASSERT_EQ(a.effectPlays().size(), 2u);
    EXPECT_EQ(a.effectPlays()[1].id, second);
    EXPECT_EQ(a.effectPlays()[1].file, "MS/Sound/gun.mp3");
}

TEST(RecordingAudio, LogsEveryCallInOrderAndDumpsJson) {
    RecordingAudioEngine a;
    a.preloadMusic("MS/Music/level1/1.mp3");
    a.preloadMusic("MS/Music/level1/2.mp3");
    a.setEffectsVolume(0.25f);
    a.playMusic("MS/Music/level1/2.mp3", true);
    int id = a.playEffect("MS/Sound/hit.mp3");
    a.stopEffect(id);
    a.pauseMusic();
    // A new engine numbers its first effect 1, hence the stopEffect entry. The loop suffix comes
    // from the true passed to playMusic.
    EXPECT_EQ(a.calls(), (std::vector<std::string>{
                             "preloadMusic MS/Music/level1/1.mp3", "preloadMusic MS/Music/level1/2.mp3",
                             "setEffectsVolume 0.25", "playMusic MS/Music/level1/2.mp3 loop",
                             "playEffect MS/Sound/hit.mp3", "stopEffect 1", "pauseMusic"}));
    EXPECT_EQ(a.preloaded(), (std::vector<std::string>{"MS/Music/level1/1.mp3", "MS/Music/level1/2.mp3"}));

    nlohmann::json j = a.toJson();
    EXPECT_EQ(j["music"]["file"], "MS/Music/level1/2.mp3");
    EXPECT_EQ(j["music"]["loop"], true);
    EXPECT_EQ(j["music"]["state"], "paused");
    EXPECT_DOUBLE_EQ(j["effects"]["volume"].get<double>(), 0.25);
    EXPECT_EQ(j["effects"]["plays"][0]["file"], "MS/Sound/hit.mp3");
    // Two preloads, one volume change, two plays, one effect stop and one pause make 7; the reads
    // add nothing.
    EXPECT_EQ(j["calls"].size(), 7u);

    a.clearLog();
    EXPECT_TRUE(a.calls().empty());
    EXPECT_TRUE(a.effectPlays().empty());
    EXPECT_EQ(a.musicState(), State::Paused);  // the state outlives the log
}

TEST(AudioService, DefaultsToSilenceAndTakesAnInstalledEngine) {
    EXPECT_FALSE(audio().isMusicPlaying());
    audio().playMusic("x.mp3", true);  // the null engine accepts and ignores it
    EXPECT_FALSE(audio().isMusicPlaying());

    RecordingAudioEngine recording;
    setAudio(&recording);
    audio().playMusic("x.mp3", true);
    // The same call that the default engine ignored now changes the installed engine, which shows
    // that audio() forwards to it.
    EXPECT_TRUE(recording.isMusicPlaying());
    setAudio(nullptr);
    EXPECT_FALSE(audio().isMusicPlaying());
}

}  // namespace
}  // namespace engine
