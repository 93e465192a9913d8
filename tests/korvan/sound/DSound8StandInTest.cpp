// The engine's sound buffers on the platform stand-in, mixed by hand: play modes, the ring of appends,
// and the controls that buffers are made without.
#include "compat/dsound/DirectSoundObject.h"
#include "korvan/core/Exception.h"
#include "korvan/sound/DSound8Device.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Korvan;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

class DSound8StandInTest : public ::testing::Test
{
protected:
    DSound8StandInTest() : standIn(new compat::DirectSoundObject(44100, 441))
    {
        standIn->AddRef(); // the device takes one reference, the test keeps one for the mixer
        standIn->SetCooperativeLevel(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)), DSSCL_PRIORITY);
        device = new Sound::DSound8Device(standIn);
    }
    ~DSound8StandInTest() override
    {
        device->Release();
        standIn->Release();
    }

    std::vector<float> Mix(int frames)
    {
        std::vector<float> out(2 * frames);
        for (int done = 0; done < frames; done += 441)
            standIn->Mixer().Mix(out.data() + 2 * done, std::min(441, frames - done));
        return out;
    }

    compat::DirectSoundObject* standIn;
    Sound::DSound8Device* device;
};

TEST_F(DSound8StandInTest, ControlsFailButKeepTheirStoredValues)
{
    Sound::Buffer* buffer = device->CreateBuffer(44100, 2, 16, 44100);
    EXPECT_EQ("Unable to set sound buffer volume", MessageOf([&] { buffer->SetVolume(0.5f); }));
    EXPECT_EQ(0.5f, buffer->GetVolume());
    EXPECT_EQ("Unable to set sound buffer pan", MessageOf([&] { buffer->SetPan(-0.25f); }));
    EXPECT_EQ(-0.25f, buffer->GetPan());
    EXPECT_EQ("Unable to set sound buffer frequency", MessageOf([&] { buffer->SetFrequency(22050); }));
    EXPECT_EQ(22050, buffer->GetFrequency());
    buffer->Release();
}

// Mono 16-bit at the output rate: byte position 2n is output frame n.
TEST_F(DSound8StandInTest, AppendedDataPlaysFromBothEndsOfTheRing)
{
    Sound::Buffer* buffer = device->CreateBuffer(44100, 1, 16, 44100);
    std::vector<int16_t> block(4096);
    for (int i = 0; i < 4096; ++i)
        block[i] = static_cast<int16_t>(i + 1);
    buffer->SetWriteCursor(40000);
    buffer->Append(block.data(), 8192);
    buffer->PlayLooping(0);
    std::vector<float> out = Mix(22050);
    EXPECT_EQ(2051.0f / 32768.0f, out[2 * 0]);    // frame 0 holds sample 2050 of the block
    EXPECT_EQ(4096.0f / 32768.0f, out[2 * 2045]); // its last sample
    EXPECT_EQ(0.0f, out[2 * 2046]);
    EXPECT_EQ(0.0f, out[2 * 19999]);
    EXPECT_EQ(1.0f / 32768.0f, out[2 * 20000]);    // the first sample, at byte 40000
    EXPECT_EQ(2050.0f / 32768.0f, out[2 * 22049]); // the last before the wrap
    EXPECT_EQ(0, buffer->GetPlayPosition());
    buffer->Release();
}

TEST_F(DSound8StandInTest, LoopingKeepsPlayingWhileOneShotStopsAtTheEnd)
{
    Sound::Buffer* once = device->CreateBuffer(4410, 1, 16, 44100);
    Sound::Buffer* ring = device->CreateBuffer(4410, 1, 16, 44100);
    std::vector<int16_t> level(2205, 8192);
    once->WriteAt(level.data(), 0, 4410);
    ring->WriteAt(level.data(), 0, 4410);
    once->Play(0);
    ring->PlayLooping(0);
    std::vector<float> out = Mix(441 * 7); // past the end of both
    EXPECT_EQ(0.5f, out[2 * 2204]);        // both playing
    EXPECT_EQ(0.25f, out[2 * 2205]);       // only the ring
    EXPECT_EQ(0.25f, out[2 * 3086]);
    EXPECT_EQ(0, once->GetPlayPosition());
    EXPECT_EQ((441 * 7 - 2205) * 2, ring->GetPlayPosition());
    EXPECT_GT(ring->GetWritePosition(), ring->GetPlayPosition());
    Mix(441);
    EXPECT_EQ(0, once->GetPlayPosition());

    // Stopped, the ring holds its place; played again it goes on from there.
    ring->Stop();
    int held = ring->GetPlayPosition();
    Mix(441);
    EXPECT_EQ(held, ring->GetPlayPosition());
    EXPECT_EQ(held, ring->GetWritePosition());
    ring->SetPlayPosition(1000);
    EXPECT_EQ(1000, ring->GetPlayPosition());
    EXPECT_EQ("Unable to set sound buffer position", MessageOf([&] { ring->SetPlayPosition(4410); }));
    once->Release();
    ring->Release();
}

TEST_F(DSound8StandInTest, WritesBeyondTheBufferAreRefused)
{
    Sound::Buffer* buffer = device->CreateBuffer(4410, 1, 16, 44100);
    std::vector<char> data(8820);
    EXPECT_EQ("Unable to lock sound buffer", MessageOf([&] { buffer->Append(data.data(), 8820); }));
    EXPECT_EQ("Unable to lock sound buffer", MessageOf([&] { buffer->WriteAt(data.data(), 4410, 2); }));
    EXPECT_EQ("Unable to lock sound buffer", MessageOf([&] { buffer->WriteAt(data.data(), -2, 2); }));
    EXPECT_EQ("Unable to lock sound buffer", MessageOf([&] { buffer->WriteAt(data.data(), 0, -2); }));
    buffer->Release();
}
} // namespace
