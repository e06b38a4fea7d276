/*
 * Synthesises the game's sound effects and music in code and returns them as WAV bytes. A maker
 * function per clip adds tones and filtered noise to a Track, a float mix buffer; Finish then
 * scales the mix to a chosen peak and encodes it. Songs are built from sections of chords and
 * melody that PlayBar and Music turn into the same tones. ClipSynth looks the maker up by clip
 * name and runs it at each request, so nothing is cached here. The noise comes from fixed seeds,
 * so the order of random draws is part of each clip.
 */
#include "desktop/clip_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <string_view>

#include "sound/sound_manager.h"

namespace desktop {

namespace {

using sound::SoundManager;

constexpr double kTwoPi = 6.283185307179586;
constexpr int kEffectRate = 44100;
constexpr int kMusicRate = 22050;

enum class Wave { Sine, Square, Triangle };

// One pitched sound: times are in seconds, frequencies in hertz. Makers name just the fields they
// change, in declaration order as designated initialisers demand, so reordering the fields breaks
// the callers. amp only counts relative to the rest of the clip, because Finish rescales the whole
// mix.
struct ToneSpec {
    double start = 0;
    double dur = 0.1;
    double f0 = 440;
    double f1 = 0;  // end of an exponential sweep; 0 keeps f0
    double amp = 1;
    double attack = 0.002;
    double decay = 0;  // exponential decay time constant; 0 sustains
    double release = 0.01;
    Wave wave = Wave::Sine;
    double duty = 0.5;
    double vibratoHz = 0;
    double vibratoDepth = 0;
};

enum class Filter { Low, Band, High };

// One burst of filtered noise, with a shorter default than a tone. Its attack and release are
// fixed inside Track::Noise.
struct NoiseSpec {
    double start = 0;
    double dur = 0.05;
    double amp = 1;
    double decay = 0.01;
    Filter filter = Filter::Band;
    double cutoff = 3000;
    // Feedback of the filter: a smaller value rings more around the cutoff, as the dice use with
    // 0.3, and a larger one sounds duller, as the snare uses with 1.0.
    double damping = 0.5;
};

// Deterministic noise, so every build makes the same clips.
class Rng {
  public:
    // The seed must not be zero: shifts and xors of zero give zero, and the generator would stay
    // there.
    explicit Rng(uint32_t seed) : state_(seed) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Divides by 2 to the 32nd, so the result is always below 1.
        return state_ / 4294967296.0;
    }
    double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

  private:
    uint32_t state_;
};

// Equal temperament with note 69 at 440 Hz; twelve notes double the frequency, so 81 gives 880.
// Fractions of a note work too.
double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}

// A mono mix buffer. A looping track wraps note tails round to its start so the loop is seamless.
class Track {
  public:
    Track(int rate, double seconds, bool wrap = false)
        : rate_(rate), samples_(static_cast<size_t>(rate * seconds)), wrap_(wrap) {}

    // Mixes by adding, so sounds may overlap freely and exceed 1 until Pcm scales them.
    void Add(long index, double value) {
        if (wrap_) {
            long n = static_cast<long>(samples_.size());
            // The second modulo handles negative indexes: with n = 1000, 1010 lands on 10 and -1
            // on 999. A wrapping track needs at least one sample, as n divides here.
            samples_[static_cast<size_t>(((index % n) + n) % n)] += static_cast<float>(value);
        } else if (index >= 0 && index < static_cast<long>(samples_.size())) {
            samples_[static_cast<size_t>(index)] += static_cast<float>(value);
        }
    }

