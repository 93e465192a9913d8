// The streaming audio outlet: its sample conversion, the blocks its worker queues, how it takes play,
// pause and seek requests from another thread, how a failing buffer or stream ends the worker, and
// what the stand-in's sound device plays while it plays, pauses, seeks and ends.
#include "korvan2utils/audio/Outlet.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/sound/DSound8Device.h"
#include "korvan2utils/audio/Clip.h"
#include "korvan2utils/audio/ClipAudioStream.h"
#include "tests/korvan2utils/audio/HandMixedOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Korvan;
using Utils::Audio::Outlet;

namespace
{
// Polls done until it holds, with a deadline far beyond any busy machine's delay.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 60000)
{
    // The steady clock does not jump when the system time is set, so the deadline stays a true
    // span of waiting.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done())
    {
        // The clock is looked at only after done has failed, so a condition that already holds
        // returns true even with a timeout of zero.
        if (std::chrono::steady_clock::now() > until)
            return false;
        // Most conditions passed in here take the record's lock. Sleeping between polls leaves
        // that lock free for the worker.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sample conversion

struct ConversionCase
{
    float in;
    short out;
};

class OutletConversionTest : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(OutletConversionTest, ClampsAndTruncatesTowardZero)
{
    const ConversionCase c = GetParam();
    // The start value is none of the expected results, so a conversion that writes nothing fails
    // in every case, including those that expect 0.
    short out = 12345;
    Outlet::ConvertSamples(&c.in, &out, 1);
    EXPECT_EQ(c.out, out);
}

// The scale is 32767 on both sides of zero. 0.5 gives 16383.5 and is cut to 16383; -0.25 gives
// -8191.75 and becomes -8191, where rounding down would give -8192. 1e-5 gives about 0.33 and so
// 0, and 1.5 is clamped before it could overflow a short.
INSTANTIATE_TEST_SUITE_P(Samples, OutletConversionTest,
                         ::testing::Values(ConversionCase{1.5f, 32767}, ConversionCase{-1.5f, -32767},
                                           ConversionCase{1.0f, 32767}, ConversionCase{-1.0f, -32767},
                                           ConversionCase{0.5f, 16383}, ConversionCase{0.25f, 8191},
                                           ConversionCase{-0.25f, -8191}, ConversionCase{0.0f, 0},
                                           ConversionCase{1e-5f, 0}));

// ---------------------------------------------------------------------------------------------
// A recording device and a scripted stream, shared with the worker under a lock.

struct Record
{
    // Guards every field below: the buffer and the stream write them on the worker while the test
    // reads them. It is not recursive, so a function passed to With must not call With again.
    std::mutex lock;
    int createdBytes = 0, createdChannels = 0, createdBits = 0, createdRate = 0;
    // One entry for each append that went through, in order, held as 16-bit samples rather than
    // bytes.
    std::vector<std::vector<short>> appends;
    int playCalls = 0;
    int stopCalls = 0;
    int queries = 0; // position queries: one or more each pass of the worker
    bool playing = false;
    bool released = false;
    std::vector<double> seeks;

    // The plain auto return type drops references, so what comes back is a copy made under the
    // lock, even for an element of a vector such as seeks.back().
    template <class F> auto With(F f)
    {
        std::lock_guard<std::mutex> hold(lock);
        return f();
    }
};

// Either drained at once (all room free, so the worker refills until the stream ends) or always full
// (no room, so nothing beyond the first block is read).
class RecordingBuffer : public Sound::Buffer
{
public:
    RecordingBuffer(std::shared_ptr<Record> record, bool drained, int failAppend)
        : record(record), drained(drained), failAppend(failAppend)
    {
    }
    ~RecordingBuffer() override
    {
        // The buffer shares ownership of the record, so this flag can still be read once the
        // buffer is gone.
        record->With([&] { return record->released = true; });
    }
    void Play(int) override {}
    void PlayLooping(int) override
    {
        record->With(
            [&]
            {
                ++record->playCalls;
                return record->playing = true;
            });
    }
    int Stop() override
    {
        return record->With(
            [&]
            {
                ++record->stopCalls;
                record->playing = false;
                return 0;
            });
    }
    void WriteAt(const void*, int, int) override {}
    void Append(const void* data, int bytes) override
    {
        // Zero turns the failure off. Otherwise the given append and all later ones throw before
        // anything is recorded: with 3, two blocks reach the record and the third attempt throws.
        if (failAppend > 0 && ++appended >= failAppend)
            throw Exception("Unable to lock sound buffer");
        const short* samples = static_cast<const short*>(data);
        record->With(
            [&]
            {
                // The samples are copied, so the record does not depend on the caller's memory
                // after the call. Two bytes make a sample: 8192 bytes become 4096 entries.
                record->appends.emplace_back(samples, samples + bytes / 2);
                return 0;
            });
    }
    void SetPlayPosition(int) override {}
    void SetWriteCursor(int) override {}
    void SetFrequency(int) override {}
    void SetPan(float) override {}
    void SetVolume(float) override {}
    int GetPlayPosition() override { return 0; }
    int GetWritePosition() override { return 0; }
    int GetFreeBytes() override
    {
        // This is the only query that is counted; WaitForWholePasses relies on it to see the
        // worker move on.
        record->With([&] { return ++record->queries; });
        // The answer does not shrink as blocks are appended. A drained buffer therefore takes
        // block after block without being played, and a full one never makes room, even while it
        // plays.
        return drained ? 44100 : 0;
    }
    int GetFrequency() override { return 0; }
    float GetPan() override { return 0.0f; }
    float GetVolume() override { return 1.0f; }
    int GetChannels() override { return 0; }
    int GetBitsPerSample() override { return 16; }

private:
    std::shared_ptr<Record> record;
    bool drained;
    int failAppend;
    int appended = 0;
};

class RecordingDevice : public Sound::Device
{
public:
    explicit RecordingDevice(std::shared_ptr<Record> record) : record(record) {}
    Sound::Buffer* CreateBuffer(int bytes, int channels, int bits, int rate) override
    {
        // Throws before anything is recorded and before a buffer exists, so released stays false
        // in this case.
        if (failCreate)
            throw Exception("Unable to create sound buffer (Out of memory)");
        record->With(
            [&]
            {
                record->createdBytes = bytes;
                record->createdChannels = channels;
                record->createdBits = bits;
                record->createdRate = rate;
                return 0;
            });
        // The settings are copied into the buffer here; changing them on the device later has no
        // effect on a buffer already made.
        return new RecordingBuffer(record, drained, failAppend);
    }

    // These three are read without a lock, so a test sets them before it builds the outlet that
    // uses the device.
    bool drained = false;
    bool failCreate = false;
    int failAppend = 0;

private:
    std::shared_ptr<Record> record;
};

// Frames of value 0.5 (a finite number of them, or endless); seeks go through an optional hook that
// runs on the worker.
class ScriptedStream : public Utils::Audio::Stream
{
public:
    ScriptedStream(std::shared_ptr<Record> record, int channels, int frames)
        : record(record), channels(channels), frames(frames)
    {
    }
    bool CanRead() override { return true; }
    bool CanSeek() override { return true; }
    int GetChannelCount() override { return channels; }
    int GetSampleRate() override { return 44100; }
    // A negative frame count means an endless stream, which reports the largest int as its length.
    int GetLengthInSamples() override { return frames < 0 ? 0x7FFFFFFF : frames; }
    int GetPositionInSamples() override { return position; }
    int SetPositionInSamples(int p) override { return position = p; }
    int SetPositionInSeconds(double seconds) override
    {
        // The seek is recorded before the hook runs, and the lock is free again by then, so a hook
        // that blocks does not keep the test from reading the record.
        record->With(
            [&]
            {
                record->seeks.push_back(seconds);
                return 0;
            });
        if (onSeek)
            onSeek(seconds);
        // Seconds become whole frames by truncation: 2.0 gives frame 88200.
        return SetPositionInSamples(static_cast<int>(seconds * 44100));
    }
    int ReadSamples(float* out, int count) override
    {
        // Works like the failing append: with 4, three reads succeed and the fourth and later ones
        // throw, leaving the position where it was.
        if (failRead > 0 && ++reads >= failRead)
            throw Exception("Unable to read audio stream");
        // Counts are in frames, not samples. A stream of 8292 frames read 4096 at a time returns
        // 4096, 4096, 100 and then 0; an endless one always returns the full count.
        int n = frames < 0 ? count : std::min(count, frames - position);
        // Only the frames returned are written. The rest of out keeps its old content, so any
        // silence after a short read has to come from the outlet.
        for (int i = 0; i < n * channels; ++i)
            out[i] = 0.5f;
        position += n;
        return n;
    }

    std::function<void(double)> onSeek;
    int failRead = 0;

private:
    std::shared_ptr<Record> record;
    int channels;
    int frames;
    int position = 0;
    int reads = 0;
};

class OutletWorkerTest : public ::testing::Test
{
protected:
    // Waits until the worker has begun and ended at least one whole pass after this call, so that it
    // has acted on every request posted before it.
    void WaitForWholePasses()
    {
        const int from = record->With([&] { return record->queries; });
        // One new query could belong to a pass that began before this call, so two are awaited. A
        // timeout fails the test but returns only from this helper, not from the test body.
        ASSERT_TRUE(WaitUntil([&] { return record->With([&] { return record->queries >= from + 2; }); }));
    }

    // Declared before the device because members are initialised in order and the device takes its
    // share of this pointer.
    std::shared_ptr<Record> record = std::make_shared<Record>();
    RecordingDevice device{record};
};

struct BlockCase
{
    int channels;
    int blockBytes;
};

// The fixture is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class OutletBlockTest : public OutletWorkerTest, public ::testing::WithParamInterface<BlockCase>
{
};

TEST_P(OutletBlockTest, QueuesWholeBlocksToTheEndAndSilencesTheShortLastOne)
{
    const BlockCase c = GetParam();
    device.drained = true;
    // 8292 frames make two full blocks of 4096 and a third with only 100 frames of sound.
    ScriptedStream stream(record, c.channels, 2 * 4096 + 100);
    {
        // No Play is needed: the drained buffer always offers room, so the worker reads to the end
        // by itself. The inner scope closes the outlet before the record is checked.
        Outlet outlet(&stream, &device, 4096);
        ASSERT_TRUE(WaitUntil([&] { return outlet.IsFinished(); }));
        // The position has to stop at the stream's 8292 frames, not at the 12288 that the padded
        // blocks add up to. The tolerance is far below one frame, which is about 2.3e-5 seconds.
        EXPECT_NEAR(stream.GetLengthInSeconds(), outlet.GetPosition(), 1e-9);
    }
    std::lock_guard<std::mutex> hold(record->lock);
    // The size does not depend on the channel count: 44100 bytes hold half a second of mono but a
    // quarter of a second of stereo.
    EXPECT_EQ(44100, record->createdBytes);
    EXPECT_EQ(c.channels, record->createdChannels);
    EXPECT_EQ(16, record->createdBits);
    EXPECT_EQ(44100, record->createdRate);
    ASSERT_EQ(3u, record->appends.size());
    for (const auto& block : record->appends)
        ASSERT_EQ(static_cast<size_t>(c.blockBytes / 2), block.size());
    // The second block sounds up to its very last sample, so the silence may begin only in the
    // third.
    EXPECT_EQ(16383, record->appends[1].back());
    const std::vector<short>& last = record->appends[2];
    // The samples are interleaved, so the 100 remaining frames fill 100 entries in mono and 200 in
    // stereo.
    const size_t sounding = 100u * c.channels;
    for (size_t i = 0; i < last.size(); ++i)
        ASSERT_EQ(i < sounding ? 16383 : 0, last[i]) << "sample " << i;
    EXPECT_TRUE(record->released);
    EXPECT_FALSE(record->playing);
}

// A block is 4096 frames times the channels times two bytes: 8192 for mono and 16384 for stereo.
INSTANTIATE_TEST_SUITE_P(Channels, OutletBlockTest,
                         ::testing::Values(BlockCase{1, 8192}, BlockCase{2, 16384}));

TEST_F(OutletWorkerTest, PrimesOneSilentBlockAndPlaysOnlyWhenAsked)
{
    // The stream is endless and the device is left full, so the worker can neither finish nor
    // queue a second block.
    ScriptedStream stream(record, 2, -1);
    Outlet outlet(&stream, &device, 4096);
    ASSERT_TRUE(WaitUntil([&] { return record->With([&] { return record->appends.size() == 1; }); }));
    // Shows that nothing starts on its own by letting the worker complete passes, which holds on a
    // slow machine where a fixed delay might not.
    WaitForWholePasses();
    WaitForWholePasses();
    EXPECT_EQ(0, record->With([&] { return record->playCalls; }));
    EXPECT_FALSE(outlet.IsFinished());

    outlet.Play();
    ASSERT_TRUE(WaitUntil([&] { return record->With([&] { return record->playing; }); }));
    outlet.Pause();
    ASSERT_TRUE(WaitUntil([&] { return record->With([&] { return !record->playing; }); }));
    // Playing and pausing queue nothing by themselves while the buffer has no room.
    EXPECT_EQ(1u, record->With([&] { return record->appends.size(); }));
}

// The later of a pause and a play decides, however the worker's passes fall between them.
struct TransportCase
{
    const char* name;
    std::vector<bool> requests; // true: Play, false: Pause
};

class OutletTransportTest : public OutletWorkerTest, public ::testing::WithParamInterface<TransportCase>
{
};

TEST_P(OutletTransportTest, TheLastRequestWins)
{
    const TransportCase c = GetParam();
    ScriptedStream stream(record, 2, -1);
    Outlet outlet(&stream, &device, 4096);
    // Repeating the requests lets them fall at different points of the worker's pass.
    for (int round = 0; round < 20; ++round)
    {
        for (bool play : c.requests)
            play ? outlet.Play() : outlet.Pause();
        const bool expected = c.requests.back();
        // This can hold at once, as in the first round of PlayThenPause when nothing has played
        // yet. The check after the whole passes is what catches a leftover request.
        ASSERT_TRUE(WaitUntil([&] { return record->With([&] { return record->playing == expected; }); }))
            << "round " << round;
        // Whatever was left over has been acted on a whole pass later; the state must hold.
        WaitForWholePasses();
        ASSERT_EQ(expected, record->With([&] { return record->playing; })) << "round " << round;
        // Puts the buffer in the opposite state, so that the next round has to bring about a real
        // change. Without it PauseThenPlay would begin its second round already playing.
        if (!expected)
            outlet.Play();
        else
            outlet.Pause();
        ASSERT_TRUE(WaitUntil([&] { return record->With([&] { return record->playing != expected; }); }));
    }
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Orders, OutletTransportTest,
                         ::testing::Values(TransportCase{"PauseThenPlay", {false, true}},
                                           TransportCase{"PlayThenPause", {true, false}},
                                           TransportCase{"PlayPausePlay", {true, false, true}}),
                         [](const ::testing::TestParamInfo<TransportCase>& info) { return info.param.name; });

TEST_F(OutletWorkerTest, ASeekPostedWhileTheWorkerHandlesAnotherIsNotLost)
{
    ScriptedStream stream(record, 2, -1);
    // These four are declared before the outlet and so outlive it; the hook uses them by reference
    // on the worker's thread.
    std::mutex lock;
    std::condition_variable changed;
    bool inside = false;
    bool posted = false;
    stream.onSeek = [&](double seconds)
    {
        // Only the first seek is held up; the second passes straight through.
        if (seconds != 1.0)
            return;
        std::unique_lock<std::mutex> hold(lock);
        inside = true;
        changed.notify_all();
        // Waiting gives up the lock, which lets the test in to post the second seek while the
        // worker is still inside the first.
        changed.wait(hold, [&] { return posted; });
    };
    Outlet outlet(&stream, &device, 4096);
    outlet.Seek(1.0);
    {
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(5), [&] { return inside; }));
        // The worker cannot leave the hook until posted is set and the lock released, so this seek
        // surely arrives during the first. It also means that Seek must return without waiting for
        // the worker.
        outlet.Seek(2.0);
        posted = true;
        changed.notify_all();
    }
    // Both seeks must reach the stream: the second neither replaces the first nor gets lost when
    // the first is done.
    ASSERT_TRUE(WaitUntil([&] { return record->With([&] { return record->seeks.size() == 2; }); }));
    EXPECT_EQ(2.0, record->With([&] { return record->seeks.back(); }));
    // An exact comparison works here because 2.0 seconds is frame 88200, and 88200 / 44100 has no
    // rounding error.
    ASSERT_TRUE(WaitUntil([&] { return outlet.GetPosition() == 2.0; }));
}

struct FailureCase
{
    const char* name;
    bool failCreate;
    int failAppend; // the n-th append throws
    int failRead;   // the n-th read throws
};

class OutletFailureTest : public OutletWorkerTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(OutletFailureTest, EndsTheWorkerAsFinishedAndReleasesTheBuffer)
{
    const FailureCase c = GetParam();
    // A drained buffer keeps the worker reading and appending until the chosen call is reached. As
    // the stream is endless, only the failure can end the worker.
    device.drained = true;
    device.failCreate = c.failCreate;
    device.failAppend = c.failAppend;
    ScriptedStream stream(record, 2, -1);
    stream.failRead = c.failRead;
    {
        Outlet outlet(&stream, &device, 4096);
        outlet.Play();
        ASSERT_TRUE(WaitUntil([&] { return outlet.IsFinished(); }));
        // Requests made after the worker has ended must neither throw nor hang.
        outlet.Play();
        outlet.Seek(0.0);
    }
    std::lock_guard<std::mutex> hold(record->lock);
    EXPECT_FALSE(record->playing);
    // Without a buffer there is nothing to release, so the flag is meaningful only when creation
    // succeeded.
    if (!c.failCreate)
    {
        EXPECT_TRUE(record->released);
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, OutletFailureTest,
                         ::testing::Values(FailureCase{"CreateBuffer", true, 0, 0},
                                           FailureCase{"FirstAppend", false, 1, 0},
                                           FailureCase{"LaterAppend", false, 3, 0},
                                           FailureCase{"FirstRead", false, 0, 1},
                                           FailureCase{"LaterRead", false, 0, 4}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(OutletWorkerTest, ClosingWhileLoopingStopsTheBufferAndLeavesItUnfinished)
{
    ScriptedStream stream(record, 2, -1);
    // Held by pointer so that the test can close the outlet at a chosen moment and then look at
    // the record.
    auto outlet = std::make_unique<Outlet>(&stream, &device, 4096);
    outlet->Play();
    ASSERT_TRUE(WaitUntil([&] { return record->With([&] { return record->playing; }); }));
    EXPECT_FALSE(outlet->IsFinished());
    outlet.reset();
    // There is no polling here: by the time the destructor returns, the buffer must already be
    // stopped and released.
    std::lock_guard<std::mutex> hold(record->lock);
    EXPECT_FALSE(record->playing);
    EXPECT_TRUE(record->released);
}

// ---------------------------------------------------------------------------------------------
// Through the stand-in's sound device, whose mixer the test runs (see HandMixedOutput.h).

const int Rate = 44100;
// Mono blocks of a quarter second, half the ring.
const int Block = 11025;

// A mono clip of float frames: a sine of the given frequency per stretch of frames.
Utils::Audio::Clip* ToneClip(const std::vector<std::pair<int, double>>& stretches)
{
    int frames = 0;
    for (const auto& s : stretches)
        frames += s.first;
    // Four bytes for each mono float frame. The caller takes over the clip; the tests put it in a
    // Managed.
    auto* clip = new Utils::Audio::Clip(frames * 4, 1, 4, Rate);
    float* out = static_cast<float*>(clip->GetData());
    int at = 0;
    // The phase restarts at zero with each stretch while at runs on through the clip. The
    // amplitude of 0.5 stays clear of the clamping in the conversion.
    for (const auto& s : stretches)
        for (int i = 0; i < s.first; ++i, ++at)
            out[at] = static_cast<float>(0.5 * std::sin(2 * 3.14159265358979323846 * s.second * i / Rate));
    return clip;
}

// What the device plays of frames [begin, end) of a mono float clip: the outlet's 16-bit samples.
std::vector<float> Played(Utils::Audio::Clip* clip, int begin, int end)
{
    const float* in = static_cast<const float*>(clip->GetData()) + begin;
    std::vector<short> samples(static_cast<size_t>(end - begin));
    // The outlet's own conversion is used, so the expected values carry the same truncation; its
    // correctness is checked separately by the conversion cases above.
    Outlet::ConvertSamples(in, samples.data(), static_cast<unsigned>(samples.size()));
    std::vector<float> out;
    // The way back to float divides by 32768, not by the 32767 of the conversion, so a full-scale
    // sample comes out slightly below 1.
    for (short s : samples)
        out.push_back(s / 32768.0f);
    return out;
}

// Checks that out holds the given stretches one after the other, then silence to its end.
void ExpectSequence(const std::vector<float>& out, const std::vector<std::vector<float>>& stretches)
{
    size_t at = 0;
    for (size_t s = 0; s < stretches.size(); ++s)
    {
        // Checked first so that the loop below cannot read past the end of out.
        ASSERT_LE(at + stretches[s].size(), out.size()) << "stretch " << s;
        // The tolerance is well below one 16-bit step, about 3.1e-5, so even a sample off by one
        // fails.
        for (size_t i = 0; i < stretches[s].size(); ++i, ++at)
            ASSERT_NEAR(stretches[s][i], out[at], 1e-6) << "stretch " << s << ", frame " << i;
    }
    // At least one frame must follow, or the silence check would pass without testing anything.
    // PlayOut records an extra period for this.
    ASSERT_LT(at, out.size()) << "nothing after the end";
    for (; at < out.size(); ++at)
        ASSERT_EQ(0.0f, out[at]) << "frame " << at << " after the end";
}

class OutletDeviceTest : public ::testing::Test
{
protected:
    // Runs script on an outlet over the clip and returns the left channel of what the device played.
    std::vector<float> Play(Utils::Audio::Clip* clip, const std::function<void(Outlet&)>& script)
    {
        Utils::Audio::ClipAudioStream* stream = clip->CreateStream();
        {
            // The outlet is given plain pointers. The stream is released only after this scope has
            // closed the outlet, and the output lives as long as the fixture.
            Outlet outlet(stream, &output, Block);
            script(outlet);
            // A script that failed half-way must not hold the worker when the outlet closes.
            output.LetStop();
        }
        stream->Release();
        return output.Channel(0);
    }

    soundtest::HandMixedOutput output;
};

TEST_F(OutletDeviceTest, PlaysAClipWholeAndThenFallsSilent)
{
    // 33125 frames: three full blocks and a fourth with only 50 frames of sound.
    const int frames = 3 * Block + 50;
    Managed<Utils::Audio::Clip> clip(ToneClip({{frames, 440.0}}));
    std::vector<double> positions;
    std::vector<float> left =
        Play(clip.Get(),
             [&](Outlet& outlet)
             {
                 outlet.Play();
                 // Takes the position after each stretch mixed, while the worker is still running,
                 // to follow its progress as well as its end.
                 output.PlayOut(outlet, [&] { positions.push_back(outlet.GetPosition()); });
                 positions.push_back(outlet.GetPosition());
             });
    ExpectSequence(left, {Played(clip.Get(), 0, frames)});
    ASSERT_FALSE(positions.empty());
    // Equal neighbours are allowed; only a step backwards fails.
    for (size_t i = 1; i < positions.size(); ++i)
        ASSERT_LE(positions[i - 1], positions[i]);
    // About 0.7511 seconds. Counting the padding of the fourth block would give 44100 frames, a
    // full second.
    EXPECT_NEAR(static_cast<double>(frames) / Rate, positions.back(), 1e-6);
}

TEST_F(OutletDeviceTest, PauseLeavesAGapAndPlayResumesWhereItStood)
{
    const int frames = 3 * Block;
    // Frame 15025 lies inside the second block, so resuming at a block boundary would show up as
    // lost or repeated frames.
    const int before = Block + 4000;
    const int gap = 9000;
    Managed<Utils::Audio::Clip> clip(ToneClip({{frames, 440.0}}));
    std::vector<float> left = Play(clip.Get(),
                                   [&](Outlet& outlet)
                                   {
                                       outlet.Play();
                                       output.PlayFor(before);
                                       // The gap is recorded only once the buffer has stopped, so
                                       // the silence begins exactly after the frames played before
                                       // it.
                                       output.PauseFor(outlet, gap);
                                       outlet.Play();
                                       output.PlayOut(outlet);
                                   });
    // Nothing lost or repeated: the clip with the gap in it.
    ExpectSequence(left, {Played(clip.Get(), 0, before), std::vector<float>(gap, 0.0f),
                          Played(clip.Get(), before, frames)});
}

TEST_F(OutletDeviceTest, SeekMovesTheStreamAfterWhatIsAlreadyQueued)
{
    // Three blocks at 440 Hz, then two at 880 Hz; seeking to the 880 Hz part before playing leaves
    // the primed first block at 440 Hz and then the 880 Hz part.
    Managed<Utils::Audio::Clip> clip(ToneClip({{3 * Block, 440.0}, {2 * Block, 880.0}}));
    std::vector<float> left =
        Play(clip.Get(),
             [&](Outlet& outlet)
             {
                 // 0.75 seconds, which is exactly frame 33075, the first one at 880 Hz.
                 outlet.Seek(3.0 * Block / Rate);
                 // The seek is carried out on the worker. Asking for play before it shows in the
                 // position could let further 440 Hz blocks be queued ahead of it.
                 ASSERT_TRUE(
                     WaitUntil([&] { return std::fabs(outlet.GetPosition() - 3.0 * Block / Rate) < 1e-9; }));
                 outlet.Play();
                 output.PlayOut(outlet);
             });
    // Frames 0 to 11025 and then 33075 to 55125: the seek neither drops the block already queued
    // nor lets the two blocks skipped be heard.
    ExpectSequence(left, {Played(clip.Get(), 0, Block), Played(clip.Get(), 3 * Block, 5 * Block)});
}
} // namespace
