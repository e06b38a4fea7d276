#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio_output.h"
#include "sound/sound_manager.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace desktop {

// Plays the sound service's channels through SDL_mixer: channels 0-7 are mixer channels, the
// music channel (8) is SDL_mixer's streamed music. A clip is `<soundDir>/<name>.wav` when that
// file exists, else the synthesised one; clips load on first use and stay loaded. When no audio
// device opens, every call is a no-op.
class MixerAudioOutput final : public engine::AudioOutput {
  public:
    static constexpr int kMusicChannel = sound::SoundManager::BG;
    static constexpr int kEffectChannels = sound::SoundManager::BG;

    explicit MixerAudioOutput(std::vector<std::string> soundDirs);
    ~MixerAudioOutput() override;
    MixerAudioOutput(const MixerAudioOutput&) = delete;
    MixerAudioOutput& operator=(const MixerAudioOutput&) = delete;

    bool Available() const { return open_; }

    void Play(int channel, std::string_view clip, float volume, bool loop) override;
    void Pause(int channel) override;
    void Resume(int channel) override;
    void Stop(int channel) override;
    void SetChannelVolume(int channel, float volume) override;
    void SetMasterVolume(float volume) override;

  private:
    struct Music;
    Mix_Chunk* Chunk(std::string_view clip);
    Music* LoadMusic(std::string_view clip);
    std::string FindFile(std::string_view clip) const;
    void ApplyVolume(int channel);

    bool open_ = false;
    std::vector<std::string> soundDirs_;
    std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
    std::map<std::string, std::unique_ptr<Music>, std::less<>> music_;
    std::array<float, kMusicChannel + 1> playVolume_{};
    std::array<float, kMusicChannel + 1> channelVolume_{};
    float master_ = 1;
};

}  // namespace desktop