    void Tone(const ToneSpec& s) {
        long first = std::lround(s.start * rate_);
        long count = std::lround(s.dur * rate_);
        // Without a target the ratio below is 1 and the pitch holds.
        double f1 = s.f1 > 0 ? s.f1 : s.f0;
        double phase = 0;
        for (long i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / rate_;
            // The sweep moves by equal ratios, as pitch is heard: from 2100 to 1000 Hz the
            // midpoint is about 1449, not 1550. f0 must be above zero, since it divides.
            double f = s.f0 * std::pow(f1 / s.f0, t / s.dur);
            if (s.vibratoHz > 0) {
                f *= 1 + s.vibratoDepth * std::sin(kTwoPi * s.vibratoHz * t);
            }
            // The phase is summed from sample to sample, because the frequency changes as it goes;
            // working it out from t and the current f would bend the pitch wrongly. Keeping the
            // fraction leaves it between 0 and 1, which the square and triangle formulas below
            // rely on.
            phase += f / rate_;
            phase -= std::floor(phase);
            double v = 0;
            switch (s.wave) {
                case Wave::Sine:
                    v = std::sin(kTwoPi * phase);
                    break;
                case Wave::Square:
                    // Kept to 0.6 because a square wave sounds much louder than a sine of the same
                    // height. duty is the share of each cycle spent high.
                    v = phase < s.duty ? 0.6 : -0.6;
                    break;
                case Wave::Triangle:
                    // Falls from 1 at phase 0 to -1 at 0.5 and climbs back.
                    v = 4 * std::fabs(phase - 0.5) - 1;
                    break;
            }
            Add(first + i, v * s.amp * Envelope(t, s.dur, s.attack, s.decay, s.release));
        }
    }

    // Draws one random number per sample from the caller's generator. A longer burst, or another
    // one placed earlier, therefore shifts every later draw in that clip.
    void Noise(const NoiseSpec& s, Rng& rng) {
        long first = std::lround(s.start * rate_);
        long count = std::lround(s.dur * rate_);
        // Chamberlin state-variable filter.
        double f = 2 * std::sin(3.141592653589793 * std::min(s.cutoff, rate_ / 4.0) / rate_);
        double low = 0, band = 0;
        for (long i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / rate_;
            double in = rng.Range(-1, 1);
            // The order matters: low uses the band value of the previous sample, high uses the new
            // low, and band then uses the new high.
            low += f * band;
            double high = in - low - s.damping * band;
            band += f * high;
            double v = s.filter == Filter::Low ? low : (s.filter == Filter::Band ? band : high);
            Add(first + i, v * s.amp * Envelope(t, s.dur, 0.0005, s.decay, 0.002));
        }
    }

    // Bell-like strike: inharmonic partials decaying at different rates.
    void Bell(double start, double freq, double amp, double length) {
        // Each row holds a frequency ratio, a loudness and a share of the decay time. Higher
        // partials fade sooner: for a length of 1.4 s the lowest decays with 0.56 s and the
        // highest with 0.084 s.
        const double partials[][3] = {
            {1, 1, 1}, {2, 0.35, 0.5}, {2.76, 0.25, 0.35}, {5.4, 0.1, 0.15}};
        for (const auto& p : partials) {
            Tone({.start = start,
                  .dur = length,
                  .f0 = freq * p[0],
                  .amp = amp * p[1],
                  .attack = 0.001,
                  .decay = length * 0.4 * p[2],
                  .release = 0.05});
        }
    }

    // Two very short sines whose ratio of 1.62 is no whole number, so the ear hears a knock and
    // not a note. The upper one is quieter and dies twice as fast.
    void WoodBlock(double start, double freq, double amp) {
        Tone({.start = start,
              .dur = 0.06,
              .f0 = freq,
              .amp = amp,
              .attack = 0.0005,
              .decay = 0.012});
        Tone({.start = start,
              .dur = 0.03,
              .f0 = freq * 1.62,
              .amp = amp * 0.4,
              .attack = 0.0005,
              .decay = 0.006});
    }

    // Scales the mix so that its loudest sample reaches peak. With a maximum of 2.0 and a peak of
    // 0.8 the gain is 0.4, and that sample becomes 26214.
    std::vector<int16_t> Pcm(double peak) const {
        // Starts just above zero so that a silent mix divides by something and comes out as zeros.
        float max = 1e-9f;
        for (float v : samples_) {
            max = std::max(max, std::fabs(v));
        }
        double gain = peak / max;
        std::vector<int16_t> out(samples_.size());
        for (size_t i = 0; i < samples_.size(); ++i) {
            // The clamp catches rounding and a peak above 1, which would not fit in 16 bits.
            out[i] = static_cast<int16_t>(
                std::lround(std::clamp(samples_[i] * gain, -1.0, 1.0) * 32767));
        }
        return out;
    }

    int Rate() const { return rate_; }

