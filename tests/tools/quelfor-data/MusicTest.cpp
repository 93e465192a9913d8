// The show's music as built, decoded through vorbisfile: stereo at 44100 Hz, as long as the show (230 s),
// never clipped, no silent second before the show ends and its last fading to silence at the end, its
// onsets repeating every beat of 60/140 s, over the whole piece and in every section that has drums, the
// peak louder than the grooves and the break quieter, and each section's chords heard in its bars.
#include "tools/quelfor-score/Sections.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace QuelforScore;

namespace
{

struct Decoded
{
    int channels = 0;
    long rate = 0;
    double seconds = 0;
    std::vector<float> mono; // the mean of the channels
    float peak = 0;
};

std::string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Decoded Decode(const char* path)
{
    Decoded out;
    OggVorbis_File file;
    if (ov_fopen(path, &file) != 0)
    {
        ADD_FAILURE() << "vorbisfile cannot open " << path;
        return out;
    }
    vorbis_info* info = ov_info(&file, -1);
    out.channels = info->channels;
    out.rate = info->rate;
    out.seconds = ov_time_total(&file, -1);
    int section = 0;
    for (;;)
    {
        float** pcm = nullptr;
        long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got <= 0)
        {
            EXPECT_EQ(0, got) << "a damaged stream";
            break;
        }
        for (long j = 0; j < got; ++j)
        {
            float sum = 0;
            for (int c = 0; c < out.channels; ++c)
            {
                sum += pcm[c][j];
                out.peak = std::max(out.peak, std::fabs(pcm[c][j]));
            }
            out.mono.push_back(sum / out.channels);
        }
    }
    ov_clear(&file);
    return out;
}

class MusicTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { music = new Decoded(Decode(QUELFOR_MUSIC)); }
    static void TearDownTestSuite()
    {
        delete music;
        music = nullptr;
    }

    // Onset strength every 10 ms: the rise of the energy from one hop to the next.
    static std::vector<double> Onsets(long first, long last)
    {
        const long hop = 441;
        std::vector<double> energy;
        for (long at = first; at + hop <= last; at += hop)
        {
            double e = 0;
            for (long j = at; j < at + hop; ++j)
                e += music->mono[j] * music->mono[j];
            energy.push_back(std::log(1e-9 + e));
        }
        std::vector<double> onsets(energy.size(), 0.0);
        for (size_t i = 1; i < energy.size(); ++i)
            onsets[i] = std::max(0.0, energy[i] - energy[i - 1]);
        return onsets;
    }

    // The lag, in hops of 10 ms, from 0.3 s to 0.6 s at which the onsets repeat best.
    static int BestLag(const std::vector<double>& onsets)
    {
        double mean = 0;
        for (double o : onsets)
            mean += o;
        mean /= onsets.size();
        int best = 0;
        double bestScore = -1e300;
        for (int lag = 30; lag <= 60; ++lag)
        {
            double score = 0;
            for (size_t i = lag; i < onsets.size(); ++i)
                score += (onsets[i] - mean) * (onsets[i - lag] - mean);
            if (score > bestScore)
            {
                bestScore = score;
                best = lag;
            }
        }
        return best;
    }

    // The level in dB (of full scale) of the frames from first to last, or up to the music's end.
    static double Level(long first, long last)
    {
        last = std::min(last, static_cast<long>(music->mono.size()));
        double sum = 0;
        for (long j = first; j < last; ++j)
            sum += music->mono[j] * music->mono[j];
        return 10.0 * std::log10(sum / (last - first) + 1e-20);
    }

    static double SectionLevel(const Section& s)
    {
        return Level(static_cast<long>(BarSeconds(s.bar) * 44100),
                     static_cast<long>(BarSeconds(s.bar + s.bars) * 44100));
    }

    // The energy of each pitch class (0 is C) from first to last: the notes from C3 to B5 measured with
    // Goertzel's filter over windows of 8192 frames.
    static std::array<double, 12> Chroma(long first, long last)
    {
        const long n = 8192;
        std::vector<double> window(n);
        for (long j = 0; j < n; ++j)
            window[j] = 0.5 - 0.5 * std::cos(2.0 * M_PI * j / (n - 1));
        std::array<double, 12> chroma{};
        for (long at = first; at + n <= last; at += n / 2)
            for (int midi = 48; midi < 84; ++midi)
            {
                const double k =
                    2.0 * std::cos(2.0 * M_PI * 440.0 * std::pow(2.0, (midi - 69) / 12.0) / 44100);
                double s1 = 0, s2 = 0;
                for (long j = 0; j < n; ++j)
                {
                    const double s0 = music->mono[at + j] * window[j] + k * s1 - s2;
                    s2 = s1;
                    s1 = s0;
                }
                chroma[midi % 12] += s1 * s1 + s2 * s2 - k * s1 * s2;
            }
        return chroma;
    }

    // The major or minor triad ("F#", "Bm") whose three pitch classes hold the most of a chroma.
    static std::string Triad(const std::array<double, 12>& chroma)
    {
        static const char* const names[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                              "F#", "G",  "G#", "A",  "A#", "B"};
        std::string best;
        double bestEnergy = -1;
        for (int root = 0; root < 12; ++root)
            for (int third : {3, 4})
            {
                const double energy = chroma[root] + chroma[(root + third) % 12] + chroma[(root + 7) % 12];
                if (energy > bestEnergy)
                {
                    bestEnergy = energy;
                    best = std::string(names[root]) + (third == 3 ? "m" : "");
                }
            }
        return best;
    }

    static Decoded* music;
};

