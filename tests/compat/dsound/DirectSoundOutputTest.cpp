// The stand-in's sound device on real SDL audio output: the dummy driver, the fallback to it, and what
// SDL's disk driver records of played buffers.
#include "DiskOutput.h"
#include "SoundTestSupport.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using soundtest::Description;
using soundtest::EngineFlags;
using soundtest::Format;

namespace
{
// Plays DirectSound buffers through real SDL audio output and checks what arrives. The helpers
// open a device, create and fill a buffer, and poll until playback has reached a given state,
// since the output runs on its own clock. SDL picks its driver from an environment variable, so a
// test that wants a particular one sets it before opening the device. The recording tests release
// buffer and device before reading the file, because only a closed device has written all its
// samples.
IDirectSound8* OpenDevice()
{
    IDirectSound8* device = nullptr;
    EXPECT_EQ(DS_OK, DirectSoundCreate8(nullptr, &device, nullptr));
    if (device)
    {
        EXPECT_EQ(DS_OK, device->SetCooperativeLevel(soundtest::SomeWindow(), DSSCL_PRIORITY));
    }
    return device;
}

// A failed creation is recorded and null is returned, so callers check the result before using it.
IDirectSoundBuffer* MakeBuffer(IDirectSound8* device, int channels, int bits, int rate, DWORD bytes)
{
    WAVEFORMATEX format = Format(channels, bits, rate);
    DSBUFFERDESC desc = Description(EngineFlags, bytes, &format);
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(DS_OK, device->CreateSoundBuffer(&desc, &buffer, nullptr));
    return buffer;
}

// Locks from offset 0, so the region cannot wrap and the second pointer and length may be null. A
// failed assertion leaves only this helper; the calling test goes on.
void Fill(IDirectSoundBuffer* buffer, const void* data, DWORD bytes)
{
    void* p1 = nullptr;
    DWORD n1 = 0;
    ASSERT_EQ(DS_OK, buffer->Lock(0, bytes, &p1, &n1, nullptr, nullptr, 0));
    std::memcpy(p1, data, n1);
    ASSERT_EQ(DS_OK, buffer->Unlock(p1, n1, nullptr, 0));
}

// Polls until done holds, with a deadline far beyond any busy machine's delay: the output runs in real
// time, and what it plays of a one-shot buffer does not depend on when it gets to run.
bool WaitUntil(const std::function<bool()>& done)
{
    // The steady clock keeps the deadline unaffected by changes to the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Waits until a one-shot buffer has played out.
bool WaitUntilStopped(IDirectSoundBuffer* buffer)
{
    // Meant for buffers played without looping; a looping one would keep its playing flag and run
    // into the deadline.
    return WaitUntil(
        [&]
        {
            DWORD status = 0;
            buffer->GetStatus(&status);
            return !(status & DSBSTATUS_PLAYING);
        });
}

const char* DriverOf(IDirectSound8* device)
{
    // The cast relies on the device being the library's own object, as DirectSoundCreate8 returns
    // it; DriverName is not part of the DirectSound interface.
    return static_cast<compat::DirectSoundObject*>(device)->DriverName();
}

TEST(DirectSoundOutputTest, CreateChecksItsArguments)
{
    // The marker value shows that each refused call sets the pointer to null.
    IDirectSound8* device = reinterpret_cast<IDirectSound8*>(0x1);
    GUID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(DSERR_INVALIDPARAM, DirectSoundCreate8(nullptr, nullptr, nullptr));
    EXPECT_EQ(DSERR_NOAGGREGATION, DirectSoundCreate8(nullptr, &device, reinterpret_cast<IUnknown*>(&other)));
    EXPECT_EQ(nullptr, device);
    EXPECT_EQ(DSERR_NODRIVER, DirectSoundCreate8(&other, &device, nullptr));
    EXPECT_EQ(nullptr, device);
}

TEST(DirectSoundOutputTest, PlayCursorRunsOnTheDummyDriver)
{
    IDirectSound8* device = OpenDevice();
    ASSERT_NE(nullptr, device);
    EXPECT_STREQ("dummy", DriverOf(device));
    // At 4 bytes a frame this is 11025 frames, a quarter of a second. Looping keeps the cursor
    // moving however late the test gets to look.
    IDirectSoundBuffer* buffer = MakeBuffer(device, 2, 16, 44100, 44100);
    ASSERT_NE(nullptr, buffer);
    ASSERT_EQ(DS_OK, buffer->Play(0, 0, DSBPLAY_LOOPING | DSBPLAY_TERMINATEBY_PRIORITY));
    DWORD play = 0;
    EXPECT_TRUE(WaitUntil([&] { return buffer->GetCurrentPosition(&play, nullptr) == DS_OK && play != 0; }));
    // The cursor must stand on a whole frame: two channels of two bytes.
    EXPECT_EQ(0u, play % 4);
    buffer->Release();
    device->Release();
}

TEST(DirectSoundOutputTest, FallsBackToTheDummyDriverWhenNoOutputOpens)
{
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may overwrite the memory that getenv's pointer refers to.
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    IDirectSound8* device = OpenDevice();
    // Restored before the first assertion that can end the test, so a failure does not leave the
    // bad driver name to later tests.
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(nullptr, device);
    EXPECT_STREQ("dummy", DriverOf(device));
    device->Release();
}

// A one-shot buffer at the output rate comes out sample for sample.
TEST(DirectSoundOutputTest, DiskDriverRecordsTheBufferExactly)
{
    // Must exist before the device is opened, as it sets the variables that select the disk driver
    // and its file.
    soundtest::DiskOutput disk("exact");
    IDirectSound8* device = OpenDevice();
    ASSERT_NE(nullptr, device);
    ASSERT_STREQ("disk", DriverOf(device));
    // Not a whole number of output periods, so the period it ends in is padded with silence.
    const int frames = 4500;
    std::vector<int16_t> pcm(2 * frames);
    // Left values start at 1000 and right ones at -1000, and neither channel comes nearer to zero.
    // The very first sample therefore counts as sound, and swapped channels would show up at once.
    for (int i = 0; i < frames; ++i)
    {
        pcm[2 * i] = static_cast<int16_t>(1000 + (i * 7) % 20000);
        pcm[2 * i + 1] = static_cast<int16_t>(-1000 - (i * 13) % 20000);
    }
    IDirectSoundBuffer* buffer = MakeBuffer(device, 2, 16, 44100, frames * 4);
    ASSERT_NE(nullptr, buffer);
    Fill(buffer, pcm.data(), frames * 4);
    ASSERT_EQ(DS_OK, buffer->Play(0, 0, DSBPLAY_TERMINATEBY_PRIORITY));
    EXPECT_TRUE(WaitUntilStopped(buffer));
    buffer->Release();
    device->Release();

    std::vector<float> out = disk.Read();
    size_t start = soundtest::FirstSound(out);
    // Interleaved stereo has left at even indices, so the sound must begin on one.
    ASSERT_EQ(0u, start % 2);
    ASSERT_GE(out.size(), start + 2 * frames + 2);
    // Exact comparison works because a 16-bit value divided by a power of two has an exact float
    // representation.
    for (int i = 0; i < 2 * frames; ++i)
        ASSERT_EQ(pcm[i] / 32768.0f, out[start + i]) << "sample " << i;
    EXPECT_EQ(0.0f, out[start + 2 * frames]);
    EXPECT_EQ(0.0f, out[start + 2 * frames + 1]);
}

// A tone in a 22050 Hz mono buffer keeps its pitch in the 44100 Hz output.
TEST(DirectSoundOutputTest, DiskDriverRecordsResampledToneAtItsPitch)
{
    const double pi = 3.14159265358979323846;
    soundtest::DiskOutput disk("resampled");
    IDirectSound8* device = OpenDevice();
    ASSERT_NE(nullptr, device);
    const int rate = 22050;
    const int frames = rate / 4;
    std::vector<int16_t> pcm(frames);
    for (int i = 0; i < frames; ++i)
        pcm[i] = static_cast<int16_t>(std::lround(20000.0 * std::sin(2 * pi * 440.0 * i / rate)));
    IDirectSoundBuffer* buffer = MakeBuffer(device, 1, 16, rate, frames * 2);
    ASSERT_NE(nullptr, buffer);
    Fill(buffer, pcm.data(), frames * 2);
    ASSERT_EQ(DS_OK, buffer->Play(0, 0, 0));
    EXPECT_TRUE(WaitUntilStopped(buffer));
    buffer->Release();
    device->Release();

    std::vector<float> left = soundtest::Channel(disk.Read(), 0);
    std::vector<float> right = soundtest::Channel(disk.Read(), 1);
    size_t start = soundtest::FirstSound(left);
    // Doubling the rate doubles the length: 5512 input frames become 11024 output frames.
    ASSERT_GE(left.size(), start + 2 * frames);
    EXPECT_NEAR(440.0, soundtest::ToneFrequency(left, start, start + 2 * frames - 2, 44100.0), 0.5);
    // The peak is 20000 / 32768, about 0.61, which gives an RMS of about 0.43. A 441-sample window
    // lasts 10 ms, over four periods of the tone, so a dropout in one would pull it under 0.4. The
    // first and last 100 samples are left out.
    EXPECT_GT(soundtest::QuietestWindow(left, start + 100, start + 2 * frames - 100, 441), 0.4);
    // A mono buffer has to reach both output channels identically.
    EXPECT_EQ(left, right);
}
} // namespace