  private:
    // Multiplies three parts: a linear rise over attack, an exponential fall counted from the
    // start of the sound, and a linear fade that reaches zero at dur. With dur 0.1 and release
    // 0.01, the fade is at one half at t = 0.095. The ramps at both ends prevent audible clicks.
    static double Envelope(double t, double dur, double attack, double decay, double release) {
        double e = attack > 0 && t < attack ? t / attack : 1;
        if (decay > 0) {
            e *= std::exp(-t / decay);
        }
        if (release > 0 && t > dur - release) {
            e *= std::max(0.0, (dur - t) / release);
        }
        return e;
    }

    int rate_;
    std::vector<float> samples_;
    bool wrap_;
};

std::vector<uint8_t> Finish(const Track& track, double peak) {
    return EncodeWav(track.Pcm(peak), track.Rate());
}

std::vector<uint8_t> Click() {
    Track t(kEffectRate, 0.08);
    Rng rng(7);
    t.Tone({.dur = 0.06, .f0 = 2100, .f1 = 1000, .attack = 0.0008, .decay = 0.014});
    t.Noise({.dur = 0.006, .amp = 0.5, .decay = 0.002, .filter = Filter::High, .cutoff = 5000},
            rng);
    return Finish(t, 0.8);
}

// Fourteen rattles followed by the landing. Each rattle draws its strength, filter cutoff, noise
// and knock pitch, then the gap to the next, all from one generator, so moving a draw changes
// everything after it.
std::vector<uint8_t> Dice() {
    Track t(kEffectRate, 0.85);
    Rng rng(1234);
    double at = 0;
    for (int i = 0; i < 14; ++i) {
        // The rattles weaken as the die loses speed: the last one is scaled by 1 - 13 * 0.03 =
        // 0.61.
        double strength = rng.Range(0.5, 1.0) * (1 - i * 0.03);
        t.Noise({.start = at,
                 .dur = 0.03,
                 .amp = strength * 2.5,
                 .decay = 0.007,
                 .cutoff = rng.Range(2500, 4500),
                 .damping = 0.3},
                rng);
        double knock = rng.Range(700, 1300);
        t.Tone({.start = at,
                .dur = 0.04,
                .f0 = knock,
                .amp = strength * 0.5,
                .attack = 0.0005,
                .decay = 0.012});
        t.Tone({.start = at,
                .dur = 0.03,
                .f0 = knock * 2.41,
                .amp = strength * 0.25,
                .attack = 0.0005,
                .decay = 0.006});
        // The gaps widen as the roll slows: at most 0.052 s after the first rattle and 0.13 s
        // after the last. Sound that would run past the end of the track is dropped by Add.
        at += 0.022 + 0.03 * rng.Next() * (1 + i / 5.0);
    }
    // The die lands: two soft thuds on the board.
    for (double land : {at + 0.02, at + 0.1}) {
        t.Tone({.start = land,
                .dur = 0.1,
                .f0 = 190,
                .f1 = 120,
                .amp = 0.7,
                .attack = 0.001,
                .decay = 0.035});
        t.Noise({.start = land,
                 .dur = 0.05,
                 .amp = 1.2,
                 .decay = 0.01,
                 .filter = Filter::Low,
                 .cutoff = 900},
                rng);
    }
    return Finish(t, 0.85);
}

// A rising sweep for the jump, with a quiet wood knock at its start for the contact with the
// board.
std::vector<uint8_t> Hop() {
    Track t(kEffectRate, 0.14);
    t.Tone({.dur = 0.11,
            .f0 = 380,
            .f1 = 800,
            .amp = 0.9,
            .attack = 0.004,
            .decay = 0.05,
            .release = 0.02});
    t.WoodBlock(0, 1250, 0.4);
    return Finish(t, 0.75);
}

// Two falling sweeps, the triangle starting an octave below the square and lasting 0.1 s longer,
// over a low rumble of noise. The vibrato makes the upper one warble.
std::vector<uint8_t> Capture() {
    Track t(kEffectRate, 0.75);
    Rng rng(99);
    t.Tone({.dur = 0.6,
            .f0 = 1100,
            .f1 = 90,
            .amp = 0.6,
            .decay = 0.3,
            .release = 0.05,
            .wave = Wave::Square,
            .vibratoHz = 18,
            .vibratoDepth = 0.04});
    t.Tone({.dur = 0.7,
            .f0 = 550,
            .f1 = 45,
            .amp = 0.6,
            .decay = 0.35,
            .release = 0.05,
            .wave = Wave::Triangle});
    t.Noise({.dur = 0.35, .amp = 1.5, .decay = 0.12, .filter = Filter::Low, .cutoff = 1800}, rng);
    return Finish(t, 0.85);
}

