// The stand-in's sound device with its mixer run by the test instead of a real-time output: the test
// advances the play cursor itself, and only over what the outlet's worker has queued, so a worker held up
// on a busy machine makes a test slower, never the sound it records different.
#pragma once

#include "compat/dsound/DirectSoundObject.h"
#include "korvan/sound/Buffer.h"
#include "korvan/sound/DSound8Device.h"
#include "korvan2utils/audio/Outlet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace soundtest
{
// What the worker has done to its buffer, as the test sees it.
struct Traffic
{
    std::mutex lock;
    std::condition_variable changed;
    long long appendedFrames = 0;
    bool playing = false;
    bool pauseAsked = false; // the next stop is a pause: it goes through at once
    bool stopping = false;   // the worker is stopping the buffer for good (stream ended or outlet closed)
    bool drained = false;    // the test has played what was queued: the final stop may go through

    // Waits, with a deadline far beyond any busy machine's delay, until done holds under the lock.
    bool WaitFor(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(60), done);
    }
    void Change(const std::function<void()>& change)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            change();
        }
        changed.notify_all();
    }
};

// Forwards to the device's buffer and reports appends, plays and stops. The final stop waits until the
// test has played what was queued: that is where the worker's wait for the play-out ends on a real output.
class WatchedBuffer : public Korvan::Sound::Buffer
{
public:
    WatchedBuffer(Korvan::Sound::Buffer* inner, std::shared_ptr<Traffic> traffic, int frameBytes)
        : inner(inner), traffic(std::move(traffic)), frameBytes(frameBytes)
    {
    }
    ~WatchedBuffer() override { inner->Release(); }

    void Play(int priority) override { inner->Play(priority); }
    void PlayLooping(int priority) override
    {
        inner->PlayLooping(priority);
        traffic->Change([&] { traffic->playing = true; });
    }
    int Stop() override
    {
        bool pause = false;
        traffic->Change(
            [&]
            {
                pause = traffic->pauseAsked;
                traffic->pauseAsked = false;
                traffic->stopping = !pause;
            });
        if (!pause)
            traffic->WaitFor([&] { return traffic->drained; });
        int result = inner->Stop();
        traffic->Change([&] { traffic->playing = false; });
        return result;
    }
    void WriteAt(const void* data, int position, int bytes) override
    {
        inner->WriteAt(data, position, bytes);
    }
    void Append(const void* data, int bytes) override
    {
        inner->Append(data, bytes);
        traffic->Change([&] { traffic->appendedFrames += bytes / frameBytes; });
    }
    void SetPlayPosition(int position) override { inner->SetPlayPosition(position); }
    void SetWriteCursor(int position) override { inner->SetWriteCursor(position); }
    void SetFrequency(int hertz) override { inner->SetFrequency(hertz); }
    void SetPan(float pan) override { inner->SetPan(pan); }
    void SetVolume(float volume) override { inner->SetVolume(volume); }
    int GetPlayPosition() override { return inner->GetPlayPosition(); }
    int GetWritePosition() override { return inner->GetWritePosition(); }
    int GetFreeBytes() override { return inner->GetFreeBytes(); }
    int GetFrequency() override { return inner->GetFrequency(); }
    float GetPan() override { return inner->GetPan(); }
    float GetVolume() override { return inner->GetVolume(); }
    int GetChannels() override { return inner->GetChannels(); }
    int GetBitsPerSample() override { return inner->GetBitsPerSample(); }

private:
    Korvan::Sound::Buffer* inner;
    std::shared_ptr<Traffic> traffic;
    int frameBytes;
};

// A 16-bit stream at the output's rate through a device whose mixer the test runs: the output it
// records has one frame per frame the buffer played, or silence while the buffer is stopped.
class HandMixedOutput : public Korvan::Sound::Device
{
public:
    static constexpr int Period = compat::DirectSoundObject::PeriodFrames;

    HandMixedOutput()
        : directSound(new compat::DirectSoundObject(compat::DirectSoundObject::OutputRate, Period)),
          device(directSound)
    {
        EXPECT_EQ(DS_OK, directSound->SetCooperativeLevel(
                             reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)), DSSCL_PRIORITY));
    }

    Korvan::Sound::Buffer* CreateBuffer(int bytes, int channels, int bits, int rate) override
    {
        EXPECT_EQ(compat::DirectSoundObject::OutputRate, rate);
        return new WatchedBuffer(device.CreateBuffer(bytes, channels, bits, rate), traffic,
                                 channels * bits / 8);
    }

    // Lets a worker that is stopping for good go on without the test (when a test ends early).
    void LetStop()
    {
        traffic->Change([&] { traffic->drained = true; });
    }

    // Plays frames of the buffer, never coming closer than a period to what the worker has queued.
    void PlayFor(int frames)
    {
        ASSERT_TRUE(traffic->WaitFor([&] { return traffic->playing; })) << "the buffer never played";
        while (frames > 0)
        {
            const int n = std::min(Period, frames);
            ASSERT_TRUE(traffic->WaitFor([&] { return traffic->appendedFrames - played > n + Period; }))
                << "the worker queued nothing more after " << played << " frames";
            Mix(n);
            played += n;
            frames -= n;
        }
    }

    // Pauses the outlet, waits for its buffer to stop and records frames of the silence that follows.
    void PauseFor(Korvan::Utils::Audio::Outlet& outlet, int frames)
    {
        traffic->Change([&] { traffic->pauseAsked = true; });
        outlet.Pause();
        ASSERT_TRUE(traffic->WaitFor([&] { return !traffic->playing; })) << "the buffer never stopped";
        Mix(frames);
    }

    // Plays what the worker queues until it stops the buffer for good, then what it had queued, and
    // waits until the outlet has finished; a period after the end shows that the buffer stands still.
    void PlayOut(Korvan::Utils::Audio::Outlet& outlet, const std::function<void()>& afterEachPeriod = nullptr)
    {
        ASSERT_TRUE(traffic->WaitFor([&] { return traffic->playing; })) << "the buffer never played";
        for (;;)
        {
            bool stopping = false;
            long long ahead = 0;
            ASSERT_TRUE(traffic->WaitFor(
                [&]
                {
                    stopping = traffic->stopping;
                    ahead = traffic->appendedFrames - played;
                    return stopping || ahead > 2 * Period;
                }))
                << "the worker neither queued nor stopped after " << played << " frames";
            const int n = stopping ? static_cast<int>(ahead) : Period;
            Mix(n);
            played += n;
            if (afterEachPeriod)
                afterEachPeriod();
            if (stopping)
                break;
        }
        LetStop();
        ASSERT_TRUE(traffic->WaitFor([&] { return !traffic->playing; }));
        // The flag follows the buffer's release at once.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!outlet.IsFinished() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(outlet.IsFinished());
        Mix(Period);
    }

    // The recorded output, one channel.
    std::vector<float> Channel(int channel) const
    {
        std::vector<float> out(stereo.size() / 2);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = stereo[2 * i + channel];
        return out;
    }

private:
    void Mix(int frames)
    {
        const size_t at = stereo.size();
        stereo.resize(at + 2 * static_cast<size_t>(frames));
        directSound->Mixer().Mix(stereo.data() + at, frames);
    }

    compat::DirectSoundObject* directSound;
    Korvan::Sound::DSound8Device device;
    std::shared_ptr<Traffic> traffic = std::make_shared<Traffic>();
    long long played = 0;
    std::vector<float> stereo;
};
} // namespace soundtest
