/*
 * Routes the game's music and effect requests to the shared audio engine, gated by two profile
 * switches. s_VoiceOpen decides whether music may start or resume, and s_EffectOpen decides
 * whether a new effect may play. The effects volume is shared state: several paths set it to 0,
 * and m_voice holds the level that later calls restore.
 */
#include "engine/audio/audio_engine.h"
#include "game/app/game_app.h"

float GameApp::m_voice = 0.5f;

void GameApp::AudioInit1() {
    for (const char* file :
         {"MS/Music/level1/1.mp3", "MS/Music/level1/2.mp3", "MS/Music/level2/1.mp3", "MS/Music/level2/2.mp3",
          "MS/Music/mainmenu/ShopAchieve.mp3", "MS/Music/mainmenu/LevelChose.mp3", "MS2/moreIndex.mp3"})
        engine::audio().preloadMusic(file);
}

void GameApp::AudioInit2() {
    engine::audio().preloadMusic("MS/Music/level2/1.mp3");
}

void GameApp::AudioPlayBgm(const std::string& file, bool loop) {
    if (s_VoiceOpen == 0) return;
    engine::audio().setEffectsVolume(m_voice);
    engine::audio().playMusic(file, loop);
}

void GameApp::AudioStopBgm() {
    engine::audio().stopMusic();
    engine::audio().stopAllEffects();
    // The zero persists after this call; AudioPlayBgm, AudioSetVoice or StopEffect(true) brings
    // back m_voice.
    engine::audio().setEffectsVolume(0);
}

void GameApp::AudioStopB() {
    engine::audio().stopMusic();
}

void GameApp::AudioPause() {
    engine::audio().pauseAllEffects();
    engine::audio().pauseMusic();
}

void GameApp::AudioResume() {
    if (s_VoiceOpen != 1) return;
    engine::audio().resumeAllEffects();
    engine::audio().resumeMusic();
}

int GameApp::AudioPlayEffect(const std::string& file) {
    if (s_EffectOpen != 1) return -1;
    return engine::audio().playEffect(file);
}

void GameApp::AudioStopEffect(int) {}

void GameApp::AudioSetVoice() {
    if (s_VoiceOpen == 1) {
        engine::audio().setEffectsVolume(m_voice);
        return;
    }
    // Remember only an audible volume: muting twice (or after AudioStopBgm) must not store 0 and
    // leave the effects silent for the rest of the run.
    float volume = engine::audio().effectsVolume();
    // For example, muting at 0.8 stores 0.8; a second mute reads 0 and keeps 0.8.
    if (volume > 0) m_voice = volume;
    engine::audio().setEffectsVolume(0);
}

void GameApp::AudioSwitch() {
    // Toggles correctly only while the switch is 0 or 1. Nothing is saved here, unlike in
    // StopMusic.
    s_VoiceOpen = 1 - s_VoiceOpen;
    AudioSetVoice();
}

void GameApp::StopEffect(bool on) {
    if (on) {
        s_EffectOpen = 1;
        engine::audio().setEffectsVolume(m_voice);
        engine::audio().resumeAllEffects();
    } else {
        s_EffectOpen = 0;
        engine::audio().stopAllEffects();
        engine::audio().setEffectsVolume(0);
    }
    // Must follow the assignment above, since the new switch value is what gets stored.
    SaveVoice();
}

void GameApp::StopMusic(bool on) {
    if (on) {
        s_VoiceOpen = 1;
        // Restarts through the engine without naming a file, so AudioPlayBgm is not involved.
        engine::audio().rewindMusic();
        engine::audio().setMusicVolume(0.5f);
    } else {
        s_VoiceOpen = 0;
        engine::audio().stopMusic();
        engine::audio().setMusicVolume(0);
    }
    SaveVoice();
}