std::vector<uint8_t> HomeChime() {
    Track t(kEffectRate, 1.5);
    // A rising major chord, C, E, G and the C above. The last strike comes 0.04 s late, louder and
    // longer than the others, to close the phrase.
    const double notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) {
        t.Bell(i * 0.09 + (i == 3 ? 0.04 : 0), Midi(notes[i]), i == 3 ? 1.0 : 0.7,
               i == 3 ? 1.4 : 0.6);
    }
    t.Tone({.start = 0.45, .dur = 0.08, .f0 = Midi(103), .amp = 0.15, .decay = 0.03});
    t.Tone({.start = 0.53, .dur = 0.08, .f0 = Midi(108), .amp = 0.12, .decay = 0.03});
    return Finish(t, 0.8);
}

std::vector<uint8_t> Clock() {
    // Exactly one second and wrapping, with ticks at 0 and 0.5, so repeated playback keeps an even
    // beat across the join.
    Track t(kEffectRate, 1.0, true);
    Rng rng(5);
    t.WoodBlock(0, 2100, 1.0);
    t.WoodBlock(0.5, 1450, 0.9);
    for (double at : {0.0, 0.5}) {
        t.Noise({.start = at,
                 .dur = 0.004,
                 .amp = 0.4,
                 .decay = 0.001,
                 .filter = Filter::High,
                 .cutoff = 6000},
                rng);
    }
    return Finish(t, 0.8);
}

// A section of eight bars: chords (as MIDI roots of major or minor triads), a melody of
// (beat, beats, note) within the section, and which parts play. A song is its sections in turn,
// looped: long enough, and varied enough, not to wear on a player over a whole match.
struct Section {
    std::vector<std::pair<int, bool>> chords;  // root note, minor
    std::vector<std::array<double, 3>> melody;
    bool drums = true;
    bool arpeggio = true;
};

// A chord progression by chord names, a bar each ("Am F C G"): the root's letter, then "m" for a
// minor triad. The roots sit between D3 and C4 (MIDI 50 to 60), under the melodies.
std::vector<std::pair<int, bool>> Chords(std::string_view names) {
    constexpr std::string_view kLetters = "DEFGABC";
    constexpr int kRoots[] = {50, 52, 53, 55, 57, 59, 60};
    std::vector<std::pair<int, bool>> out;
    for (size_t i = 0; i < names.size(); ++i) {
        size_t letter = kLetters.find(names[i]);
        if (letter == std::string_view::npos) {
            continue;
        }
        bool minor = i + 1 < names.size() && names[i + 1] == 'm';
        out.push_back({kRoots[letter], minor});
    }
    return out;
}

struct Song {
    double bpm;
    std::vector<Section> sections;
    bool drivingBass;
};

