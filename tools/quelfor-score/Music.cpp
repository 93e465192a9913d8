// The synthesiser: every note is rendered into the piece's buffers by its instrument, the delay runs over its
// send buffers, and the mix is saturated softly and scaled to its peak.
#include "tools/quelfor-score/Music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace QuelforScore
{

namespace
{

const double Pi = 3.14159265358979323846;
const double Rate = MusicRate;

double Frequency(int midi)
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

struct Chord
{
    int root;     // the bass note
    int notes[4]; // the pad's voicing
};

const Chord Am = {33, {57, 60, 64, 69}}, F = {29, {57, 60, 65, 53}}, C = {36, {55, 60, 64, 67}},
            G = {31, {55, 59, 62, 67}}, E = {28, {56, 59, 64, 68}}, Dm = {38, {57, 62, 65, 69}};

// What plays in one bar.
struct Bar
{
    Chord chord;
    bool kick, snare, clap, hats, sixteenthHats, openHats, roll;
    int bass; // 0 none, 1 whole notes, 2 off-beat eighths, 3 rolling sixteenths
    bool arp;
    double padCutoff; // the pad filter's centre in Hz
    double gain;      // the bar's level, for the fade at the end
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

    void Hat(long at, double gain, bool open)
    {
        const long length = static_cast<long>((open ? 0.32 : 0.07) * Rate);
        double last = 0.0, lastHigh = 0.0;
        for (long i = 0; i < length; ++i)
        {
            double t = i / Rate;
            double n = noise.Next();
            double high = n - last;
            double higher = high - lastHigh;
            last = n;
            lastHigh = high;
            double v = higher * 0.35 * std::exp(-t * (open ? 11.0 : 70.0)) * std::min(1.0, t / 0.001);
            Add(at + i, v * gain * 0.8, v * gain * 1.2);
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
    void Pad(long at, long frames, int midi, double cutoff, double gain, double wavePhase)
    {
        const double frequency = Frequency(midi), length = frames / Rate, release = 0.45;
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
            double envelope = Adsr(t, length, 0.25, 0.6, 0.8, release) * gain;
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
                v = static_cast<float>(std::tanh(v * 0.9));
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

// The chords of a section, a bar each, by its music.
const Chord& ChordOf(const std::string& music, int bar)
{
    static const Chord main[] = {Am, F, C, G};
    static const Chord drive[] = {Am, G, F, E};
    static const Chord rest[] = {F, C, G, Am, Dm, Am, F, E};
    if (music == "drive")
        return drive[bar % 4];
    if (music == "break")
        return rest[bar % 8];
    return main[bar % 4];
}

// The arrangement of bar b of a section of n bars.
Bar Arrange(const Section& section, int b, bool lastOfPiece, bool nextToLast)
{
    const std::string& m = section.music;
    const double p = static_cast<double>(b) / section.bars;
    const bool last = b == section.bars - 1;
    Bar bar{ChordOf(m, b), false, false, false, false, false, false, false, 0, false, 1500.0, 1.0};
    if (m == "intro")
    {
        bar.hats = p >= 0.25;
        bar.kick = p >= 0.5;
        bar.snare = p >= 0.75;
        bar.bass = p >= 0.75 ? 2 : (p >= 0.5 ? 1 : 0);
        bar.padCutoff = 700.0 + 1800.0 * p;
    }
    else if (m == "groove")
    {
        bar.kick = bar.snare = bar.hats = bar.openHats = true;
        bar.sixteenthHats = b % 2 == 1;
        bar.bass = 2;
        bar.padCutoff = 1600.0;
    }
    else if (m == "drive")
    {
        bar.kick = bar.snare = bar.hats = bar.sixteenthHats = true;
        bar.bass = 3;
        bar.padCutoff = 900.0;
        bar.arp = b >= section.bars / 2;
    }
    else if (m == "break")
    {
        bar.arp = true;
        bar.hats = b % 2 == 1;
        bar.bass = 1;
        bar.kick = p >= 0.75;
        bar.padCutoff = 2600.0;
    }
    else if (m == "peak")
    {
        bar.kick = bar.snare = bar.clap = bar.hats = bar.sixteenthHats = bar.openHats = bar.arp = true;
        bar.bass = 2;
        bar.padCutoff = 3000.0;
    }
    else if (m == "outro")
    {
        bar.kick = b < section.bars - 2;
        bar.hats = true;
        bar.bass = p < 0.5 ? 2 : 1;
        bar.arp = p < 0.7;
        bar.padCutoff = 2200.0 - 1500.0 * p;
    }
    // A snare roll into the next section, except at the very end.
    bar.roll = last && !lastOfPiece && m != "outro";
    if (lastOfPiece)
        bar.gain = 0.5;
    else if (nextToLast)
        bar.gain = 0.85;
    return bar;
}

void RenderBar(Piece& piece, const Bar& bar, long start, int index)
{
    const long beat = FramesPerBeat, sixteenth = beat / 4;
    const double g = bar.gain;
    for (int q = 0; q < 4; ++q)
    {
        long at = start + q * beat;
        if (bar.kick)
            piece.Kick(at, 0.95 * g);
        if (bar.snare && (q == 1 || q == 3) && !(bar.roll && q == 3))
            piece.Snare(at, 0.55 * g, bar.clap);
        if (bar.hats)
            piece.Hat(at + 2 * sixteenth, (bar.openHats ? 0.45 : 0.7) * g, bar.openHats);
        if (bar.hats && bar.sixteenthHats)
        {
            piece.Hat(at + sixteenth, 0.35 * g, false);
            piece.Hat(at + 3 * sixteenth, 0.45 * g, false);
        }
        else if (bar.hats)
            piece.Hat(at, 0.4 * g, false);
    }
    if (bar.roll)
        for (int s = 0; s < 4; ++s)
            piece.Snare(start + 3 * beat + s * sixteenth, (0.25 + 0.1 * s) * g, false);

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
        static const int steps[16] = {0, 0, 12, 0, 0, 12, 0, 7, 0, 0, 12, 0, 0, 12, 10, 7};
        for (int s = 0; s < 16; ++s)
            piece.Bass(start + s * sixteenth, sixteenth * 3 / 4, root + 12 + steps[s], 0.5 * g);
    }

    for (int v = 0; v < 4; ++v)
        piece.Pad(start, FramesPerBar, bar.chord.notes[v], bar.padCutoff, 0.085 * g, 0.25 * v + index / 8.0);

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

} // namespace

Stereo RenderMusic(const std::vector<Section>& sections)
{
    const int bars = sections.back().bar + sections.back().bars;
    Piece piece(bars * FramesPerBar + FramesPerBeat);
    // Every kick is known before any note sounds: the notes before a kick make way for it too.
    for (int pass = 0; pass < 2; ++pass)
    {
        int index = 0;
        for (const Section& section : sections)
            for (int b = 0; b < section.bars; ++b, ++index)
            {
                const Bar bar = Arrange(section, b, index == bars - 1, index == bars - 2);
                const long start = static_cast<long>(section.bar + b) * FramesPerBar;
                if (pass == 1)
                    RenderBar(piece, bar, start, index);
                else if (bar.kick)
                    for (int q = 0; q < BeatsPerBar; ++q)
                        piece.Duck(start + q * FramesPerBeat);
            }
    }
    Stereo music = piece.Finish();
    // The fade over the last two bars, to silence at the end.
    const long frames = static_cast<long>(music.left.size());
    const long fadeStart = static_cast<long>(bars - 2) * FramesPerBar;
    for (long i = fadeStart; i < frames; ++i)
    {
        float f = std::max(0.0f, 1.0f - static_cast<float>(i - fadeStart) / (frames - fadeStart));
        music.left[i] *= f;
        music.right[i] *= f;
    }
    return music;
}

} // namespace QuelforScore
