// Helpers shared by the sound stand-in's tests: formats, descriptions and buffers on a hand-run mixer.
#pragma once

#include "compat/dsound/DirectSoundObject.h"
#include "compat/dsound/dsound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace soundtest
{
inline WAVEFORMATEX Format(int channels, int bits, int rate)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.wBitsPerSample = static_cast<WORD>(bits);
    return format;
}

inline DSBUFFERDESC Description(DWORD flags, DWORD bytes, WAVEFORMATEX* format)
{
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = format;
    return desc;
}

// The flags the engine creates its buffers with.
constexpr DWORD EngineFlags = DSBCAPS_LOCDEFER | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;

inline HWND SomeWindow()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
}

// A device without an SDL output at 44100 Hz in 10 ms periods; the test runs its mixer.
class HandMixedDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = new compat::DirectSoundObject(44100, 441);
        ASSERT_EQ(DS_OK, device->SetCooperativeLevel(SomeWindow(), DSSCL_PRIORITY));
    }
    void TearDown() override
    {
        for (IDirectSoundBuffer* buffer : buffers)
            buffer->Release();
        device->Release();
    }

    IDirectSoundBuffer* Make(int channels, int bits, int rate, DWORD bytes, DWORD flags = EngineFlags)
    {
        WAVEFORMATEX format = Format(channels, bits, rate);
        DSBUFFERDESC desc = Description(flags, bytes, &format);
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(DS_OK, device->CreateSoundBuffer(&desc, &buffer, nullptr));
        if (buffer)
            buffers.push_back(buffer);
        return buffer;
    }

    // Writes bytes at offset through Lock and Unlock.
    static void Write(IDirectSoundBuffer* buffer, DWORD offset, const void* data, DWORD bytes)
    {
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0;
        DWORD n2 = 0;
        ASSERT_EQ(DS_OK, buffer->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0));
        std::memcpy(p1, data, n1);
        if (n2)
            std::memcpy(p2, static_cast<const uint8_t*>(data) + n1, n2);
        ASSERT_EQ(DS_OK, buffer->Unlock(p1, n1, p2, n2));
    }

    // Runs the mixer for frames frames, in periods of at most 441, and returns the stereo output.
    std::vector<float> Mix(int frames)
    {
        std::vector<float> out(2 * frames);
        for (int done = 0; done < frames; done += 441)
            device->Mixer().Mix(out.data() + 2 * done, std::min(441, frames - done));
        return out;
    }

    static DWORD PlayCursor(IDirectSoundBuffer* buffer)
    {
        DWORD play = 0xFFFFFFFF;
        EXPECT_EQ(DS_OK, buffer->GetCurrentPosition(&play, nullptr));
        return play;
    }

    static DWORD Status(IDirectSoundBuffer* buffer)
    {
        DWORD status = 0xFFFFFFFF;
        EXPECT_EQ(DS_OK, buffer->GetStatus(&status));
        return status;
    }

    compat::DirectSoundObject* device = nullptr;
    std::vector<IDirectSoundBuffer*> buffers;
};
} // namespace soundtest
