// A sound device for the loader tests whose buffers keep what is written into them.
#pragma once

#include "korvan/sound/Buffer.h"
#include "korvan/sound/Device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace KorvanTest
{

using namespace Korvan;

// A sound buffer that keeps what is written into it.
class RecordedBuffer : public Sound::Buffer
{
public:
    // The storage gets its full size at once and starts out as zeros, so bytes that no write has
    // touched read as 0.
    RecordedBuffer(int bytes, int channels, int bits, int rate)
        : bytes(bytes), channels(channels), bits(bits), rate(rate), data(bytes)
    {
    }
    void Play(int) override {}
    void PlayLooping(int) override {}
    int Stop() override { return 0; }
    // Copies into the storage at a byte offset; this is the one call that changes the recorded
    // data.
    void WriteAt(const void* from, int position, int count) override
    {
        // A fatal check returns from this function on failure, so the copy below is skipped and
        // the vector is not overrun. A write ending exactly at the last byte passes: position 6
        // with count 4 fits a buffer of 10.
        ASSERT_LE(position + count, bytes);
        std::memcpy(data.data() + position, from, count);
    }
    // Ignored: data appended this way does not reach the recorded bytes.
    void Append(const void*, int) override {}
    void SetPlayPosition(int) override {}
    void SetWriteCursor(int) override {}
    void SetFrequency(int) override {}
    void SetPan(float) override {}
    void SetVolume(float) override {}
    int GetPlayPosition() override { return 0; }
    int GetWritePosition() override { return 0; }
    int GetFreeBytes() override { return 0; }
    int GetFrequency() override { return rate; }
    float GetPan() override { return 0; }
    float GetVolume() override { return 1; }
    int GetChannels() override { return channels; }
    int GetBitsPerSample() override { return bits; }

    int bytes, channels, bits, rate;
    std::vector<unsigned char> data;
};

class RecordingSoundDevice : public Sound::Device
{
public:
    // The caller receives the new buffer, and the device keeps no pointer to it.
    Sound::Buffer* CreateBuffer(int bytes, int channels, int bits, int rate) override
    {
        return new RecordedBuffer(bytes, channels, bits, rate);
    }
};

} // namespace KorvanTest
