/*
 * Checks the clips that desktop::ClipSynth makes by reading their WAV bytes directly, with no
 * audio device opened. The tests look clips up by the names in SoundManager and take length,
 * sample rate and loudness from the 44-byte header and the 16-bit samples behind it. One test
 * instead looks for spoken clips as files in the build directory, and is skipped where espeak-ng
 * is missing. The tests share nothing but Sample and can run in any order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/clip_synth.h"
#include "sound/sound_manager.h"

namespace {

using sound::SoundManager;

// Joins two little-endian bytes into sample i behind the 44-byte header. The cast to int16_t
// brings back the sign: bytes 00 80 make 32768 as an int and -32768 as a sample. There is no range
// check, so i must stay below (size - 44) / 2.
int16_t Sample(const std::vector<uint8_t>& wav, size_t i) {
    return static_cast<int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8);
}

// Every clip the sound service names exists, is a well-formed WAV and is audible.
TEST(ClipSynthTest, EveryClipOfTheSoundServiceIsMadeAndAudible) {
    const std::string_view clips[] = {
        SoundManager::ClickSounds,  SoundManager::TitleBg,       SoundManager::GameBg,
        SoundManager::clipDice,     SoundManager::clipKill,      SoundManager::clipMove,
        SoundManager::clipYourTurn, SoundManager::clipOtherTurn, SoundManager::clipHome,
        SoundManager::clipclock,    SoundManager::clipOhNo,      SoundManager::clipSoGood,
        SoundManager::clipSoGood2,  SoundManager::clipCheer,     SoundManager::clipWow,
        SoundManager::clipBeQuick,  SoundManager::clipYouMissit, SoundManager::clipYoupeee,
        SoundManager::clipTokenTurn};
    EXPECT_EQ(desktop::ClipSynth::Names().size(), std::size(clips));
    for (std::string_view clip : clips) {
        SCOPED_TRACE(std::string(clip));
        std::vector<uint8_t> wav = desktop::ClipSynth::Wav(clip);
        // An ASSERT, since the header bytes read below must exist; a failure here ends the whole
        // test, not just this clip's checks.
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
        // The top byte is widened to unsigned before its shift, as 200 << 24 would not fit in an
        // int.
        uint32_t dataBytes =
            wav[40] | wav[41] << 8 | wav[42] << 16 | static_cast<uint32_t>(wav[43]) << 24;
        EXPECT_EQ(dataBytes + 44, wav.size());
        int loudest = 0;
        for (size_t i = 0; i < dataBytes / 2; ++i) {
            loudest = std::max(loudest, std::abs(static_cast<int>(Sample(wav, i))));
        }
        EXPECT_GT(loudest, 10000);
        EXPECT_EQ(wav, desktop::ClipSynth::Wav(clip)) << "clips are the same on every run";
    }
    EXPECT_TRUE(desktop::ClipSynth::Wav("noSuchClip").empty());
}

// Loops are played over and over: the last sample must lead back into the first without a click.
TEST(ClipSynthTest, LoopsJoinSmoothly) {
    for (std::string_view clip :
         {SoundManager::TitleBg, SoundManager::GameBg, SoundManager::clipclock}) {
        std::vector<uint8_t> wav = desktop::ClipSynth::Wav(clip);
        size_t n = (wav.size() - 44) / 2;
        int jump = std::abs(Sample(wav, n - 1) - Sample(wav, 0));
        EXPECT_LT(jump, 3000) << clip;
    }
}

// A match lasts many minutes: its music must not come round again every few seconds.
TEST(ClipSynthTest, TheMatchMusicPlaysOverAMinuteBeforeItRepeats) {
    for (auto [clip, seconds] :
         {std::pair{SoundManager::GameBg, 60.0}, {SoundManager::TitleBg, 30.0}}) {
        std::vector<uint8_t> wav = desktop::ClipSynth::Wav(clip);
        uint32_t rate =
            wav[24] | wav[25] << 8 | wav[26] << 16 | static_cast<uint32_t>(wav[27]) << 24;
        // Counts one 16-bit sample per frame: at 22050 Hz, 60 seconds means more than 2646000
        // bytes of data.
        EXPECT_GT(static_cast<double>(wav.size() - 44) / 2 / rate, seconds) << clip;
    }
}

TEST(ClipSynthTest, SpokenClipsAreMadeAtBuildTimeWhenEspeakIsThere) {
    if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "espeak-ng is not installed; the spoken clips are synthesised tunes";
    }
    for (std::string_view clip : {SoundManager::clipYourTurn, SoundManager::clipOhNo,
                                  SoundManager::clipBeQuick, SoundManager::clipYouMissit}) {
        auto path =
            std::filesystem::path(LUDO_BINARY_DIR) / "sounds" / (std::string(clip) + ".wav");
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    }
}

}  // namespace
