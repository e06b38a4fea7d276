#include <algorithm>

#include "engine/audio_output.h"
#include "sound/sound_manager.h"
#include "title_fixture.h"

namespace {

using sound::SoundManager;
using SoundSwitchAudit = titletest::TitleFixture;

// The menu applies the stored master switch, not the service's remembered one: after the store
// was erased (logout, session deletion) the absent entry means sound on.
TEST_F(SoundSwitchAudit, MenuAppliesTheStoredSoundSwitch) {
    engine::RecordingAudioOutput audio;
    engine.SetAudio(&audio);
    SoundManager& sound = SoundManager::Create(engine);
    sound.SetSoundStateMusic(false);
    engine.Prefs().DeleteAll();
    audio.calls.clear();
    Build();
    EXPECT_TRUE(sound.SoundStateMusic());
    EXPECT_NE(std::find(audio.calls.begin(), audio.calls.end(), "master 1"), audio.calls.end());
    EXPECT_TRUE(SoundManager::StoredSoundStateMusic(engine));

    sound.SetSoundStateMusic(true);
    engine.Prefs().SetInt(SoundManager::kMusicKey, 0);
    menu->CheckSettings();
    EXPECT_FALSE(sound.SoundStateMusic()) << "a stored 0 switches sound off";
}

}  // namespace