// Plays the accompaniment of one bar, four beats long, from the chord at bar, which must be within
// the section. The melody is added by Music, as its notes may cross bar lines.
void PlayBar(Track& t, const Song& song, const Section& section, size_t bar, double barStart,
             Rng& rng) {
    double beat = 60.0 / song.bpm;
    auto [root, minor] = section.chords[bar];
    // Root, third and fifth; three semitones make the third minor, four major. Am is 57, 60, 64.
    int chord[3] = {root, root + (minor ? 3 : 4), root + 7};
    // Bass: root and fifth, an octave below the chord.
    for (int step = 0; step < (song.drivingBass ? 8 : 4); ++step) {
        double len = song.drivingBass ? beat / 2 : beat;
        int note =
            (song.drivingBass ? (step % 4 == 3) : (step % 2 == 1)) ? chord[2] - 12 : root - 12;
        t.Tone({.start = barStart + step * len,
                .dur = len * 0.9,
                .f0 = Midi(note),
                .amp = 0.55,
                .attack = 0.005,
                .decay = 0.4,
                .release = 0.03,
                .wave = Wave::Triangle});
    }
    // Arpeggio in eighths, an octave above.
    for (int step = 0; section.arpeggio && step < 8; ++step) {
        // Cycles through three chord notes over eight steps, so the pattern stops partway and
        // restarts at the next bar: for Am 69, 72, 76, 69, 72, 76, 69, 72.
        int note = chord[step % 3] + 12;
        t.Tone({.start = barStart + step * beat / 2,
                .dur = beat / 2,
                .f0 = Midi(note),
                .amp = 0.12,
                .attack = 0.003,
                .decay = 0.09,
                .release = 0.02,
                .wave = Wave::Square,
                .duty = 0.25});
    }
    // Drums: kick on 1 and 3, snare on 2 and 4, hats on the eighths (only the hats in a
    // quiet section).
    for (int b = 0; b < 4; ++b) {
        double at = barStart + b * beat;
        if (section.drums && b % 2 == 0) {
            t.Tone({.start = at,
                    .dur = 0.16,
                    .f0 = 150,
                    .f1 = 45,
                    .amp = 0.75,
                    .attack = 0.001,
                    .decay = 0.06});
        } else if (section.drums) {
            t.Noise({.start = at,
                     .dur = 0.12,
                     .amp = 0.8,
                     .decay = 0.04,
                     .cutoff = 1800,
                     .damping = 1.0},
                    rng);
            t.Tone(
                {.start = at, .dur = 0.08, .f0 = 200, .amp = 0.25, .attack = 0.001, .decay = 0.03});
        }
        for (int h = 0; h < 2; ++h) {
            t.Noise({.start = at + h * beat / 2,
                     .dur = 0.03,
                     .amp = 0.35,
                     .decay = 0.008,
                     .filter = Filter::High,
                     .cutoff = 5000},
                    rng);
        }
    }
}

// Sizes the track to the whole song first, then adds the sections one after another. Each chord is
// one bar, so sixteen chords at 116 beats per minute make 64 beats, or about 33.1 s. The track
// wraps, which lets the last notes ring into the first bar when it loops.
std::vector<uint8_t> Music(const Song& song) {
    double beat = 60.0 / song.bpm;
    size_t bars = 0;
    for (const Section& section : song.sections) {
        bars += section.chords.size();
    }
    Track t(kMusicRate, static_cast<double>(bars) * 4 * beat, true);
    Rng rng(42);
    double sectionStart = 0;
    for (const Section& section : song.sections) {
        for (size_t bar = 0; bar < section.chords.size(); ++bar) {
            PlayBar(t, song, section, bar, sectionStart + static_cast<double>(bar) * 4 * beat, rng);
        }
        for (const auto& [at, beats, note] : section.melody) {
            // Melody times count in beats from the start of the section. The note sounds for 95
            // percent of its length, which leaves a small gap so that repeated notes are heard
            // apart.
            t.Tone({.start = sectionStart + at * beat,
                    .dur = beats * beat * 0.95,
                    .f0 = Midi(note),
                    .amp = 0.5,
                    .attack = 0.01,
                    .decay = beats * beat * 0.9,
                    .release = 0.04,
                    .wave = Wave::Square,
                    .duty = 0.5,
                    .vibratoHz = 5.5,
                    .vibratoDepth = 0.004});
        }
        sectionStart += static_cast<double>(section.chords.size()) * 4 * beat;
    }
    // A lower peak than any of the effects gets, so they stand out over the music.
    return Finish(t, 0.55);
}

// Bars of four beats; a melody line given as notes of one beat unless a length follows.
std::vector<std::array<double, 3>> Melody(std::initializer_list<std::pair<double, double>> notes) {
    std::vector<std::array<double, 3>> out;
    double at = 0;
    for (auto [note, beats] : notes) {
        // Note 0 is a rest: time moves on but nothing is played.
        if (note > 0) {
            out.push_back({at, beats, note});
        }
        at += beats;
    }
    return out;
}

