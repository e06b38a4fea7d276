/*
 * Maps numbered sound channels onto SDL_mixer: effect channels play fully loaded chunks, while the
 * music channel streams one piece. Play stores the volume, gets the clip through Chunk or
 * LoadMusic, and starts it. Both loaders cache by clip name, look for a file first and fall back
 * to ClipSynth. A level is the product of play, channel and master volume, kept separately so that
 * a change to one can be reapplied without losing the others. If the device does not open, open_
 * stays false and the playback calls return early.
 */
#include "desktop/mixer_audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "desktop/clip_synth.h"
#include "desktop/sdl_library.h"

namespace desktop {

namespace {

// Has the signature ALSA expects of an error handler and drops the message.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its complaints (no sound card, an unknown PCM) straight to standard error, into the
// player's terminal. SDL loads libasound itself; keeping it loaded here with a silent error
// handler makes SDL's copy the same library, handler included. Whether sound works is logged by
// the mixer's own lines.
void SilenceAlsa() {
    static bool done = false;
    if (done) {
        return;
    }
    // Set before the attempt, so a failed dlopen is not repeated by a later instance.
    done = true;
    // The handle is deliberately not closed: unloading the library would lose the handler.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) {
        return;
    }
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(QuietAlsaError);
    }
}

}  // namespace

// Keeps a streamed piece together with its source bytes. The destructor body frees the music
// before the members are destroyed, so SDL_mixer never reads from a released buffer.
struct MixerAudioOutput::Music {
    std::vector<uint8_t> bytes;  // the WAV a synthesised loop streams from
    Mix_Music* music = nullptr;
    ~Music() {
        if (music != nullptr) {
            Mix_FreeMusic(music);
        }
    }
};

MixerAudioOutput::MixerAudioOutput(std::vector<std::string> soundDirs)
    : soundDirs_(std::move(soundDirs)) {
    // Volumes start at 1, the neutral factor, so a channel that was never set does not mute the
    // product in ApplyVolume.
    playVolume_.fill(1);
    channelVolume_.fill(1);
    // Must come before the audio subsystem starts, since that is when ALSA would print.
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("sound off: no audio subsystem ({})", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        spdlog::warn("sound off: no audio device ({})", Mix_GetError());
        // Balances the successful SDL_InitSubSystem above, because the destructor skips its
        // cleanup while open_ is false.
        QuitSdlSubsystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kEffectChannels);
    open_ = true;
}

MixerAudioOutput::~MixerAudioOutput() {
    if (!open_) {
        return;
    }
    // Playback stops before the clips are freed, and the clips are freed before the mixer closes,
    // because freeing chunks and music needs a running mixer.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [name, chunk] : chunks_) {
        Mix_FreeChunk(chunk);
    }
    music_.clear();
    Mix_CloseAudio();
    QuitSdlSubsystem(SDL_INIT_AUDIO);
}

// The first folder holding the clip wins. The error_code overload makes an unreadable folder count
// as a miss instead of throwing, and an empty string means not found.
std::string MixerAudioOutput::FindFile(std::string_view clip) const {
    for (const auto& dir : soundDirs_) {
        std::filesystem::path path = std::filesystem::path(dir) / (std::string(clip) + ".wav");
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            return path.string();
        }
    }
    return {};
}

Mix_Chunk* MixerAudioOutput::Chunk(std::string_view clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) {
        return it->second;
    }
    Mix_Chunk* chunk = nullptr;
    if (std::string file = FindFile(clip); !file.empty()) {
        chunk = Mix_LoadWAV(file.c_str());
        if (chunk == nullptr) {
            spdlog::warn("sound clip {} unreadable ({}); using the built-in one", file,
                         Mix_GetError());
        }
    }
    if (chunk == nullptr) {
        std::vector<uint8_t> wav = ClipSynth::Wav(clip);
        if (!wav.empty()) {
            // The local WAV buffer may go away afterwards because the mixer decodes the whole clip
            // into the chunk's own memory.
            chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        }
    }
    if (chunk == nullptr) {
        spdlog::warn("no sound clip named {}", clip);
    }
    // A missing clip is remembered too, so it is reported once.
    chunks_.emplace(std::string(clip), chunk);
    return chunk;
}

