/*
 * Plays the game's sounds by giving each game event a clip, a channel and a volume on the engine's
 * audio. One instance lives among the engine's app-wide objects: Create makes it and starts the
 * music, and Instance finds it through the current engine. The master switch scales all audio and
 * is stored in the preferences, while the background switch sets one channel and is kept in
 * memory.
 */
#include "sound/sound_manager.h"

#include <memory>

#include "engine/call_back_delay.h"
#include "engine/engine.h"

namespace sound {

SoundManager::SoundManager(engine::Engine& engine) : engine_(engine) {}

SoundManager& SoundManager::Create(engine::Engine& engine) {
    // Returning early means that a repeated call doesn't start the music over.
    if (SoundManager* existing = engine.AppWide().Get<SoundManager>()) {
        return *existing;
    }
    SoundManager* kept = engine.AppWide().Offer(std::make_unique<SoundManager>(engine));
    kept->StartMusic();
    return *kept;
}

SoundManager* SoundManager::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->AppWide().Get<SoundManager>() : nullptr;
}

bool SoundManager::StoredSoundStateMusic(engine::Engine& engine) {
    // An absent entry reads as 1, and any value other than 0 counts as on.
    return engine.Prefs().GetInt(kMusicKey, 1) != 0;
}

void SoundManager::ApplyStoredSoundStateMusic() {
    soundStateMusic_ = StoredSoundStateMusic(engine_);
    engine_.Audio().SetMasterVolume(soundStateMusic_ ? 1.0f : 0.0f);
}

void SoundManager::StartMusic() {
    // A player who muted the game must not hear the music before the menu applies the switch.
    ApplyStoredSoundStateMusic();
    // The loop is started even when the game is muted; it runs at master volume 0, so turning the
    // switch on later makes it heard without another Play.
    Play(BG, TitleBg, 1, true);
}

void SoundManager::Play(Channel channel, std::string_view clip, float volume, bool loop) {
    engine_.Audio().Play(channel, clip, volume, loop);
}

void SoundManager::PlayTapSound() {
    PlayTapSound(engine_);
}

void SoundManager::PlayTapSound(engine::Engine& engine) {
    // Needs only the engine, not the instance, so it works before Create has run.
    engine.Audio().Play(ADSButtons, ClickSounds, 1, false);
}

void SoundManager::PlayDiceSound() {
    Play(ADSSling, clipDice);
}

void SoundManager::PlayPlayerMove() {
    Play(ADSPlayerMove, clipMove);
}

void SoundManager::PlayPlayerKill() {
    Play(ADSPlayerKill, clipKill);
}

void SoundManager::PlayYourTurn() {
    // Shares its channel with the other-turn sound but is played more softly, at 0.2 against 0.7.
    Play(ADSExtra, clipYourTurn, 0.2f);
}

void SoundManager::PlayOtherTurn() {
    Play(ADSExtra, clipOtherTurn, 0.7f);
}

void SoundManager::PlayHome() {
    // Resolved again when the call runs: the service may be gone by then (engine shut down).
    engine::CallBackDelay::Instace().LateCall(0.1, [] {
        if (SoundManager* sound = Instance()) {
            sound->Play(ADSSling, clipHome);
        }
    });
}

void SoundManager::PlayYouMissIt() {
    Play(ADSVocal, clipYouMissit);
}

void SoundManager::Play6Dice1() {
    Play(ADSVocal, clipSoGood);
}

void SoundManager::Play6Dice2() {
    Play(ADSVocal, clipSoGood2);
}

void SoundManager::PlayOhNo() {
    Play(ADSVocal, clipOhNo);
}

void SoundManager::PlayBeQuick() {
    Play(ADSVocal, clipBeQuick);
}

void SoundManager::PlayTokenTurn() {
    Play(ADSVocal, clipTokenTurn);
}

void SoundManager::TimerSoundOn() {
    // Loops until TimerSoundoff pauses the channel, so each start needs a matching stop.
    Play(ADSClock, clipclock, 1, true);
}

void SoundManager::TimerSoundoff() {
    engine_.Audio().Pause(ADSClock);
}

void SoundManager::SetSoundStateMusic(bool on) {
    // The flag, the volume and the stored entry change together; if the entry were left behind,
    // the next ApplyStoredSoundStateMusic would undo the player's choice.
    soundStateMusic_ = on;
    engine_.Audio().SetMasterVolume(on ? 1.0f : 0.0f);
    engine_.Prefs().SetInt(kMusicKey, on ? 1 : 0);
    engine_.Prefs().Save();
}

void SoundManager::SetSoundStateBG(bool on) {
    soundStateBG_ = on;
    // The master volume still applies on top: with the master switch off, turning this on stays
    // silent.
    engine_.Audio().SetChannelVolume(BG, on ? 1.0f : 0.0f);
}

void SoundManager::Vibrate(bool vibrationSwitchOn) {
    if (vibrationSwitchOn) {
        engine_.Device().Vibrate();
    }
}

}  // namespace sound
