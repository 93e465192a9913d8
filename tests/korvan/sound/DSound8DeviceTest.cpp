// The DirectSound 8 sound device: the format and description it asks for and how failures are reported.
#include "FakeDirectSound.h"

#include "compat/dsound/DirectSoundObject.h"
#include "korvan/core/Exception.h"
#include "korvan/sound/DSound8Buffer.h"
#include "korvan/sound/DSound8Device.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <string>

using namespace Korvan;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// Checks what the engine's sound device asks of DirectSound and how it reports a refusal. Most
// tests hand it a fake that records the format and description and returns a chosen result; one
// uses an object that judges the arguments itself, and the last opens the device from a window
// handle. Buffers obtained from the device are released by the test. Failures arrive as
// exceptions, and MessageOf turns them into text to compare.
TEST(DSound8DeviceTest, CreateBufferAsksForPcmWithoutControls)
{
    auto* fake = new soundtest::FakeDirectSound;
    Sound::DSound8Device device(fake);
    // The arguments are bytes, channels, bits and rate; the first and last 44100 are different
    // things that happen to be equal.
    Sound::Buffer* buffer = device.CreateBuffer(44100, 2, 16, 44100);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(WAVE_FORMAT_PCM, fake->format.wFormatTag);
    EXPECT_EQ(2, fake->format.nChannels);
    EXPECT_EQ(44100u, fake->format.nSamplesPerSec);
    // A frame is 2 channels of 16 bits, 4 bytes, and 44100 frames a second make 176400.
    EXPECT_EQ(176400u, fake->format.nAvgBytesPerSec);
    EXPECT_EQ(4, fake->format.nBlockAlign);
    EXPECT_EQ(16, fake->format.wBitsPerSample);
    EXPECT_EQ(0, fake->format.cbSize);
    EXPECT_EQ(0x58000u, fake->desc.dwFlags);
    EXPECT_EQ(44100u, fake->desc.dwBufferBytes);
    // Fields the engine has no use for must still be zero and not whatever was in memory.
    EXPECT_EQ(0u, fake->desc.dwReserved);
    EXPECT_EQ(0u, fake->desc.guid3DAlgorithm.Data1);
    EXPECT_EQ(2, buffer->GetChannels());
    EXPECT_EQ(16, buffer->GetBitsPerSample());
    EXPECT_EQ(44100, buffer->GetFrequency());
    EXPECT_EQ(0.0f, buffer->GetPan());
    EXPECT_EQ(1.0f, buffer->GetVolume());
    // A new buffer has both cursors at 0, and equal cursors count as no free room.
    EXPECT_EQ(0, buffer->GetFreeBytes());
    buffer->Release();

    // One channel of 8 bits gives a frame of 1 byte, which would show a block size fixed for
    // 16-bit stereo.
    buffer = device.CreateBuffer(8000, 1, 8, 8000);
    EXPECT_EQ(8000u, fake->format.nAvgBytesPerSec);
    EXPECT_EQ(1, fake->format.nBlockAlign);
    buffer->Release();
}