// Unlike Chunk, this must keep synthesised bytes alive, since music is read while it plays. A
// failed load is cached as an entry with a null music, so later calls return null without
// searching again.
MixerAudioOutput::Music* MixerAudioOutput::LoadMusic(std::string_view clip) {
    if (auto it = music_.find(clip); it != music_.end()) {
        return it->second->music ? it->second.get() : nullptr;
    }
    auto music = std::make_unique<Music>();
    if (std::string file = FindFile(clip); !file.empty()) {
        music->music = Mix_LoadMUS(file.c_str());
    }
    if (music->music == nullptr) {
        music->bytes = ClipSynth::Wav(clip);
        if (!music->bytes.empty()) {
            music->music = Mix_LoadMUSType_RW(
                SDL_RWFromConstMem(music->bytes.data(), static_cast<int>(music->bytes.size())),
                MUS_WAV, 1);
        }
    }
    if (music->music == nullptr) {
        spdlog::warn("no music clip named {}", clip);
    }
    // Taken before the move; it stays valid because the map owns the heap object, whose address
    // does not change.
    Music* kept = music->music ? music.get() : nullptr;
    music_.emplace(std::string(clip), std::move(music));
    return kept;
}

// The mixer adds the channels and clips at full scale, so each channel's level leaves room for
// the others: the music under a die throw and a voice together still stays below full scale.
float MixLevel(int channel) {
    switch (channel) {
        case MixerAudioOutput::kMusicChannel:
            return 0.28f;
        case sound::SoundManager::ADSVocal:
            return 0.45f;
        default:
            return 0.45f;
    }
}

void MixerAudioOutput::ApplyVolume(int channel) {
    // An effect with play volume 0.5 and the other factors at 1 gives 0.5 * 0.45 = 0.225, and
    // 0.225 * 128 rounds to 29.
    float v = std::clamp(playVolume_[channel] * channelVolume_[channel] * master_, 0.0f, 1.0f) *
              MixLevel(channel);
    int mixVolume = static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
    if (channel == kMusicChannel) {
        Mix_VolumeMusic(mixVolume);
    } else {
        Mix_Volume(channel, mixVolume);
    }
}

// The range check also protects the volume arrays, whose last index is kMusicChannel. The volume
// is set before the clip starts, so its first samples are not heard at the old level.
void MixerAudioOutput::Play(int channel, std::string_view clip, float volume, bool loop) {
    if (!open_ || channel < 0 || channel > kMusicChannel) {
        return;
    }
    playVolume_[channel] = volume;
    ApplyVolume(channel);
    if (channel == kMusicChannel) {
        if (Music* music = LoadMusic(clip)) {
            // -1 repeats without end and 0 plays once. The resume afterwards clears a pause left
            // on the channel, which could otherwise hold back the new clip.
            Mix_PlayMusic(music->music, loop ? -1 : 0);
            Mix_ResumeMusic();
        }
        return;
    }
    if (Mix_Chunk* chunk = Chunk(clip)) {
        Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
        Mix_Resume(channel);
    }
}

void MixerAudioOutput::Pause(int channel) {
    if (!open_ || channel < 0 || channel > kMusicChannel) {
        return;
    }
    channel == kMusicChannel ? Mix_PauseMusic() : Mix_Pause(channel);
}

void MixerAudioOutput::Resume(int channel) {
    if (!open_ || channel < 0 || channel > kMusicChannel) {
        return;
    }
    channel == kMusicChannel ? Mix_ResumeMusic() : Mix_Resume(channel);
}

void MixerAudioOutput::Stop(int channel) {
    if (!open_ || channel < 0 || channel > kMusicChannel) {
        return;
    }
    channel == kMusicChannel ? static_cast<void>(Mix_HaltMusic())
                             : static_cast<void>(Mix_HaltChannel(channel));
}

void MixerAudioOutput::SetChannelVolume(int channel, float volume) {
    if (channel < 0 || channel > kMusicChannel) {
        return;
    }
    // Recorded even without a device; the mixer is touched only when it is open.
    channelVolume_[channel] = volume;
    if (open_) {
        ApplyVolume(channel);
    }
}

void MixerAudioOutput::SetMasterVolume(float volume) {
    master_ = volume;
    if (!open_) {
        return;
    }
    // Includes kMusicChannel, because the master level scales the music as well as the effects.
    for (int channel = 0; channel <= kMusicChannel; ++channel) {
        ApplyVolume(channel);
    }
}

}  // namespace desktop
