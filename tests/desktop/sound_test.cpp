#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "desktop/desktop_runtime.h"
#include "desktop_fixture.h"
#include "engine/clock.h"
#include "sound/sound_manager.h"

namespace {

// SDL's disk audio driver writes the mixed output to a file at the pace of a real device, so the
// test reads what a player would have heard.
class SoundOutputTest : public ::testing::Test {
  protected:
    void Open(const std::string& soundDir = {}) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        desktop::RuntimeOptions options;
        options.hidden = true;
        options.soundDir = soundDir;
        runtime = std::make_unique<desktop::DesktopRuntime>(engine, options);
    }
    ~SoundOutputTest() override {
        runtime.reset();
        unsetenv("SDL_AUDIODRIVER");
        std::remove(file.c_str());
    }

    // The loudest sample of `seconds` of output from `start` (a file offset).
    int LoudestFrom(uintmax_t start, double seconds) {
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        EXPECT_EQ(format, AUDIO_S16SYS);
        auto bytes = static_cast<uintmax_t>(seconds * frequency * channels * 2);
        Uint64 deadline = SDL_GetTicks64() + 5000;
        while (Size() < start + bytes && SDL_GetTicks64() < deadline) {
            SDL_Delay(5);
        }
        std::ifstream in(file, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(start));
        std::vector<int16_t> samples(bytes / 2);
        in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(bytes));
        EXPECT_EQ(static_cast<uintmax_t>(in.gcount()), bytes) << "the audio device stalled";
        int loudest = 0;
        for (int16_t s : samples) {
            loudest = std::max(loudest, std::abs(static_cast<int>(s)));
        }
        return loudest;
    }
    // The next `seconds`, skipping what the device had already mixed before a change.
    int LoudestNext(double seconds) { return LoudestFrom(Size() + 8192, seconds); }
    uintmax_t Size() const {
        std::error_code ec;
        uintmax_t size = std::filesystem::file_size(file, ec);
        return ec ? 0 : size;
    }

    std::string file = desktoptest::TempPath("audio.raw");
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    std::unique_ptr<desktop::DesktopRuntime> runtime;
};

TEST_F(SoundOutputTest, ATapIsHeardAndTheMasterSwitchSilencesEverything) {
    Open();
    ASSERT_TRUE(runtime->AudioAvailable());
    sound::SoundManager& sound = sound::SoundManager::Create(engine);

    sound.SetSoundStateBG(false);
    EXPECT_EQ(LoudestNext(0.3), 0) << "music off and nothing played";
    uintmax_t beforeTap = Size();
    sound.PlayTapSound();
    EXPECT_GT(LoudestFrom(beforeTap, 0.3), 8000) << "the tap";

    sound.SetSoundStateBG(true);
    sound.SetSoundStateMusic(false);
    sound.PlayTapSound();
    sound.PlayDiceSound();
    sound.TimerSoundOn();
    EXPECT_EQ(LoudestNext(0.4), 0) << "master off: music, tap, dice and clock all silent";

    sound.SetSoundStateMusic(true);
    EXPECT_GT(LoudestNext(0.4), 1000) << "master on again: the music and clock are back";
}

TEST_F(SoundOutputTest, AClipFileThatIsNoSoundFallsBackToTheMadeClip) {
    std::filesystem::path dir = desktoptest::TempPath("sounds");
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ClickSounds.wav") << "RIFF, but not really";
    Open(dir.string());
    ASSERT_TRUE(runtime->AudioAvailable());
    sound::SoundManager& sound = sound::SoundManager::Create(engine);
    sound.SetSoundStateBG(false);
    uintmax_t beforeTap = Size();
    sound.PlayTapSound();
    EXPECT_GT(LoudestFrom(beforeTap, 0.3), 8000);
    std::filesystem::remove_all(dir);
}

// The levels leave headroom: the music under a die throw, a voice and the move sound together
// (the busiest moment of a turn) never reaches full scale, where the mixer would clip.
TEST_F(SoundOutputTest, TheBusiestMomentOfATurnDoesNotClip) {
    Open();
    ASSERT_TRUE(runtime->AudioAvailable());
    sound::SoundManager& sound = sound::SoundManager::Create(engine);
    sound.SetSoundStateBG(true);
    uintmax_t before = Size();
    sound.PlayDiceSound();
    sound.Play6Dice1();
    sound.PlayPlayerMove();
    int loudest = LoudestFrom(before, 1.0);
    EXPECT_GT(loudest, 8000) << "all of it is heard";
    EXPECT_LT(loudest, 32700) << "clipped";
}

}  // namespace