TEST(DSound8DeviceTest, CreateBufferFailuresHaveTheirMessages)
{
    struct Case
    {
        HRESULT result;
        const char* message;
    };
    // DSERR_ALLOCATED is reported by its constant's name. The last two rows stand for codes
    // without a text of their own, which share one message.
    const Case cases[] = {
        {DSERR_UNSUPPORTED, "Unable to create sound buffer (Unsupported)"},
        {DSERR_UNINITIALIZED, "Unable to create sound buffer (Uninitialized)"},
        {DSERR_OUTOFMEMORY, "Unable to create sound buffer (Out of memory)"},
        {DSERR_NOAGGREGATION, "Unable to create sound buffer (No aggregation)"},
        {DSERR_INVALIDPARAM, "Unable to create sound buffer (Invalid parameter)"},
        {DSERR_INVALIDCALL, "Unable to create sound buffer (Invalid call)"},
        {DSERR_DS8_REQUIRED, "Unable to create sound buffer (DirectSound 8 required)"},
        {DSERR_CONTROLUNAVAIL, "Unable to create sound buffer (Control unavailable)"},
        {DSERR_BUFFERTOOSMALL, "Unable to create sound buffer (Buffer too small)"},
        {DSERR_BADFORMAT, "Unable to create sound buffer (Bad format)"},
        {DSERR_ALLOCATED, "Unable to create sound buffer (DSERR_ALLOCATED)"},
        {DSERR_GENERIC, "Unable to create sound buffer (Unknown error)"},
        {DSERR_NODRIVER, "Unable to create sound buffer (Unknown error)"},
    };
    // One device serves all the cases, so a refused buffer must leave it fit for the next request.
    auto* fake = new soundtest::FakeDirectSound;
    Sound::DSound8Device device(fake);
    for (const Case& c : cases)
    {
        fake->result = c.result;
        EXPECT_EQ(c.message, MessageOf([&] { device.CreateBuffer(44100, 2, 16, 44100); }));
    }
    // Success codes other than zero succeed as well.
    fake->result = S_FALSE;
    // S_FALSE is 1, and an HRESULT is a failure only when negative; a test for equality with DS_OK
    // would wrongly refuse this buffer.
    Sound::Buffer* buffer = device.CreateBuffer(44100, 2, 16, 44100);
    EXPECT_NE(nullptr, buffer);
    buffer->Release();
}

TEST(DSound8DeviceTest, ReleasingTheDeviceReleasesItsInterface)
{
    // The flag lives in the test, not in the fake, so it can be read after the device has let go
    // of its interface.
    bool released = false;
    auto* fake = new soundtest::FakeDirectSound;
    fake->released = &released;
    (new Sound::DSound8Device(fake))->Release();
    EXPECT_TRUE(released);
}

// On the stand-in, arguments that do not fit the format's fields must not wrap into a valid format.
TEST(DSound8DeviceTest, CreateBufferRefusesWhatTheFormatCannotHold)
{
    auto* standIn = new compat::DirectSoundObject(44100, 441);
    Sound::DSound8Device device(standIn);
    struct Case
    {
        int bytes, channels, bits, rate;
        const char* message;
    };
    // Channels and bits are 16-bit fields: 65538 would wrap to 2 and 65552 to 16, both valid. A
    // rate of -44100 would become 4294923196. The last two rows have a good format and a bad size,
    // hence the other message.
    const Case cases[] = {
        {44100, 65538, 16, 44100, "Unable to create sound buffer (Bad format)"},
        {44100, 2, 65552, 44100, "Unable to create sound buffer (Bad format)"},
        {44100, 2, 16, -44100, "Unable to create sound buffer (Bad format)"},
        {44100, 0, 16, 44100, "Unable to create sound buffer (Bad format)"},
        {44100, 2, 4, 44100, "Unable to create sound buffer (Bad format)"},
        {-4, 2, 16, 44100, "Unable to create sound buffer (Invalid parameter)"},
        {0, 2, 16, 44100, "Unable to create sound buffer (Invalid parameter)"},
    };
    for (const Case& c : cases)
    {
        // Several rows expect the same message, so the trace names the arguments of the row that
        // failed.
        SCOPED_TRACE(testing::Message() << c.bytes << " " << c.channels << " " << c.bits << " " << c.rate);
        EXPECT_EQ(c.message, MessageOf([&] { device.CreateBuffer(c.bytes, c.channels, c.bits, c.rate); }));
    }
}

TEST(DSound8DeviceTest, OpensOnTheDefaultOutput)
{
    // Just a number that is not null; no window was created for it.
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
    Sound::DSound8Device device(window);
    Sound::Buffer* buffer = device.CreateBuffer(44100, 2, 16, 44100);
    buffer->PlayLooping(0);
    EXPECT_EQ(0, buffer->Stop());
    buffer->Release();

    // The cast selects the constructor that takes a window, since the class can also be built from
    // an interface pointer. The exception leaves the constructor, so there is no device to
    // release.
    EXPECT_EQ("Unable to set cooperative level",
              MessageOf([] { Sound::DSound8Device noWindow(static_cast<HWND>(nullptr)); }));
}
} // namespace