// The menu's tune (C major): a verse and a chorus, 33 s.
std::vector<uint8_t> TitleMusic() {
    Section verse{.chords = Chords("C G Am F C G F G"),
                  .melody = Melody({{76, 1}, {79, 1}, {81, 1}, {79, 1}, {74, 2}, {71, 1}, {74, 1},
                                    {72, 1}, {76, 1}, {81, 1}, {79, 1}, {77, 2}, {76, 1}, {74, 1},
                                    {76, 1}, {79, 1}, {84, 1}, {79, 1}, {83, 1}, {81, 1}, {79, 1},
                                    {74, 1}, {81, 1}, {79, 1}, {77, 1}, {81, 1}, {79, 3}, {0, 1}})};
    Section chorus{
        .chords = Chords("Am F C G Am F G G"),
        .melody = Melody({{76, 2}, {72, 1}, {69, 1}, {72, 1}, {77, 1}, {76, 1}, {72, 1}, {79, 2},
                          {76, 2}, {74, 1}, {71, 1}, {74, 2}, {72, 1}, {76, 1}, {81, 2}, {77, 1},
                          {76, 1}, {74, 1}, {72, 1}, {71, 2}, {74, 2}, {79, 3}, {0, 1}})};
    return Music({.bpm = 116, .sections = {verse, chorus}, .drivingBass = false});
}

// The match's tune (A minor): six sections, a quiet one among them, 85 s before it repeats.
std::vector<uint8_t> GameMusic() {
    Section verse{
        .chords = Chords("Am F C G Am F C G"),
        .melody = Melody({{69, 1}, {72, 1}, {76, 1}, {72, 1}, {77, 1}, {76, 1}, {72, 1}, {69, 1},
                          {67, 1}, {72, 1}, {76, 1}, {79, 1}, {74, 2}, {71, 1}, {74, 1}, {76, 1},
                          {81, 1}, {79, 1}, {76, 1}, {77, 1}, {81, 1}, {79, 1}, {77, 1}, {76, 1},
                          {79, 1}, {84, 1}, {79, 1}, {83, 2}, {79, 1}, {0, 1}})};
    Section climb{.chords = Chords("F G Am Am F G E E"),
                  .melody = Melody({{72, 1}, {77, 1}, {81, 1}, {77, 1}, {79, 1}, {74, 1}, {71, 1},
                                    {74, 1}, {76, 2}, {72, 1}, {69, 1}, {72, 1}, {76, 1}, {81, 2},
                                    {84, 1}, {81, 1}, {77, 1}, {81, 1}, {79, 2}, {83, 2}, {80, 1},
                                    {76, 1}, {71, 1}, {76, 1}, {80, 3}, {0, 1}})};
    Section bridge{.chords = Chords("Dm Am E Am Dm Am G E"),
                   .melody = Melody({{74, 1}, {77, 1}, {81, 1}, {77, 1}, {76, 2}, {72, 2}, {71, 1},
                                     {76, 1}, {80, 1}, {83, 1}, {81, 3}, {0, 1},  {77, 1}, {74, 1},
                                     {69, 1}, {74, 1}, {72, 1}, {76, 1}, {81, 2}, {79, 1}, {74, 1},
                                     {71, 1}, {67, 1}, {68, 2}, {71, 2}})};
    // Copies, so the variants leave the original verse and climb as they are for their own places
    // in the song.
    Section quietVerse = verse;
    quietVerse.drums = false;
    Section sparseClimb = climb;
    sparseClimb.arpeggio = false;
    return Music({.bpm = 136,
                  .sections = {verse, climb, quietVerse, bridge, sparseClimb, verse},
                  .drivingBass = true});
}

// Stand-ins for the spoken clips when espeak-ng did not make them: a short motif each.
std::vector<uint8_t> Motif(std::initializer_list<double> notes, double noteLength, bool slide) {
    // Each note rings 0.15 s into the next, so the last ends 0.15 s after the final step, and the
    // extra 0.25 s holds it.
    Track t(kEffectRate, noteLength * static_cast<double>(notes.size()) + 0.25);
    double at = 0;
    const double* prev = nullptr;
    // Bound by reference on purpose: prev keeps the address of the list's element, and a copy made
    // for each round would be gone by the next one.
    for (const double& note : notes) {
        t.Tone({.start = at,
                .dur = noteLength + 0.15,
                .f0 = Midi(slide && prev ? *prev : note),
                .f1 = Midi(note),
                .amp = 0.7,
                .attack = 0.006,
                .decay = noteLength * 1.5,
                .release = 0.05,
                .wave = Wave::Square,
                .duty = 0.25,
                .vibratoHz = 6,
                .vibratoDepth = 0.006});
        prev = &note;
        at += noteLength;
    }
    return Finish(t, 0.7);
}

using Maker = std::vector<uint8_t> (*)();

