/*
 * Checks SoundManager by the calls it makes on a recording audio output, written as text that
 * gives the channel, clip, volume and loop or once. Creating the manager already sets the master
 * volume and starts the title music, so the fixture connects its recorders first and Sound clears
 * what creation recorded. One test uses a real SQLite store instead, to carry the master switch
 * from one engine to the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio_output.h"
#include "engine/device_services.h"
#include "engine/engine.h"
#include "engine/sqlite_preference_store.h"
#include "sound/sound_manager.h"

using sound::SoundManager;

namespace {

struct SoundFixture : ::testing::Test {
    // Declared before engine, so the recorders outlive it while it holds pointers to them.
    engine::RecordingAudioOutput audio;
    engine::MemoryPreferenceStore prefs;
    engine::RecordingDeviceServices device;
    engine::VirtualClock clock;
    engine::Engine engine{clock};

    SoundFixture() {
        engine.SetAudio(&audio);
        engine.SetPrefs(&prefs);
        engine.SetDevice(&device);
    }
    SoundManager& Sound() {
        SoundManager& sound = SoundManager::Create(engine);
        audio.calls.clear();
        return sound;
    }
};

TEST_F(SoundFixture, CreationKeepsTheFirstAndStartsMusicOnce) {
    SoundManager& first = SoundManager::Create(engine);
    // The master volume comes first, so a stored off switch is in force before the music starts.
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"master 1", "play 8 TitleBg 1 loop"}));
    SoundManager& second = SoundManager::Create(engine);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(SoundManager::Instance(), &first);
    EXPECT_EQ(audio.calls.size(), 2u) << "a later service must not restart the music";
}

TEST_F(SoundFixture, EveryOperationUsesItsClipChannelAndVolume) {
    SoundManager& sound = Sound();
    struct Case {
        std::function<void()> op;
        std::string call;
    };
    // Whole lists are compared, so an operation that made a second call would fail. Several clips
    // share channel 6, and both turn sounds share channel 3. TimerSoundoff pauses its loop, while
    // the background switch changes the volume of channel 8 without stopping it.
    std::vector<Case> cases = {
        {[&] { sound.PlayTapSound(); }, "play 0 ClickSounds 1 once"},
        {[&] { sound.PlayDiceSound(); }, "play 2 clipDice 1 once"},
        {[&] { sound.PlayPlayerMove(); }, "play 4 clipMove 1 once"},
        {[&] { sound.PlayPlayerKill(); }, "play 5 clipKill 1 once"},
        {[&] { sound.PlayYourTurn(); }, "play 3 clipYourTurn 0.2 once"},
        {[&] { sound.PlayOtherTurn(); }, "play 3 clipOtherTurn 0.7 once"},
        {[&] { sound.PlayYouMissIt(); }, "play 6 clipYouMissit 1 once"},
        {[&] { sound.Play6Dice1(); }, "play 6 clipSoGood 1 once"},
        {[&] { sound.Play6Dice2(); }, "play 6 clipSoGood2 1 once"},
        {[&] { sound.PlayOhNo(); }, "play 6 clipOhNo 1 once"},
        {[&] { sound.PlayBeQuick(); }, "play 6 clipBeQuick 1 once"},
        {[&] { sound.PlayTokenTurn(); }, "play 6 clipTokenTurn 1 once"},
        {[&] { sound.TimerSoundOn(); }, "play 7 clipclock 1 loop"},
        {[&] { sound.TimerSoundoff(); }, "pause 7"},
        {[&] { sound.SetSoundStateBG(false); }, "volume 8 0"},
        {[&] { sound.SetSoundStateBG(true); }, "volume 8 1"},
    };
    for (auto& c : cases) {
        audio.calls.clear();
        c.op();
        EXPECT_EQ(audio.calls, std::vector<std::string>{c.call});
    }
}

TEST_F(SoundFixture, HomeSoundPlaysOneTenthOfASecondLater) {
    SoundManager& sound = Sound();
    sound.PlayHome();
    // Time adds up over the two runs: nothing at 0.09 seconds, the clip by 0.11.
    engine.RunFor(0.09);
    EXPECT_TRUE(audio.calls.empty());
    engine.RunFor(0.02);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"play 2 clipHome 1 once"}));
}

TEST_F(SoundFixture, MasterSwitchIsStoredAndSavedAtOnce) {
    EXPECT_TRUE(SoundManager::StoredSoundStateMusic(engine)) << "absent means on";
    SoundManager& sound = Sound();
    sound.SetSoundStateMusic(false);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"master 0"}));
    // The default of -1 is neither state, so reading 0 proves that the key was written.
    EXPECT_EQ(prefs.GetInt("SoundStateMusic", -1), 0);
    EXPECT_EQ(prefs.saves, 1);
    EXPECT_FALSE(sound.SoundStateMusic());
    audio.calls.clear();
    sound.SetSoundStateMusic(true);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"master 1"}))
        << "turning sound on must not restart the music";
    EXPECT_EQ(prefs.GetInt("SoundStateMusic", -1), 1);
    EXPECT_EQ(prefs.saves, 2);
}

TEST(SoundManagerTest, StoredOffSurvivesARestartAndMutesTheMusicFromTheStart) {
    std::string path = ::testing::TempDir() + "/sound_prefs.db";
    std::remove(path.c_str());
    {
        // The first run; the engine and the store end with this block, so the switch has to come
        // back from the file.
        engine::VirtualClock clock;
        engine::Engine engine(clock);
        engine::SqlitePreferenceStore prefs(path);
        engine.SetPrefs(&prefs);
        SoundManager::Create(engine).SetSoundStateMusic(false);
        // The store is declared after the engine and destroyed before it, so it is taken away
        // first.
        engine.SetPrefs(nullptr);
    }
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    engine::SqlitePreferenceStore prefs(path);
    engine::RecordingAudioOutput audio;
    engine.SetPrefs(&prefs);
    engine.SetAudio(&audio);
    SoundManager& sound = SoundManager::Create(engine);
    EXPECT_FALSE(sound.SoundStateMusic());
    // The music starts even when muted, at its usual channel volume; turning the master on later
    // is then enough to hear it.
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"master 0", "play 8 TitleBg 1 loop"}));
    engine.SetPrefs(nullptr);
    engine.SetAudio(nullptr);
}

TEST_F(SoundFixture, VibratesOnlyWhenTheSwitchIsOn) {
    SoundManager& sound = Sound();
    // The switch is the argument, passed in by the caller.
    sound.Vibrate(false);
    EXPECT_EQ(device.vibrations, 0);
    sound.Vibrate(true);
    EXPECT_EQ(device.vibrations, 1);
}

}  // namespace
