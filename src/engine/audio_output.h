#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Sound playback by channel: a channel plays one clip at a time, and starting a clip on it
// replaces what it was playing. Clips are known by name. The desktop plays them with SDL_mixer;
// headless runs use the null output, tests the recording one.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual void Play(int channel, std::string_view clip, float volume, bool loop) = 0;
    virtual void Pause(int channel) = 0;
    virtual void Resume(int channel) = 0;
    virtual void Stop(int channel) = 0;
    virtual void SetChannelVolume(int channel, float volume) = 0;
    virtual void SetMasterVolume(float volume) = 0;
};

class NullAudioOutput final : public AudioOutput {
  public:
    void Play(int, std::string_view, float, bool) override {}
    void Pause(int) override {}
    void Resume(int) override {}
    void Stop(int) override {}
    void SetChannelVolume(int, float) override {}
    void SetMasterVolume(float) override {}
};

// Records every call as a line ("play 3 clipDice 1 once", "pause 7", "master 0"), for tests.
class RecordingAudioOutput final : public AudioOutput {
  public:
    void Play(int channel, std::string_view clip, float volume, bool loop) override;
    void Pause(int channel) override { calls.push_back("pause " + std::to_string(channel)); }
    void Resume(int channel) override { calls.push_back("resume " + std::to_string(channel)); }
    void Stop(int channel) override { calls.push_back("stop " + std::to_string(channel)); }
    void SetChannelVolume(int channel, float volume) override;
    void SetMasterVolume(float volume) override;
    std::vector<std::string> calls;
};

}  // namespace engine
