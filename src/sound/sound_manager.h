#pragma once

#include <string_view>

namespace engine {
class Engine;
}

namespace sound {

// The app's one sound service: a playback channel per kind of sound (so a voice never cuts off a
// step sound), background music, and the master switch kept in the plain preference entry
// "SoundStateMusic". Also owns the match's one haptic signal.
class SoundManager {
  public:
    // Channel numbers, shared with the desktop mixer (BG is its music channel).
    enum Channel : int {
        ADSButtons = 0,
        ADSParticles = 1,
        ADSSling = 2,
        ADSExtra = 3,
        ADSPlayerMove = 4,
        ADSPlayerKill = 5,
        ADSVocal = 6,
        ADSClock = 7,
        BG = 8,
    };
    static constexpr int kChannelCount = 9;
    static constexpr const char* kMusicKey = "SoundStateMusic";

    // Clip names, as the audio assets are named (the desktop synthesises them by these names).
    static constexpr std::string_view ClickSounds = "ClickSounds";
    static constexpr std::string_view TitleBg = "TitleBg";
    static constexpr std::string_view GameBg = "GameBg";
    static constexpr std::string_view clipDice = "clipDice";
    static constexpr std::string_view clipKill = "clipKill";
    static constexpr std::string_view clipMove = "clipMove";
    static constexpr std::string_view clipYourTurn = "clipYourTurn";
    static constexpr std::string_view clipOtherTurn = "clipOtherTurn";
    static constexpr std::string_view clipHome = "clipHome";
    static constexpr std::string_view clipclock = "clipclock";
    static constexpr std::string_view clipOhNo = "clipOhNo";
    static constexpr std::string_view clipSoGood = "clipSoGood";
    static constexpr std::string_view clipSoGood2 = "clipSoGood2";
    static constexpr std::string_view clipCheer = "clipCheer";
    static constexpr std::string_view clipWow = "clipWow";
    static constexpr std::string_view clipBeQuick = "clipBeQuick";
    static constexpr std::string_view clipYouMissit = "clipYouMissit";
    static constexpr std::string_view clipYoupeee = "clipYoupeee";
    static constexpr std::string_view clipTokenTurn = "clipTokenTurn";

    // Offers a new service to the engine's app-wide objects. The first one becomes the instance
    // and starts the music; a later one removes itself. Returns the instance.
    static SoundManager& Create(engine::Engine& engine);
    // The instance of the current engine, or null before scene 0 made it.
    static SoundManager* Instance();

    explicit SoundManager(engine::Engine& engine);
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    void PlayTapSound();
    // The same tap, for the widgets of layers that may run before the service exists (the
    // message popup, the connectivity panel); the master switch governs it alike.
    static void PlayTapSound(engine::Engine& engine);
    void PlayDiceSound();
    void PlayPlayerMove();
    void PlayPlayerKill();
    void PlayYourTurn();
    void PlayOtherTurn();
    // Plays 0.1 s of game time after the call, through the app-wide delayed calls.
    void PlayHome();
    void PlayYouMissIt();
    void Play6Dice1();
    void Play6Dice2();
    void PlayOhNo();
    void PlayBeQuick();
    void PlayTokenTurn();
    void TimerSoundOn();
    void TimerSoundoff();

    // Master switch: volume of all audio 1 or 0, stored and saved at once.
    void SetSoundStateMusic(bool on);
    // Music switch: the BG channel's volume 1 or 0.
    void SetSoundStateBG(bool on);
    bool SoundStateMusic() const { return soundStateMusic_; }
    bool SoundStateBG() const { return soundStateBG_; }
    // The stored master switch (absent means on).
    static bool StoredSoundStateMusic(engine::Engine& engine);
    // Takes the switch and the master volume from the stored entry, writing nothing (the entry
    // may be gone after the store was erased, which means on).
    void ApplyStoredSoundStateMusic();

    // The one haptic signal: the local player's turn begins. The caller passes the profile's
    // "_vibration" switch.
    void Vibrate(bool vibrationSwitchOn);

  private:
    void StartMusic();
    void Play(Channel channel, std::string_view clip, float volume = 1, bool loop = false);

    engine::Engine& engine_;
    bool soundStateMusic_ = true;
    bool soundStateBG_ = true;
};

}  // namespace sound
