// The synthesiser: every note is rendered into the piece's buffers by its instrument, the delay runs over its
// send buffers, and the mix is saturated softly and scaled to its peak. The score (each arrangement's chords,
// the lead's phrases) is written as text in the tables below.
#include "tools/quelfor-score/Music.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

namespace QuelforScore
{

namespace
{

const double Pi = 3.14159265358979323846;
const double Rate = MusicRate;

double Frequency(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A deterministic noise source, -1 to 1.
class Noise
{
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state & 0xFFFFFF) / 8388607.5f - 1.0f;
    }

private:
    uint32_t state;
};

// The band-limiting correction of a sawtooth's jump (PolyBLEP).
double Blep(double phase, double step)
{
    if (phase < step)
    {
        double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step)
    {
        double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

class Saw
{
public:
    explicit Saw(double frequency, double phase = 0.0) : phase(phase), step(frequency / Rate) {}
    void SetFrequency(double frequency) { step = frequency / Rate; }
    double Next()
    {
        double value = 2.0 * phase - 1.0 - Blep(phase, step);
        phase += step;
        if (phase >= 1.0)
            phase -= 1.0;
        return value;
    }

private:
    double phase, step;
};

// A two-pole state-variable low-pass (trapezoidal), its cutoff changed at any sample.
class LowPass
{
public:
    explicit LowPass(double resonance) : k(1.0 / resonance) {}
    void SetCutoff(double hz)
    {
        double g = std::tan(Pi * std::min(hz, Rate * 0.45) / Rate);
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double Next(double x)
    {
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        return v2;
    }

private:
    double k, a1 = 0, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
};

// An envelope that rises over attack seconds, falls to sustain over decay seconds, holds until the note's
// end and dies over release seconds.
double Adsr(double t, double length, double attack, double decay, double sustain, double release)
{
    double level;
    if (t < attack)
        level = t / attack;
    else if (t < attack + decay)
        level = 1.0 - (1.0 - sustain) * (t - attack) / decay;
    else
        level = sustain;
    if (t > length)
        level *= std::max(0.0, 1.0 - (t - length) / release);
    return level;
}

int PitchClass(const std::string& name, size_t& at)
{
    static const int letters[7] = {9, 11, 0, 2, 4, 5, 7}; // A to G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name.at(0))));
    if (letter < 'A' || letter > 'G')
        throw std::logic_error("no note '" + name + "'");
    int pc = letters[letter - 'A'];
    at = 1;
    if (at < name.size() && name[at] == '#')
        ++pc, ++at;
    else if (at < name.size() && name[at] == 'b')
        --pc, ++at;
    return (pc + 12) % 12;
}

struct Chord
{
    std::string name;
    int root;     // the bass note, E1 to D#2
    int notes[4]; // the pad's voicing, close around middle C
};

// A chord by its name: a root ("A", "F#", "Bb") and a kind ("", "m", "m7", "maj7", "sus4").
Chord ChordNamed(const std::string& name)
{
    size_t at = 0;
    const int pc = PitchClass(name, at);
    const std::string kind = name.substr(at);
    std::vector<int> steps;
    if (kind.empty())
        steps = {0, 4, 7};
    else if (kind == "m")
        steps = {0, 3, 7};
    else if (kind == "m7")
        steps = {0, 3, 7, 10};
    else if (kind == "maj7")
        steps = {0, 4, 7, 11};
    else if (kind == "sus4")
        steps = {0, 5, 7};
    else
        throw std::logic_error("no chord '" + name + "'");
    Chord chord{name, 28 + (pc + 8) % 12, {}};
    // Every tone between G3 and F#4, so that the chords move by small steps; a triad doubles its lowest
    // tone an octave up.
    std::vector<int> notes;
    for (int step : steps)
        notes.push_back(55 + (pc + step + 5) % 12);
    std::sort(notes.begin(), notes.end());
    if (notes.size() == 3)
        notes.push_back(notes[0] + 12);
    std::copy(notes.begin(), notes.end(), chord.notes);
    return chord;
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

struct Note
{
    int step;   // the sixteenth of the bar it starts on
    int length; // in sixteenths
    int midi;   // 0 for a rest
};

// A bar of the lead: notes as "c5:3" (the name, the octave and the length in sixteenths) or rests as "-:2".
std::vector<Note> Melody(const std::string& text)
{
    std::vector<Note> notes;
    int step = 0;
    for (const std::string& word : Words(text))
    {
        const size_t colon = word.find(':');
        const int length = std::stoi(word.substr(colon + 1));
        const std::string name = word.substr(0, colon);
        int midi = 0;
        if (name != "-")
        {
            size_t at = 0;
            const int pc = PitchClass(name, at);
            midi = pc + 12 * (std::stoi(name.substr(at)) + 1);
        }
        notes.push_back({step, length, midi});
        step += length;
    }
    if (step != 16)
        throw std::logic_error("a bar of the lead is 16 sixteenths: '" + text + "'");
    return notes;
}

// The score of an arrangement: its chords a bar each and the lead's bars, both repeated over the section
// (an empty bar of the lead rests). The piece is in A minor; the break turns to the relative major, and
// the peak and the outro lift the key a tone to B minor.
struct Score
{
    const char* music;
    const char* chords;
    std::vector<const char*> lead;
};

// The lead's motif (a broken chord that climbs back and falls a step, three sixteenths, three, then
// eighths) is stated over the drive's first four bars and answered on the dominant; the second phrase
// climbs an octave, and the last bars hold on over the chords. The peak takes the motif up a tone and
// answers it an octave higher, doubled below from its second phrase on.
const Score Scores[] = {
    {"intro", "Am Am Fmaj7 Fmaj7 Dm7 Dm7 Esus4 E", {}},
    {"groove", "Am Em G D", {}},
    {"drive",
     "F G Em Am F G E E",
     {"c5:3 a4:3 c5:2 f5:2 e5:2 c5:4", "d5:3 b4:3 d5:2 g5:2 f5:2 d5:4", "e5:3 b4:3 e5:2 g5:2 a5:2 b5:4",
      "c6:6 b5:2 a5:8", "c5:3 a4:3 c5:2 f5:2 e5:2 c5:4", "d5:3 b4:3 d5:2 g5:2 f5:2 d5:4",
      "e5:3 g#4:3 b4:2 e5:2 d5:2 b4:4", "g#4:6 a4:2 b4:8",
      // The statement again, climbing at its end to the answer an octave up.
      "c5:3 a4:3 c5:2 f5:2 e5:2 c5:4", "d5:3 b4:3 d5:2 g5:2 f5:2 d5:4", "e5:3 b4:3 e5:2 g5:2 a5:2 b5:4",
      "c6:6 d6:2 e6:8", "a5:3 c6:3 a5:2 f5:2 a5:2 c6:4", "b5:3 d6:3 b5:2 g5:2 b5:2 d6:4",
      "e6:6 d6:2 b5:4 g#5:4", "b5:12 -:4",
      // Held notes over the last chords.
      "c6:6 b5:2 a5:8", "b5:6 a5:2 g5:8", "g5:6 a5:2 b5:8", "a5:12 -:4"}},
    {"break", "Fmaj7 Em7 Dm7 Cmaj7 Fmaj7 Em7 Dm7 G", {}},
    {"peak",
     "Bm G Em F# Bm G A F#",
     {"d5:3 b4:3 d5:2 f#5:2 e5:2 d5:4", "d5:3 b4:3 d5:2 g5:2 f#5:2 d5:4", "e5:3 b4:3 e5:2 g5:2 a5:2 b5:4",
      "c#6:6 b5:2 a#5:8", "d6:6 c#6:2 b5:8", "b5:3 g5:3 b5:2 d6:2 c#6:2 b5:4",
      "c#6:3 a5:3 c#6:2 e6:2 d6:2 c#6:4", "a#5:6 b5:2 c#6:8"}},
    {"outro", "Gmaj7 D Em7 Bm", {}},
};

const Score& ScoreOf(const std::string& music)
{
    for (const Score& score : Scores)
        if (music == score.music)
            return score;
    throw std::logic_error("no score for '" + music + "'");
}

// The outro's last chords: the dominant in the bar before the end and the tonic at the end.
const char* const Cadence = "F#";
const char* const FinalChord = "Bm";

// What plays in one bar.
struct Bar
{
    Chord chord;
    int chordBars = 0; // the bars the pad holds the chord for from this bar on, 0 when it goes on from before
    bool kick = false, snare = false, clap = false, hats = false, sixteenthHats = false, openHats = false;
    int roll = 0; // the snare's build: 0 none, 1 the last beat, 2 eighths, 3 sixteenths over the bar
    int bass = 0; // 0 none, 1 whole notes, 2 off-beat eighths, 3 rolling sixteenths
    bool arp = false;
    double padCutoff = 1500.0;  // the pad filter's centre in Hz
    const char* lead = nullptr; // the lead's bar, or none
    bool leadDoubled = false;   // the lead doubled an octave below
    bool crash = false;         // a cymbal on the downbeat
    double gain = 1.0;          // the level of the bass, the pads, the plucks and the lead
    double drums = 1.0;         // the level of the drums
};

class Piece
{
public:
    explicit Piece(long frames) : noise(20240)
    {
        for (auto* buffer : {&out.left, &out.right, &sendLeft, &sendRight})
            buffer->assign(static_cast<size_t>(frames), 0.0f);
        duck.assign(static_cast<size_t>(frames), 1.0f);
    }

    // The kick at a frame pushes the bass, the pads and the plucks down for a moment and lets them swell
    // back, so that the beat breathes through the chords.
    void Duck(long at)
    {
        const long length = static_cast<long>(0.35 * Rate);
        for (long i = 0; i < length && at + i < static_cast<long>(duck.size()); ++i)
        {
            const double t = i / Rate;
            const float depth =
                static_cast<float>(1.0 - 0.45 * std::exp(-t * 9.0) * std::min(1.0, t / 0.004));
            duck[at + i] = std::min(duck[at + i], depth);
        }
    }

    // Add for the instruments that make way for the kick.
    void AddDucked(long at, double left, double right, double send = 0.0)
    {
        if (at < 0 || at >= static_cast<long>(duck.size()))
            return;
        Add(at, left * duck[at], right * duck[at], send);
    }

    void Add(long at, double left, double right, double send = 0.0)
    {
        if (at < 0 || at >= static_cast<long>(out.left.size()))
            return;
        out.left[at] += static_cast<float>(left);
        out.right[at] += static_cast<float>(right);
        if (send != 0.0)
        {
            sendLeft[at] += static_cast<float>(left * send);
            sendRight[at] += static_cast<float>(right * send);
        }
    }

    void Kick(long at, double gain)
    {
        const long length = static_cast<long>(0.42 * Rate);
        double phase = 0.0;
        for (long i = 0; i < length; ++i)
        {
            double t = i / Rate;
            double frequency = 46.0 + 120.0 * std::exp(-t * 30.0);
            phase += frequency / Rate;
            double body = std::sin(2.0 * Pi * phase) * std::exp(-t * 6.5) * std::min(1.0, t / 0.002);
            double click = t < 0.004 ? noise.Next() * 0.35 * (1.0 - t / 0.004) : 0.0;
            double v = std::tanh(1.6 * body) * 0.9 + click;
            Add(at + i, v * gain, v * gain);
        }
    }

    void Snare(long at, double gain, bool clap)
    {
        const long length = static_cast<long>(0.3 * Rate);
        double last = 0.0, band = 0.0;
        for (long i = 0; i < length; ++i)
        {
            double t = i / Rate;
            double n = noise.Next();
            double high = n - last;
            last = n;
            band += (high - band) * 0.45;
            double tone = std::sin(2.0 * Pi * 190.0 * t) * std::exp(-t * 28.0) * 0.45;
            double rattle = band * std::exp(-t * 16.0) * 0.8;
            double v = tone + rattle;
            if (clap)
            {
                // Three quick bursts and a tail, as hands clap.
                double burst = 0.0;
                for (int b = 0; b < 3; ++b)
                {
                    double tb = t - b * 0.011;
                    if (tb >= 0)
                        burst += std::exp(-tb * 180.0);
                }
                v += high * (burst * 0.5 + std::exp(-t * 22.0) * 0.35);
            }
            Add(at + i, v * gain * 0.95, v * gain * 1.05, 0.18);
        }
    }

    // A hat, closed or open, or with a long decay the cymbal that marks a section's start.
    void Hat(long at, double gain, double seconds, double decay)
    {
        const long length = static_cast<long>(seconds * Rate);
        double last = 0.0, lastHigh = 0.0;
        for (long i = 0; i < length; ++i)
        {
            double t = i / Rate;
            double n = noise.Next();
            double high = n - last;
            double higher = high - lastHigh;
            last = n;
            lastHigh = high;
            double v = higher * 0.35 * std::exp(-t * decay) * std::min(1.0, t / 0.001);
            Add(at + i, v * gain * 0.8, v * gain * 1.2);
        }
    }
    void Hat(long at, double gain, bool open) { Hat(at, gain, open ? 0.32 : 0.07, open ? 11.0 : 70.0); }
    void Crash(long at, double gain) { Hat(at, gain, 2.2, 2.2); }

    // Noise through a low-pass opening from 300 Hz to 9 kHz, swelling over its frames into the downbeat
    // after them.
    void Riser(long at, long frames, double gain)
    {
        LowPass filterLeft(2.5), filterRight(2.5);
        for (long i = 0; i < frames; ++i)
        {
            const double p = static_cast<double>(i) / frames;
            if (i % 32 == 0)
            {
                const double hz = 300.0 * std::pow(30.0, p);
                filterLeft.SetCutoff(hz);
                filterRight.SetCutoff(hz * 1.1);
            }
            const double level = gain * p * p;
            const double left = filterLeft.Next(noise.Next()), right = filterRight.Next(noise.Next());
            Add(at + i, left * level, right * level, 0.3);
        }
    }

    void Bass(long at, long frames, int midi, double gain)
    {
        const double frequency = Frequency(midi), length = frames / Rate, release = 0.03;
        Saw saw(frequency), sub(frequency * 0.5);
        LowPass filter(1.4);
        const long total = frames + static_cast<long>(release * Rate);
        for (long i = 0; i < total; ++i)
        {
            double t = i / Rate;
            if (i % 16 == 0)
                filter.SetCutoff(180.0 + 1300.0 * std::exp(-t * 11.0));
            double tone = filter.Next(saw.Next() * 0.7 + (sub.Next() > 0 ? 0.35 : -0.35));
            double v = tone * Adsr(t, length, 0.004, 0.12, 0.75, release) * gain;
            AddDucked(at + i, v, v);
        }
    }

    // One pad note: two detuned saws, one to each side, through filters that breathe with a slow wave.
    void Pad(long at, long frames, int midi, double cutoff, double gain, double wavePhase,
             double attack = 0.25, double release = 0.45)
    {
        const double frequency = Frequency(midi), length = frames / Rate;
        Saw left(frequency * 0.996, 0.13), right(frequency * 1.004, 0.61);
        LowPass filterLeft(0.9), filterRight(0.9);
        const long total = frames + static_cast<long>(release * Rate);
        for (long i = 0; i < total; ++i)
        {
            double t = i / Rate;
            if (i % 32 == 0)
            {
                double wave = std::sin(2.0 * Pi * (t / (8.0 * 60.0 / BeatsPerMinute) + wavePhase));
                double hz = cutoff * (1.0 + 0.45 * wave) * (0.7 + 0.3 * std::min(1.0, t / 0.6));
                filterLeft.SetCutoff(hz);
                filterRight.SetCutoff(hz * 1.07);
            }
            double envelope = Adsr(t, length, attack, 0.6, 0.8, release) * gain;
            AddDucked(at + i, filterLeft.Next(left.Next()) * envelope,
                      filterRight.Next(right.Next()) * envelope, 0.25);
        }
    }

    // A plucked note: a saw whose filter closes quickly, sent to the delay.
    void Pluck(long at, int midi, double gain, double pan)
    {
        const long length = static_cast<long>(0.35 * Rate);
        Saw saw(Frequency(midi));
        LowPass filter(1.8);
        for (long i = 0; i < length; ++i)
        {
            double t = i / Rate;
            if (i % 16 == 0)
                filter.SetCutoff(400.0 + 4200.0 * std::exp(-t * 18.0));
            double v = filter.Next(saw.Next()) * std::exp(-t * 9.0) * std::min(1.0, t / 0.002) * gain;
            AddDucked(at + i, v * (1.0 - pan), v * (1.0 + pan), 0.5);
        }
    }

    // A lead note: three saws spread across the sides, sliding from the note before when it is tied to it,
    // through a filter that opens at the attack and follows the pitch, with a vibrato that grows in.
    void Lead(long at, long frames, int midi, int from, double gain)
    {
        const double length = frames / Rate, release = 0.09, glide = 0.035;
        const double target = Frequency(midi), start = from > 0 ? Frequency(from) : target;
        Saw centre(target, 0.5), left(target, 0.21), right(target, 0.77);
        LowPass filterLeft(1.1), filterRight(1.1);
        const long total = frames + static_cast<long>(release * Rate);
        for (long i = 0; i < total; ++i)
        {
            const double t = i / Rate;
            if (i % 16 == 0)
            {
                const double slide = t < glide ? start + (target - start) * t / glide : target;
                const double vibrato = 1.0 + 0.004 * std::min(1.0, std::max(0.0, (t - 0.2) / 0.3)) *
                                                 std::sin(2.0 * Pi * 5.3 * t);
                const double f = slide * vibrato;
                centre.SetFrequency(f);
                left.SetFrequency(f * 0.994);
                right.SetFrequency(f * 1.006);
                const double hz = 3.0 * f + 2600.0 * std::exp(-t * 7.0) + 700.0;
                filterLeft.SetCutoff(hz);
                filterRight.SetCutoff(hz * 1.05);
            }
            const double envelope = Adsr(t, length, 0.006, 0.25, 0.7, release) * gain;
            const double c = centre.Next() * 0.6;
            const double l = filterLeft.Next(left.Next() + c), r = filterRight.Next(right.Next() + c);
            Add(at + i, l * envelope, r * envelope, 0.35);
        }
    }

    // The ping-pong delay of the send buffers (three sixteenths), then the soft saturation and the scale to
    // the peak.
    Stereo Finish()
    {
        const long delay = FramesPerBeat * 3 / 4;
        const double feedback = 0.42, wet = 0.55;
        const long frames = static_cast<long>(out.left.size());
        std::vector<float> echoLeft(out.left.size(), 0.0f), echoRight(out.left.size(), 0.0f);
        for (long i = 0; i < frames; ++i)
        {
            double backLeft = i >= delay ? echoLeft[i - delay] : 0.0;
            double backRight = i >= delay ? echoRight[i - delay] : 0.0;
            // Both sends enter on the left; left feeds right and right feeds left, so the echoes cross
            // from side to side.
            echoLeft[i] = static_cast<float>((sendLeft[i] + sendRight[i]) * 0.5 + backRight * feedback);
            echoRight[i] = static_cast<float>(backLeft * feedback);
            out.left[i] += static_cast<float>(backLeft * wet);
            out.right[i] += static_cast<float>(backRight * wet);
        }
        float peak = 0.0f;
        for (auto* buffer : {&out.left, &out.right})
            for (float& v : *buffer)
            {
                v = static_cast<float>(std::tanh(v * 0.7));
                peak = std::max(peak, std::fabs(v));
            }
        const float scale = peak > 0 ? 0.66f / peak : 1.0f;
        for (auto* buffer : {&out.left, &out.right})
            for (float& v : *buffer)
                v *= scale;
        return std::move(out);
    }

private:
    Noise noise;
    Stereo out;
    std::vector<float> sendLeft, sendRight, duck;
};

// Where a bar stands in the piece.
struct Place
{
    const Section& section;
    int b;                   // the bar in its section
    int bars;                // the section's bars that play (those before the final chord)
    const std::string* next; // the next section's music, or none before the final chord
};

// The arrangement of one bar.
Bar Arrange(const Place& place)
{
    const std::string& m = place.section.music;
    const Score& score = ScoreOf(m);
    const int b = place.b, n = place.bars;
    const double p = static_cast<double>(b) / n;
    const bool last = b == n - 1, nextToLast = b == n - 2;
    const std::vector<std::string> chords = Words(score.chords);
    Bar bar;
    bar.chord = ChordNamed(chords[b % chords.size()]);
    bar.crash = b == 0 && place.section.bar > 0;
    if (!score.lead.empty() && score.lead[b % score.lead.size()][0] != '\0')
        bar.lead = score.lead[b % score.lead.size()];
    // A build into the next section: the snare in eighths, then in sixteenths.
    const bool buildsUp = place.next && *place.next != "break" && *place.next != "outro";
    if (buildsUp)
        bar.roll = last ? 3 : (nextToLast ? 2 : 0);
    else if (place.next)
        bar.roll = last ? 1 : 0;
    if (m == "intro")
    {
        bar.arp = p >= 0.25;
        bar.hats = p >= 0.25;
        bar.kick = p >= 0.5;
        bar.snare = p >= 0.75;
        bar.bass = p >= 0.75 ? 2 : (p >= 0.5 ? 1 : 0);
        bar.padCutoff = 600.0 + 1900.0 * p;
        bar.gain = bar.drums = 0.8;
    }
    else if (m == "groove")
    {
        bar.kick = bar.snare = bar.hats = bar.openHats = true;
        bar.sixteenthHats = b % 2 == 1;
        bar.bass = 2;
        bar.padCutoff = 1600.0;
        // The plucks join halfway into the drive and the peak.
        bar.arp = buildsUp && p >= 0.5 && *place.next != "groove";
        bar.gain = 1.0;
        bar.drums = 0.92;
    }
    else if (m == "drive")
    {
        bar.kick = bar.snare = bar.hats = bar.sixteenthHats = true;
        bar.bass = 3;
        bar.padCutoff = 900.0;
        bar.arp = b >= n / 2;
        bar.gain = 1.15;
        bar.drums = 1.05;
    }
    else if (m == "break")
    {
        bar.arp = true;
        bar.hats = b % 2 == 1;
        bar.bass = 1;
        bar.kick = p >= 0.75;
        bar.padCutoff = 2600.0;
        bar.gain = bar.drums = 0.65;
    }
    else if (m == "peak")
    {
        bar.kick = bar.snare = bar.clap = bar.hats = bar.sixteenthHats = bar.openHats = bar.arp = true;
        bar.bass = 2;
        bar.padCutoff = 3000.0;
        bar.leadDoubled = b >= 8;
        bar.crash = b % 8 == 0;
        bar.gain = 1.8;
        bar.drums = 1.2;
    }
    else if (m == "outro")
    {
        bar.kick = true;
        bar.hats = p < 0.9;
        bar.bass = p < 0.5 ? 2 : 1;
        bar.arp = p < 0.6;
        bar.padCutoff = 2200.0 - 1500.0 * p;
        bar.gain = bar.drums = 1.0 - 0.2 * p;
        // The dominant before the final chord, the snare building to it.
        if (!place.next && last)
        {
            bar.chord = ChordNamed(Cadence);
            bar.roll = 2;
        }
    }
    return bar;
}

void RenderBar(Piece& piece, const Bar& bar, long start, int index)
{
    const long beat = FramesPerBeat, sixteenth = beat / 4;
    const double g = bar.gain, d = bar.drums;
    if (bar.crash)
        piece.Crash(start, 0.5 * d);
    for (int q = 0; q < 4; ++q)
    {
        long at = start + q * beat;
        if (bar.kick)
            piece.Kick(at, 0.95 * d);
        const bool rolling = bar.roll >= 2 || (bar.roll == 1 && q == 3);
        if (bar.snare && (q == 1 || q == 3) && !rolling)
            piece.Snare(at, 0.55 * d, bar.clap);
        if (bar.hats)
            piece.Hat(at + 2 * sixteenth, (bar.openHats ? 0.45 : 0.7) * d, bar.openHats);
        if (bar.hats && bar.sixteenthHats)
        {
            piece.Hat(at + sixteenth, 0.35 * d, false);
            piece.Hat(at + 3 * sixteenth, 0.45 * d, false);
        }
        else if (bar.hats)
            piece.Hat(at, 0.4 * d, false);
    }
    if (bar.roll == 1)
        for (int s = 0; s < 4; ++s)
            piece.Snare(start + 3 * beat + s * sixteenth, (0.25 + 0.1 * s) * d, false);
    else if (bar.roll >= 2)
    {
        const int step = bar.roll == 2 ? 2 : 1;
        for (int s = 0; s < 16; s += step)
            piece.Snare(start + s * sixteenth, (bar.roll == 2 ? 0.2 : 0.3) * d + 0.02 * s * d, false);
    }

    const int root = bar.chord.root;
    if (bar.bass == 1)
        piece.Bass(start, FramesPerBar - sixteenth, root + 12, 0.5 * g);
    else if (bar.bass == 2)
        for (int e = 0; e < 8; ++e)
            if (e % 2 == 1 || e == 0)
                piece.Bass(start + e * 2 * sixteenth, sixteenth * 3 / 2, root + 12 + (e == 5 ? 12 : 0),
                           0.55 * g);
    if (bar.bass == 3)
    {
        static const int steps[16] = {0, 0, 12, 0, 0, 12, 0, 7, 0, 0, 12, 0, 0, 12, 7, 12};
        for (int s = 0; s < 16; ++s)
            piece.Bass(start + s * sixteenth, sixteenth * 3 / 4, root + 12 + steps[s], 0.5 * g);
    }

    if (bar.chordBars > 0)
        for (int v = 0; v < 4; ++v)
            piece.Pad(start, FramesPerBar * bar.chordBars, bar.chord.notes[v], bar.padCutoff, 0.1 * g,
                      0.25 * v + index / 8.0);

    if (bar.arp)
    {
        static const int order[8] = {0, 1, 2, 3, 2, 1, 3, 0};
        for (int s = 0; s < 16; ++s)
        {
            int note = bar.chord.notes[order[s % 8]] + 12;
            double accent = s % 4 == 0 ? 1.0 : 0.7;
            piece.Pluck(start + s * sixteenth, note, 0.16 * accent * g, s % 2 == 0 ? -0.35 : 0.35);
        }
    }
}

// The lead's notes of a bar; a note slides from the one before when it follows it without a rest and a
// step or less away.
void RenderLead(Piece& piece, const Bar& bar, long start, int& lastMidi, long& lastEnd)
{
    const long sixteenth = FramesPerBeat / 4;
    for (const Note& note : Melody(bar.lead))
    {
        const long at = start + note.step * sixteenth, frames = note.length * sixteenth;
        if (note.midi == 0)
        {
            lastMidi = 0;
            continue;
        }
        const int from = lastEnd == at && std::abs(lastMidi - note.midi) <= 2 ? lastMidi : 0;
        // A little shorter than written, so that repeated notes are heard.
        const long held = frames - sixteenth / 6;
        piece.Lead(at, held, note.midi, from, 0.18 * bar.gain);
        if (bar.leadDoubled)
            piece.Lead(at, held, note.midi - 12, from > 0 ? from - 12 : 0, 0.1 * bar.gain);
        lastMidi = note.midi;
        lastEnd = at + frames;
    }
}

} // namespace

int FinalBar()
{
    return static_cast<int>(std::floor((ShowSeconds - FinalSeconds) / BarSeconds(1) + 1e-9));
}

Stereo RenderMusic(const std::vector<Section>& sections)
{
    const int finalBar = FinalBar();
    // The bars that play before the final chord, as arranged.
    std::vector<Bar> plan;
    std::vector<long> starts;
    for (size_t s = 0; s < sections.size() && sections[s].bar < finalBar; ++s)
    {
        const Section& section = sections[s];
        const int bars = std::min(section.bars, finalBar - section.bar);
        const bool more = s + 1 < sections.size() && sections[s + 1].bar < finalBar;
        const std::string* next = more ? &sections[s + 1].music : nullptr;
        for (int b = 0; b < bars; ++b)
        {
            plan.push_back(Arrange(Place{section, b, bars, next}));
            starts.push_back(static_cast<long>(section.bar + b) * FramesPerBar);
            // The pad holds a chord over the bars of a section that repeat it.
            if (b == 0 || plan.back().chord.name != plan[plan.size() - 2].chord.name)
                plan.back().chordBars = 1;
            else
            {
                size_t first = plan.size() - 2;
                while (plan[first].chordBars == 0)
                    --first;
                ++plan[first].chordBars;
            }
        }
    }

    const long frames = static_cast<long>(std::lround(ShowSeconds * Rate));
    Piece piece(frames);
    // Every kick is known before any note sounds: the notes before a kick make way for it too.
    for (size_t i = 0; i < plan.size(); ++i)
        if (plan[i].kick)
            for (int q = 0; q < BeatsPerBar; ++q)
                piece.Duck(starts[i] + q * FramesPerBeat);
    const long finalStart = static_cast<long>(finalBar) * FramesPerBar;
    piece.Duck(finalStart);

    int lastMidi = 0;
    long lastEnd = -1;
    for (size_t i = 0; i < plan.size(); ++i)
    {
        RenderBar(piece, plan[i], starts[i], static_cast<int>(i));
        if (plan[i].lead)
            RenderLead(piece, plan[i], starts[i], lastMidi, lastEnd);
    }
    // A riser into each section that the drums drive, longer into the drive and the peak.
    for (size_t s = 1; s < sections.size() && sections[s].bar < finalBar; ++s)
    {
        const std::string& m = sections[s].music;
        if (m != "groove" && m != "drive" && m != "peak")
            continue;
        const int bars = m == "groove" ? 2 : 4;
        piece.Riser(static_cast<long>(sections[s].bar - bars) * FramesPerBar, bars * FramesPerBar, 0.22);
    }

    // The final chord: kick, cymbal, bass and the chord struck with the root below it, ringing into the
    // show's end.
    const Chord final = ChordNamed(FinalChord);
    const long ring = frames - finalStart;
    piece.Kick(finalStart, 1.0);
    piece.Crash(finalStart, 0.6);
    piece.Bass(finalStart, ring, final.root + 12, 0.5);
    for (int v = 0; v < 4; ++v)
        piece.Pad(finalStart, ring, final.notes[v], 2400.0, 0.11, 0.25 * v, 0.01);
    piece.Pad(finalStart, ring, final.notes[0] - 12, 1800.0, 0.11, 0.0, 0.01);

    Stereo music = piece.Finish();
    // The final chord fades to silence at the show's end.
    for (long i = finalStart; i < frames; ++i)
    {
        const double x = static_cast<double>(i - finalStart) / (frames - finalStart);
        const float f = static_cast<float>(0.5 + 0.5 * std::cos(Pi * x));
        music.left[i] *= f;
        music.right[i] *= f;
    }
    return music;
}

} // namespace QuelforScore
