#pragma once
// The desktop's audio: SDL2_mixer behind engine::AudioEngine. Files are resolved through the
// search paths; a file that is missing or cannot be decoded is logged once and then ignored.
// Without an audio device open() fails and the host keeps the null back end.

#include <map>
#include <set>
#include <string>

#include "engine/audio/audio_engine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace hosts {

/// Music and sound effects through SDL2_mixer.
class SdlAudioEngine : public engine::AudioEngine {
  public:
    SdlAudioEngine() = default;
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    /// Opens the audio device; false (logged) when there is none.
    bool open();
    /// Stops everything, frees the sounds and closes the device (the destructor does it too).
    void close();
    /// True once open() succeeded.
    bool isOpen() const { return open_; }

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return musicVolume_; }
    int playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    float effectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;

  private:
    Mix_Music* music(const std::string& file);
    Mix_Chunk* chunk(const std::string& file);
    bool resolvable(const std::string& file, std::string& path);

    bool open_ = false;
    std::map<std::string, Mix_Music*> musics_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> bad_;  // files logged as missing or undecodable
    std::string current_;
    bool loop_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
    int lastEffect_ = 0;
};

}  // namespace hosts
