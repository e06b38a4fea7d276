#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace desktop {

// The game's sound effects and music loops, made in code so the repository holds no audio it did
// not make: the click, dice rattle, token hop, capture, home chime, ticking clock and the two
// music loops. Spoken clips come from espeak-ng at build time; when one is missing, a short tune
// stands in for it. Every clip is deterministic (same bytes on every run).
class ClipSynth {
  public:
    // A complete WAV file (16-bit PCM, mono) for the clip of that name; empty when the name is
    // not a clip of the sound service.
    static std::vector<uint8_t> Wav(std::string_view clip);
    // True for the music loops, which are streamed rather than held as chunks.
    static bool IsMusic(std::string_view clip);
    // Every clip name the synthesiser knows.
    static const std::vector<std::string_view>& Names();
};

// Wraps mono 16-bit samples into a WAV file.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace desktop
