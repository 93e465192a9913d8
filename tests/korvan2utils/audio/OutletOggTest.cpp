// The outlet playing an Ogg Vorbis stream that the standard resource proxy opens from a zip archive,
// into SDL's disk driver: the whole soundtrack comes out at its pitch and the worker ends on its own.
#include "korvan/sound/DSound8Device.h"
#include "korvan2utils/audio/Outlet.h"
#include "korvan2utils/audio/Stream.h"
#include "korvan2utils/loaders/DefaultResourceProxy.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/ZipFileSystem.h"
#include "tests/compat/dsound/DiskOutput.h"
#include "tests/korvan2utils/loaders/AudioFixtures.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

    soundtest::DiskOutput disk("outlet-ogg");
    {
        Sound::DSound8Device device(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)));
        DefaultResourceProxy proxy;
        Managed<IO::FileSystem> archive(
            Loaders::ZipFileSystem::Create(String(scratch.File("data.vxq").c_str())));
        proxy.SetFileSystem(archive.Get());
        Resource<Audio::Stream, ResourceTypeAudioStream> music(&proxy, String("music.ogg"));
        ASSERT_EQ(2, music.Get()->GetChannelCount());
        {
            // Stereo blocks as large as the ring allows (see the outlet's disk tests).
            Audio::Outlet outlet(music.Get(), &device, 5512);
            outlet.Play();
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!outlet.IsFinished() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_TRUE(outlet.IsFinished());
            EXPECT_NEAR(static_cast<double>(frames) / rate, outlet.GetPosition(), 1e-3);
        }
    }
    std::vector<float> stereo = disk.Read();
    for (int channel = 0; channel < 2; ++channel)
    {
        std::vector<float> samples = soundtest::Channel(stereo, channel);
        size_t first = soundtest::FirstSound(samples, 1e-2f);
        ASSERT_LT(first + frames / 2, samples.size());
        // The fixture's tone is 330 Hz on the left and 660 Hz on the right.
        EXPECT_NEAR(330.0 * (channel + 1),
                    soundtest::ToneFrequency(samples, first + 1000, first + frames - 2000, rate), 2.0);
        EXPECT_GT(soundtest::QuietestWindow(samples, first + 1000, first + frames - 2000, 441), 0.2);
    }
}
} // namespace