Decoded* MusicTest::music = nullptr;

TEST_F(MusicTest, IsStereoAt44100HzAndLastsTheShow)
{
    EXPECT_EQ(2, music->channels);
    EXPECT_EQ(44100, music->rate);
    EXPECT_NEAR(230.0, music->seconds, 1.0 / 44100);
    EXPECT_NEAR(230.0 * 44100, static_cast<double>(music->mono.size()), 1.0);
}

TEST_F(MusicTest, IsNeverClippedAndNeverSilentBeforeTheShowEnds)
{
    EXPECT_LT(music->peak, 0.98f);
    EXPECT_GT(music->peak, 0.3f);
    for (int second = 0; second < 230; ++second)
    {
        double sum = 0;
        for (long j = second * 44100L; j < (second + 1) * 44100L; ++j)
            sum += music->mono[j] * music->mono[j];
        const double rms = std::sqrt(sum / 44100.0);
        ASSERT_GT(rms, 0.01) << "second " << second;
    }
}

TEST_F(MusicTest, OnsetsRepeatEveryBeat)
{
    // 60/140 s is 42.86 hops of 10 ms.
    const double beatHops = 60.0 / BeatsPerMinute * 100.0;
    EXPECT_NEAR(beatHops, BestLag(Onsets(0, static_cast<long>(music->mono.size()))), 1.0);
    // And in the second half of each section on its own (but the break's, where arpeggios lead).
    for (const Section& s : ParseSections(ReadText(QUELFOR_SECTIONS)))
    {
        if (s.music == "break")
            continue;
        const long first = static_cast<long>(BarSeconds(s.bar + s.bars / 2) * 44100);
        const long last = std::min(static_cast<long>(BarSeconds(s.bar + s.bars) * 44100),
                                   static_cast<long>(music->mono.size()));
        EXPECT_NEAR(beatHops, BestLag(Onsets(first, last)), 1.0) << "section at bar " << s.bar;
    }
}

TEST_F(MusicTest, ThePeakIsLouderThanTheGroovesAndTheBreakQuieter)
{
    std::vector<double> grooves;
    double peak = 0, rest = 0;
    for (const Section& s : ParseSections(ReadText(QUELFOR_SECTIONS)))
        if (s.music == "groove")
            grooves.push_back(SectionLevel(s));
        else if (s.music == "peak")
            peak = SectionLevel(s);
        else if (s.music == "break")
            rest = SectionLevel(s);
    ASSERT_EQ(2u, grooves.size());
    for (double groove : grooves)
    {
        EXPECT_GE(peak, groove + 2.0);
        EXPECT_LE(rest, groove - 2.0);
    }
}

TEST_F(MusicTest, TheLastSecondFadesToSilenceAtTheShowsEnd)
{
    const Section groove = ParseSections(ReadText(QUELFOR_SECTIONS))[1];
    ASSERT_EQ("groove", groove.music);
    const long end = 230 * 44100L;
    EXPECT_LE(Level(end - 44100, end), SectionLevel(groove) - 12.0);
    // The last tenth of a second is silent (below -60 dB).
    EXPECT_LT(Level(end - 4410, end), -60.0);
}

TEST_F(MusicTest, EachSectionPlaysItsOwnChords)
{
    // A bar or two of each section's progression (from A minor, the break in C major, up to B minor for
    // the peak and the outro) and the final chord, by the strongest triad of the bar.
    const struct
    {
        const char* music;
        int bar; // in the section
        const char* chord;
    } cases[] = {
        {"intro", 0, "Am"}, {"intro", 7, "E"},  {"groove", 1, "Em"}, {"groove", 3, "D"},  {"drive", 0, "F"},
        {"drive", 6, "E"},  {"break", 2, "Dm"}, {"break", 7, "G"},   {"peak", 0, "Bm"},   {"peak", 3, "F#"},
        {"peak", 6, "A"},   {"outro", 1, "D"},  {"outro", 12, "F#"}, {"outro", 13, "Bm"},
    };
    const std::vector<Section> sections = ParseSections(ReadText(QUELFOR_SECTIONS));
    for (const auto& c : cases)
    {
        const auto s = std::find_if(sections.begin(), sections.end(),
                                    [&c](const Section& s) { return s.music == c.music; });
        ASSERT_NE(sections.end(), s) << c.music;
        const long first = static_cast<long>(BarSeconds(s->bar + c.bar) * 44100);
        const long last = std::min(static_cast<long>(BarSeconds(s->bar + c.bar + 1) * 44100),
                                   static_cast<long>(music->mono.size()));
        EXPECT_EQ(c.chord, Triad(Chroma(first, last))) << c.music << " bar " << c.bar;
    }
}

} // namespace