// The one list of clips: Wav looks up in it and Names reads its keys. It is built at the first
// call and lives until the program ends, which the views handed out by Names depend on. The
// transparent std::less<> lets a string_view be looked up without making a string.
const std::map<std::string, Maker, std::less<>>& Makers() {
    static const std::map<std::string, Maker, std::less<>> makers = {
        {std::string(SoundManager::ClickSounds), Click},
        {std::string(SoundManager::TitleBg), TitleMusic},
        {std::string(SoundManager::GameBg), GameMusic},
        {std::string(SoundManager::clipDice), Dice},
        {std::string(SoundManager::clipKill), Capture},
        {std::string(SoundManager::clipMove), Hop},
        {std::string(SoundManager::clipHome), HomeChime},
        {std::string(SoundManager::clipclock), Clock},
        {std::string(SoundManager::clipYourTurn),
         [] {
             return Motif({72, 76, 79}, 0.09, false);
         }},
        {std::string(SoundManager::clipOtherTurn),
         [] {
             return Motif({79, 74}, 0.1, false);
         }},
        {std::string(SoundManager::clipOhNo),
         [] {
             return Motif({67, 63}, 0.22, true);
         }},
        {std::string(SoundManager::clipSoGood),
         [] {
             return Motif({72, 76, 79, 84}, 0.08, false);
         }},
        {std::string(SoundManager::clipSoGood2),
         [] {
             return Motif({74, 78, 81, 86}, 0.08, false);
         }},
        {std::string(SoundManager::clipCheer),
         [] {
             return Motif({72, 76, 79, 84, 79, 84}, 0.07, false);
         }},
        {std::string(SoundManager::clipWow),
         [] {
             return Motif({60, 84}, 0.25, true);
         }},
        {std::string(SoundManager::clipBeQuick),
         [] {
             return Motif({84, 84, 84}, 0.08, false);
         }},
        {std::string(SoundManager::clipYouMissit),
         [] {
             return Motif({72, 71, 70, 66}, 0.18, true);
         }},
        {std::string(SoundManager::clipYoupeee),
         [] {
             return Motif({79, 84, 88}, 0.1, true);
         }},
        {std::string(SoundManager::clipTokenTurn),
         [] {
             return Motif({76, 79}, 0.1, false);
         }},
    };
    return makers;
}

void PutTag(std::vector<uint8_t>& out, std::string_view tag) {
    for (char c : tag) {
        out.push_back(static_cast<uint8_t>(c));
    }
}

// Lowest byte first, as WAV requires: 44100 in four bytes is 44 AC 00 00 in hexadecimal. At most
// four bytes make sense, the width of value.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

// Writes a 44-byte header and then the samples, for one channel of 16 bits. The byte count must
// fit the 32-bit size fields.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate) {
    auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // This size leaves out the first eight bytes of the file, the tag and the field itself: 1000
    // samples are 2000 bytes of data, so 2036 here and 2044 in the file.
    PutLe(out, 36 + dataBytes, 4);
    PutTag(out, "WAVEfmt ");
    // Length of the format block, the six fields that follow.
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, static_cast<uint32_t>(sampleRate), 4);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from
    // 16-bit mono and must change together with it.
    PutLe(out, static_cast<uint32_t>(sampleRate) * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    PutTag(out, "data");
    PutLe(out, dataBytes, 4);
    for (int16_t s : samples) {
        // The cast keeps the bit pattern of negative samples: -1 becomes FFFF.
        PutLe(out, static_cast<uint16_t>(s), 2);
    }
    return out;
}

// Synthesises the clip anew at each call, which for the songs means computing the full length, so
// callers should keep the result. An unknown name gives an empty vector.
std::vector<uint8_t> ClipSynth::Wav(std::string_view clip) {
    const auto& makers = Makers();
    auto it = makers.find(clip);
    return it == makers.end() ? std::vector<uint8_t>{} : it->second();
}

// Covers the two songs alone; the clock clip also wraps but counts as an effect.
bool ClipSynth::IsMusic(std::string_view clip) {
    return clip == SoundManager::TitleBg || clip == SoundManager::GameBg;
}

const std::vector<std::string_view>& ClipSynth::Names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const auto& [name, maker] : Makers()) {
            // Stores a view of the map's own key. The names come out in the map's sorted order,
            // not in the order they are listed.
            out.push_back(name);
        }
        return out;
    }();
    return names;
}

}  // namespace desktop
