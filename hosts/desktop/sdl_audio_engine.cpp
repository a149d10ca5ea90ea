/*
 * Plays the engine's music and sound effects through SDL_mixer. Files are loaded on first use and
 * kept by name in two caches, which own them until close(). A name that cannot be found or decoded
 * goes into a set shared by both kinds, so it is logged once and then stays silent. When the
 * device is not open, the calls do no mixer work but still remember the volumes and the current
 * track.
 */
#include "hosts/desktop/sdl_audio_engine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/file_system.h"
#include "engine/platform/log.h"

namespace hosts {

namespace {
// Maps 0 to 1 onto SDL_mixer's 0 to 128, so 0.5 gives 64. NaN has to be caught first, as clamp
// would let it through to lround; infinity also becomes 0, not full volume.
int mixVolume(float v) {
    if (!std::isfinite(v)) v = 0;
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
float clampVolume(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

SdlAudioEngine::~SdlAudioEngine() {
    close();
}

// Playback stops before the sounds are freed, and they are freed before the mixer closes. Pointers
// handed out by music() and chunk() are invalid afterwards. A second call does nothing, so the
// owner may close before the destructor does.
void SdlAudioEngine::close() {
    if (!open_) return;
    open_ = false;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [name, m] : musics_) Mix_FreeMusic(m);
    for (auto& [name, c] : chunks_) Mix_FreeChunk(c);
    musics_.clear();
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioEngine::open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::logWarning("audio: no audio device (%s); playing silently", SDL_GetError());
        return false;
    }
    // A codec that cannot be loaded does not stop the device from opening; files that need it fail
    // later, when they are loaded.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::logWarning("audio: cannot open the audio device (%s); playing silently", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Up to 32 effects can sound at once. With all channels busy, Mix_PlayChannel gives -1 and
    // playEffect() returns 0.
    Mix_AllocateChannels(32);
    open_ = true;
    return true;
}

// Nothing takes a name out of bad_, so a file that turns up later is not tried again. Callers test
// open_ first, which keeps names asked for while the device is closed out of the set.
bool SdlAudioEngine::resolvable(const std::string& file, std::string& path) {
    if (bad_.count(file)) return false;
    path = engine::files().fullPath(file);
    if (path.empty()) {
        bad_.insert(file);
        engine::logWarning("audio: %s not found; it stays silent", file.c_str());
        return false;
    }
    return true;
}

Mix_Music* SdlAudioEngine::music(const std::string& file) {
    auto it = musics_.find(file);
    if (it != musics_.end()) return it->second;
    std::string path;
    if (!open_ || !resolvable(file, path)) return nullptr;
    // Decoded by content, not by the name's extension: the generated sounds are WAV files under
    // the ".mp3" names the game uses.
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    // MUS_NONE makes SDL_mixer detect the format itself, and the 1 hands rw over for it to close.
    Mix_Music* m = rw ? Mix_LoadMUSType_RW(rw, MUS_NONE, 1) : nullptr;
    if (!m) {
        bad_.insert(file);
        engine::logWarning("audio: %s cannot be decoded (%s); it stays silent", file.c_str(), Mix_GetError());
        return nullptr;
    }
    musics_[file] = m;
    return m;
}

Mix_Chunk* SdlAudioEngine::chunk(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    std::string path;
    if (!open_ || !resolvable(file, path)) return nullptr;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
        bad_.insert(file);
        engine::logWarning("audio: %s cannot be decoded (%s); it stays silent", file.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[file] = c;
    return c;
}

void SdlAudioEngine::preloadMusic(const std::string& file) {
    music(file);
}

void SdlAudioEngine::playMusic(const std::string& file, bool loop) {
    // Remembered even when nothing can play, because rewindMusic() starts from these. The old
    // track is halted before the new one is loaded, so a missing file gives silence, not the
    // previous music.
    current_ = file;
    loop_ = loop;
    if (!open_) return;
    Mix_HaltMusic();
    if (Mix_Music* m = music(file)) Mix_PlayMusic(m, loop ? -1 : 1);
}

void SdlAudioEngine::stopMusic() {
    if (open_) Mix_HaltMusic();
}

void SdlAudioEngine::pauseMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlAudioEngine::resumeMusic() {
    if (open_) Mix_ResumeMusic();
}

// Starts the current track again from its beginning, also after stopMusic(), which does not clear
// the name. Passing current_ by reference is fine, since playMusic() then only assigns it to
// itself.
void SdlAudioEngine::rewindMusic() {
    if (current_.empty()) return;
    playMusic(current_, loop_);
}

bool SdlAudioEngine::isMusicPlaying() const {
    // SDL_mixer counts paused music as playing, hence the second test.
    return open_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudioEngine::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    if (open_) Mix_VolumeMusic(mixVolume(musicVolume_));
}

int SdlAudioEngine::playEffect(const std::string& file) {
    Mix_Chunk* c = chunk(file);
    if (!c) return 0;
    const int channel = Mix_PlayChannel(-1, c, 0);
    if (channel < 0) return 0;
    // Volume belongs to the channel, not the chunk, so it is set for whichever channel was picked.
    // The returned id is a running count unrelated to the channel number; 0 means that nothing was
    // played.
    Mix_Volume(channel, mixVolume(effectsVolume_));
    return ++lastEffect_;
}

void SdlAudioEngine::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlAudioEngine::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void SdlAudioEngine::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void SdlAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    if (open_) Mix_Volume(-1, mixVolume(effectsVolume_));
}

}  // namespace hosts
