#pragma once
// The engine's audio: one background music track and fire-and-forget sound effects, behind an
// interface so that tests and the headless runner record what the game asked for, and the desktop
// plays it. Volumes are floats in 0..1 (values outside are clamped). A missing file is the back
// end's business: it logs once and the call returns without effect.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

/// What the game can ask of the audio device. Every call is made on the game thread.
class AudioEngine {
  public:
    virtual ~AudioEngine() = default;
    /// Loads a music file ahead of its first play (a hint; playing an unloaded file also works).
    virtual void preloadMusic(const std::string& file) = 0;
    /// Starts file as the background music from its beginning, looping forever when loop is set;
    /// whatever music was playing stops.
    virtual void playMusic(const std::string& file, bool loop) = 0;
    /// Stops the background music; isMusicPlaying() becomes false. The file stays current for
    /// rewindMusic().
    virtual void stopMusic() = 0;
    /// Pauses the background music if it is playing.
    virtual void pauseMusic() = 0;
    /// Resumes the background music if it is paused.
    virtual void resumeMusic() = 0;
    /// Restarts the current music file from its beginning (playing, even after stopMusic());
    /// does nothing when no music was ever played.
    virtual void rewindMusic() = 0;
    /// True while background music is playing (not paused, not stopped).
    virtual bool isMusicPlaying() const = 0;
    /// Sets the background music volume (0..1).
    virtual void setMusicVolume(float volume) = 0;
    /// The background music volume (0..1).
    virtual float musicVolume() const = 0;
    /// Plays file once as a sound effect; returns the effect's id (> 0), or 0 when it cannot play.
    virtual int playEffect(const std::string& file) = 0;
    /// Stops one effect; the game never needs it, so back ends may do nothing.
    virtual void stopEffect(int id) {}
    /// Stops every playing effect.
    virtual void stopAllEffects() = 0;
    /// Pauses every playing effect.
    virtual void pauseAllEffects() = 0;
    /// Resumes every paused effect.
    virtual void resumeAllEffects() = 0;
    /// The volume of sound effects (0..1).
    virtual float effectsVolume() const = 0;
    /// Sets the volume of sound effects (0..1), playing ones included.
    virtual void setEffectsVolume(float volume) = 0;
};

/// An audio engine that makes no sound and remembers only the volumes: the default service.
class NullAudioEngine : public AudioEngine {
  public:
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void rewindMusic() override {}
    bool isMusicPlaying() const override { return false; }
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return musicVolume_; }
    int playEffect(const std::string&) override { return ++lastEffectId_; }
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    float effectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;

  private:
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    int lastEffectId_ = 0;
};

/// An audio engine that plays nothing and records the state and every call, for tests and the
/// headless JSON dump.
class RecordingAudioEngine : public AudioEngine {
  public:
    /// Where the background music is.
    enum class MusicState { Stopped, Playing, Paused };
    /// One effect play, in the order the game asked for them.
    struct EffectPlay {
        int id = 0;        ///< the id playEffect() returned
        std::string file;  ///< the file as the game named it
    };

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    bool isMusicPlaying() const override { return musicState_ == MusicState::Playing; }
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return musicVolume_; }
    int playEffect(const std::string& file) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    float effectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;

    /// The current (last played) music file, "" before the first play.
    const std::string& musicFile() const { return musicFile_; }
    /// Whether the current music loops.
    bool musicLoops() const { return musicLoop_; }
    /// Stopped, playing or paused.
    MusicState musicState() const { return musicState_; }
    /// True between pauseAllEffects() and the next resume or stop of all effects.
    bool effectsPaused() const { return effectsPaused_; }
    /// Every preloaded music file, in call order (repeats included).
    const std::vector<std::string>& preloaded() const { return preloaded_; }
    /// Every effect play, oldest first.
    const std::vector<EffectPlay>& effectPlays() const { return effectPlays_; }
    /// One line per call, oldest first, e.g. "playMusic MS/a.mp3 loop", "setEffectsVolume 0.5".
    const std::vector<std::string>& calls() const { return calls_; }
    /// Forgets the call log, preloads and effect plays; the state (music, volumes) stays.
    void clearLog();
    /// The state and the logs as JSON: {"music":{"file","loop","state","volume"},
    /// "effects":{"volume","paused","plays":[{"id","file"}]},"preloaded":[...],"calls":[...]}.
    nlohmann::json toJson() const;

  private:
    std::string musicFile_;
    bool musicLoop_ = false;
    MusicState musicState_ = MusicState::Stopped;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    bool effectsPaused_ = false;
    int lastEffectId_ = 0;
    std::vector<std::string> preloaded_;
    std::vector<EffectPlay> effectPlays_;
    std::vector<std::string> calls_;
};

/// The name of a music state: "stopped", "playing" or "paused".
const char* musicStateName(RecordingAudioEngine::MusicState state);

/// The process-wide audio engine (a NullAudioEngine until one is installed).
AudioEngine& audio();
/// Installs the process-wide audio engine; null goes back to the null one. The caller keeps ownership.
void setAudio(AudioEngine* engine);

}  // namespace engine
