// The outlet playing an Ogg Vorbis stream that the standard resource proxy opens from a zip archive,
// through the stand-in's sound device: the whole soundtrack comes out at its pitch and the worker ends on
// its own.
#include "korvan/sound/DSound8Device.h"
#include "korvan2utils/audio/Outlet.h"
#include "korvan2utils/audio/Stream.h"
#include "korvan2utils/loaders/DefaultResourceProxy.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/ZipFileSystem.h"
#include "tests/compat/dsound/DiskOutput.h"
#include "tests/korvan2utils/audio/HandMixedOutput.h"
#include "tests/korvan2utils/loaders/AudioFixtures.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <gtest/gtest.h>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace KorvanTest;

namespace
{
TEST(OutletOggTest, StreamsAnOggFileFromTheArchiveToItsEnd)
{
    const int rate = 44100;
    const int frames = rate / 2;
    ScratchFolder scratch("outlet-ogg");
    Bytes ogg = EncodeOgg(2, rate, frames);
    WriteZip(scratch.File("data.vxq"), {{"music.ogg", std::string(ogg.begin(), ogg.end()), false}});

    soundtest::HandMixedOutput output;
    {
        DefaultResourceProxy proxy;
        Managed<IO::FileSystem> archive(
            Loaders::ZipFileSystem::Create(String(scratch.File("data.vxq").c_str())));
        proxy.SetFileSystem(archive.Get());
        Resource<Audio::Stream, ResourceTypeAudioStream> music(&proxy, String("music.ogg"));
        ASSERT_EQ(2, music.Get()->GetChannelCount());
        {
            Audio::Outlet outlet(music.Get(), &output, 4096);
            outlet.Play();
            output.PlayOut(outlet);
            output.LetStop();
            ASSERT_TRUE(outlet.IsFinished());
            EXPECT_NEAR(static_cast<double>(frames) / rate, outlet.GetPosition(), 1e-3);
        }
    }
    for (int channel = 0; channel < 2; ++channel)
    {
        std::vector<float> samples = output.Channel(channel);
        // The stream sounds from the first frame played to its end, and not beyond.
        const size_t first = 0;
        ASSERT_LT(static_cast<size_t>(frames), samples.size());
        EXPECT_GT(soundtest::QuietestWindow(samples, frames - 441, frames, 441), 0.2);
        for (size_t i = frames; i < samples.size(); ++i)
            ASSERT_EQ(0.0f, samples[i]) << "frame " << i << " after the end";
        // The fixture's tone is 330 Hz on the left and 660 Hz on the right.
        EXPECT_NEAR(330.0 * (channel + 1),
                    soundtest::ToneFrequency(samples, first + 1000, first + frames - 2000, rate), 2.0);
        EXPECT_GT(soundtest::QuietestWindow(samples, first + 1000, first + frames - 2000, 441), 0.2);
    }
}
} // namespace
