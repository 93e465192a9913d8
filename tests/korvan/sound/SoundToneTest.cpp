// A tone streamed into a looping sound buffer, the way the audio outlet feeds it, and mixed by the
// stand-in's sound device period by period, the test running the mixer as the output would: it must come
// out at its pitch and without gaps.
#include "compat/dsound/DirectSoundObject.h"
#include "korvan/sound/DSound8Device.h"
#include "tests/compat/dsound/DiskOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Korvan;

namespace
{
struct ToneCase
{
    int channels;
    int rate;
    double frequency;
};

class SoundToneTest : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P(SoundToneTest, StreamedToneKeepsItsPitchWithoutGaps)
{
    const ToneCase c = GetParam();
    const double pi = 3.14159265358979323846;
    const double amplitude = 0.5;
    const int seconds10 = 6; // tenths of a second of tone
    std::vector<float> stereo;
    {
        auto* directSound = new compat::DirectSoundObject(44100, 441);
        ASSERT_EQ(DS_OK, directSound->SetCooperativeLevel(
                             reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)), DSSCL_PRIORITY));
        Sound::DSound8Device device(directSound);
        // One output period of 10 ms, as the device's output callback asks for it.
        auto mix = [&]
        {
            const size_t at = stereo.size();
            stereo.resize(at + 2 * 441);
            directSound->Mixer().Mix(stereo.data() + at, 441);
        };
        Sound::Buffer* buffer = device.CreateBuffer(44100, c.channels, 16, c.rate);
        const int blockFrames = c.rate / 20; // 50 ms
        const int blockBytes = blockFrames * c.channels * 2;
        std::vector<int16_t> block(blockFrames * c.channels);
        long long written = 0;
        const long long total = static_cast<long long>(c.rate) * seconds10 / 10;
        auto next = [&]
        {
            for (int i = 0; i < blockFrames; ++i)
            {
                double t = static_cast<double>(written + i) / c.rate;
                auto v = static_cast<int16_t>(
                    std::lround(32767.0 * amplitude * std::sin(2 * pi * c.frequency * t)));
                for (int ch = 0; ch < c.channels; ++ch)
                    block[i * c.channels + ch] = v;
            }
            buffer->Append(block.data(), blockBytes);
            written += blockFrames;
        };
        next();
        buffer->PlayLooping(0);
        // Keep the buffer as full as the free room allows (free room equal to a block would make the
        // write cursor meet the play cursor, which reads as empty).
        while (written < total)
        {
            while (written < total && buffer->GetFreeBytes() > blockBytes)
                next();
            mix();
        }
        // Let what is queued play, then stop: it must end with the tone, not run into stale data.
        while ((44100 - buffer->GetFreeBytes()) > 2 * blockBytes)
            mix();
        buffer->Stop();
        buffer->Release();
    }
    std::vector<float> left = soundtest::Channel(stereo, 0);
    size_t start = soundtest::FirstSound(left, 1e-3f);
    // At least half a second of what was written has been played; measure inside it.
    const size_t span = 44100 * 4 / 10;
    ASSERT_GE(left.size(), start + span + 100);
    const size_t begin = start + 100;
    const size_t end = begin + span;
    EXPECT_NEAR(c.frequency, soundtest::ToneFrequency(left, begin, end, 44100.0), c.frequency * 0.002);
    // A steady sine has an RMS of amplitude / sqrt 2 in every whole number of periods; 10 ms windows
    // hold several periods of these tones, so a dropout of a millisecond shows.
    EXPECT_GT(soundtest::QuietestWindow(left, begin, end, 441), amplitude / std::sqrt(2.0) * 0.95);
    EXPECT_LT(soundtest::QuietestWindow(left, begin, end, 441), amplitude / std::sqrt(2.0) * 1.05);
    double steepest = 2 * pi * c.frequency / 44100.0 * amplitude;
    EXPECT_LT(soundtest::LargestStep(left, begin, end), steepest * 1.1);
    if (c.channels == 2)
    {
        EXPECT_EQ(left, soundtest::Channel(stereo, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SoundToneTest,
    ::testing::Values(ToneCase{2, 44100, 440.0}, ToneCase{1, 22050, 1000.0}, ToneCase{2, 48000, 700.0}),
    [](const ::testing::TestParamInfo<ToneCase>& info)
    { return std::to_string(info.param.channels) + "ch" + std::to_string(info.param.rate); });
} // namespace
