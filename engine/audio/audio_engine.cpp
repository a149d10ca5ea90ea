/*
 * Keeps the audio state without touching a device: one engine holds only volumes, the other also
 * tracks music and effects and logs what was asked. Callers reach the installed engine through
 * audio(), which falls back to a silent one when none is set. In the recording engine a call
 * updates the state where that applies and then appends its log line, so a pause while stopped
 * changes nothing but still shows in the log.
 */
#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

float clampVolume(float volume) {
    // NaN compares false both ways; treat it as silence rather than letting it reach a device.
    if (!(volume >= 0.f)) return 0.f;
    return std::min(volume, 1.f);
}

std::string volumeText(float volume) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so 0.1f is logged as "0.1" and 1
    // as "1".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(volume));
    return text;
}

// Borrowed, not owned: an installed engine must be replaced here before it is destroyed.
AudioEngine* g_audio = nullptr;

}  // namespace

void NullAudioEngine::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
}
void NullAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
}

void RecordingAudioEngine::preloadMusic(const std::string& file) {
    preloaded_.push_back(file);
    calls_.push_back("preloadMusic " + file);
}

void RecordingAudioEngine::playMusic(const std::string& file, bool loop) {
    musicFile_ = file;
    musicLoop_ = loop;
    musicState_ = MusicState::Playing;
    calls_.push_back("playMusic " + file + (loop ? " loop" : " once"));
}

void RecordingAudioEngine::stopMusic() {
    musicState_ = MusicState::Stopped;
    calls_.push_back("stopMusic");
}

void RecordingAudioEngine::pauseMusic() {
    if (musicState_ == MusicState::Playing) musicState_ = MusicState::Paused;
    calls_.push_back("pauseMusic");
}

void RecordingAudioEngine::resumeMusic() {
    if (musicState_ == MusicState::Paused) musicState_ = MusicState::Playing;
    calls_.push_back("resumeMusic");
}

void RecordingAudioEngine::rewindMusic() {
    // The file name outlives stopMusic(), so a rewind plays again from Stopped or Paused; before
    // the first play only the log grows.
    if (!musicFile_.empty()) musicState_ = MusicState::Playing;
    calls_.push_back("rewindMusic");
}

void RecordingAudioEngine::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    // Logs the clamped value: a request for 1.5 appears as "setMusicVolume 1".
    calls_.push_back("setMusicVolume " + volumeText(musicVolume_));
}

int RecordingAudioEngine::playEffect(const std::string& file) {
    // Ids start at 1, which leaves 0 for an effect that cannot play; clearLog() does not restart
    // the count.
    int id = ++lastEffectId_;
    effectPlays_.push_back({id, file});
    calls_.push_back("playEffect " + file);
    return id;
}

void RecordingAudioEngine::stopEffect(int id) {
    calls_.push_back("stopEffect " + std::to_string(id));
}

void RecordingAudioEngine::stopAllEffects() {
    effectsPaused_ = false;
    calls_.push_back("stopAllEffects");
}

void RecordingAudioEngine::pauseAllEffects() {
    effectsPaused_ = true;
    calls_.push_back("pauseAllEffects");
}

void RecordingAudioEngine::resumeAllEffects() {
    effectsPaused_ = false;
    calls_.push_back("resumeAllEffects");
}

void RecordingAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    calls_.push_back("setEffectsVolume " + volumeText(effectsVolume_));
}

void RecordingAudioEngine::clearLog() {
    preloaded_.clear();
    effectPlays_.clear();
    calls_.clear();
}

nlohmann::json RecordingAudioEngine::toJson() const {
    // Made an array up front, so that no plays gives [] and not null.
    nlohmann::json plays = nlohmann::json::array();
    for (const auto& play : effectPlays_) plays.push_back({{"id", play.id}, {"file", play.file}});
    return {
        {"music",
         {{"file", musicFile_},
          {"loop", musicLoop_},
          {"state", musicStateName(musicState_)},
          {"volume", musicVolume_}}},
        {"effects", {{"volume", effectsVolume_}, {"paused", effectsPaused_}, {"plays", plays}}},
        {"preloaded", preloaded_},
        {"calls", calls_},
    };
}

const char* musicStateName(RecordingAudioEngine::MusicState state) {
    switch (state) {
        case RecordingAudioEngine::MusicState::Playing:
            return "playing";
        case RecordingAudioEngine::MusicState::Paused:
            return "paused";
        // Leaves the switch for the final return, which also serves a value outside the enum.
        case RecordingAudioEngine::MusicState::Stopped:
            break;
    }
    return "stopped";
}

AudioEngine& audio() {
    static NullAudioEngine silent;
    return g_audio ? *g_audio : silent;
}

void setAudio(AudioEngine* engine) {
    g_audio = engine;
}

}  // namespace engine
