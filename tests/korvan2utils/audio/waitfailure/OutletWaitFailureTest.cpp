// Closing the audio outlet when the wait for its worker fails: the destructor returns without throwing
// and leaves the control block and the thread to the worker, which still sees the stop and ends, releasing
// its buffer.
#include "korvan/sound/Buffer.h"
#include "korvan/sound/Device.h"
#include "korvan2utils/audio/Outlet.h"
#include "korvan2utils/audio/Stream.h"
#include "tests/korvan2utils/audio/waitfailure/FailingWaitThread.h"
#include "tests/korvan2utils/loaders/RecordingSoundDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace Korvan;

namespace
{
struct Events
{
    std::mutex lock;
    std::condition_variable changed;
    bool playing = false;
    bool released = false;
};

// Always full (no free bytes), so that the worker only looks at the play position each pass.
class FullBuffer : public KorvanTest::RecordedBuffer
{
public:
    explicit FullBuffer(Events* events) : RecordedBuffer(44100, 2, 16, 44100), events(events) {}
    ~FullBuffer() override
    {
        std::lock_guard<std::mutex> hold(events->lock);
        events->released = true;
        events->changed.notify_all();
    }
    void PlayLooping(int) override
    {
        std::lock_guard<std::mutex> hold(events->lock);
        events->playing = true;
        events->changed.notify_all();
    }
    int Stop() override
    {
        std::lock_guard<std::mutex> hold(events->lock);
        events->playing = false;
        return 0;
    }

private:
    Events* events;
};

class FullDevice : public Sound::Device
{
public:
    explicit FullDevice(Events* events) : events(events) {}
    Sound::Buffer* CreateBuffer(int, int, int, int) override { return new FullBuffer(events); }

private:
    Events* events;
};

// Endless silence in stereo.
class Silence : public Utils::Audio::Stream
{
public:
    bool CanRead() override { return true; }
    bool CanSeek() override { return false; }
    int GetChannelCount() override { return 2; }
    int GetSampleRate() override { return 44100; }
    int GetLengthInSamples() override { return 0x7FFFFFFF; }
    int GetPositionInSamples() override { return 0; }
    int ReadSamples(float* out, int frames) override
    {
        for (int i = 0; i < 2 * frames; ++i)
            out[i] = 0.0f;
        return frames;
    }
};

TEST(OutletWaitFailureTest, ClosingReturnsAndLeavesTheControlBlockToTheWorker)
{
    Events events;
    FullDevice device(&events);
    Silence stream;
    auto* outlet = new Utils::Audio::Outlet(&stream, &device, 4096);
    outlet->Play();
    {
        std::unique_lock<std::mutex> hold(events.lock);
        ASSERT_TRUE(events.changed.wait_for(hold, std::chrono::seconds(60), [&] { return events.playing; }));
    }
    FailingWait::failWaits = true;
    outlet->Release();
    FailingWait::failWaits = false;
    {
        std::lock_guard<std::mutex> hold(FailingWait::leftLock);
        ASSERT_EQ(1u, FailingWait::left.size());
    }
    // The worker still reads the stop request from the control block it was left, and ends.
    std::unique_lock<std::mutex> hold(events.lock);
    ASSERT_TRUE(events.changed.wait_for(hold, std::chrono::seconds(60), [&] { return events.released; }));
    EXPECT_FALSE(events.playing);
    hold.unlock();
    // Once it has ended, the thread can be waited for again, and the test frees what the outlet left.
    FailingWait::LeftBehind left = FailingWait::left.back();
    ASSERT_TRUE(left.thread->Wait(-1));
    left.thread->Release();
}
} // namespace
