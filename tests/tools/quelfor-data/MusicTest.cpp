// The show's music as built, decoded through vorbisfile: stereo at 44100 Hz, at least 230 s, never clipped,
// no silent second before the show ends, and its onsets repeating every beat of 60/140 s, over the whole
// piece and in every section that has drums.
#include "tools/quelfor-score/Sections.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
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

    static Decoded* music;
};

Decoded* MusicTest::music = nullptr;

TEST_F(MusicTest, IsStereoAt44100HzAndLastsTheShow)
{
    EXPECT_EQ(2, music->channels);
    EXPECT_EQ(44100, music->rate);
    EXPECT_GE(music->seconds, 230.0);
    EXPECT_GE(static_cast<double>(music->mono.size()) / 44100.0, 230.0);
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
        const long last = static_cast<long>(BarSeconds(s.bar + s.bars) * 44100);
        EXPECT_NEAR(beatHops, BestLag(Onsets(first, last)), 1.0) << "section at bar " << s.bar;
    }
}

} // namespace
