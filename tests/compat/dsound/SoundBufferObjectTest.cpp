// Sound buffers of the stand-in on a hand-run mixer: creation checks, locks, cursors, play modes, controls.
#include "SoundTestSupport.h"

#include <cmath>
#include <functional>

using soundtest::Description;
using soundtest::EngineFlags;
using soundtest::Format;

namespace
{
// Drives sound buffers through the DirectSound interface and checks return codes, cursors and the
// exact floats that come out. The test itself calls the mixer, so time moves only when a test
// mixes frames and every cursor position can be computed beforehand. Most tests make a buffer,
// fill it through Lock and Unlock, start it with Play, mix some frames and then compare the output
// or the cursor. Buffers from Make are released in TearDown, and all playing buffers of a device
// sum into one output, so a test with several stops or finishes one before it listens to the next.
class SoundBufferObjectTest : public soundtest::HandMixedDevice
{
};

// One row of the creation table: a valid request, one change to it and the result that change must
// give.
struct CreateCase
{
    const char* name;
    // Gets both structures after the description already points at the format, so assigning a
    // whole new format is seen by the device too.
    std::function<void(DSBUFFERDESC&, WAVEFORMATEX&)> change;
    HRESULT expected;
};

TEST_F(SoundBufferObjectTest, CreateSoundBufferChecksTheDescriptionAndFormat)
{
    // The starting point is 16-bit stereo at 44100 Hz, so a frame is 4 bytes: a block alignment of
    // 2 contradicts it and a buffer of 3 bytes cannot hold one frame. Rows that assign dwFlags
    // drop the engine flags on purpose. The hardware row must, because DSBCAPS_LOCDEFER plus a
    // second location is already refused as an invalid parameter, as the "two locations" row
    // shows. The rates 99 and 200001 lie one step outside the accepted range.
    const CreateCase cases[] = {
        {"engine buffer", [](DSBUFFERDESC&, WAVEFORMATEX&) {}, DS_OK},
        {"32-bit description size", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwSize = 36; }, DS_OK},
        {"8-bit mono", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = Format(1, 8, 8000); }, DS_OK},
        {"all controls", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwFlags |= 0xE0; }, DS_OK},
        {"odd description size", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwSize = 20; }, DSERR_INVALIDPARAM},
        {"primary buffer", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwFlags = DSBCAPS_PRIMARYBUFFER; },
         DSERR_UNSUPPORTED},
        {"3D", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwFlags |= DSBCAPS_CTRL3D; }, DSERR_CONTROLUNAVAIL},
        {"effects", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwFlags |= DSBCAPS_CTRLFX; },
         DSERR_CONTROLUNAVAIL},
        {"hardware voice", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwFlags = DSBCAPS_LOCHARDWARE; },
         DSERR_CONTROLUNAVAIL},
        {"two locations", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwFlags |= DSBCAPS_LOCSOFTWARE; },
         DSERR_INVALIDPARAM},
        {"reserved field", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwReserved = 1; }, DSERR_INVALIDPARAM},
        {"no format", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.lpwfxFormat = nullptr; }, DSERR_INVALIDPARAM},
        {"float format tag", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.wFormatTag = 3; }, DSERR_BADFORMAT},
        {"no channels", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = Format(0, 16, 44100); }, DSERR_BADFORMAT},
        {"three channels", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = Format(3, 16, 44100); }, DSERR_BADFORMAT},
        {"4 bits", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = Format(2, 4, 44100); }, DSERR_BADFORMAT},
        {"32 bits", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = Format(2, 32, 44100); }, DSERR_BADFORMAT},
        {"rate too low", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = Format(2, 16, 99); }, DSERR_BADFORMAT},
        {"rate too high", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = Format(2, 16, 200001); }, DSERR_BADFORMAT},
        {"wrong block alignment", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.nBlockAlign = 2; }, DSERR_BADFORMAT},
        {"wrong byte rate", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.nAvgBytesPerSec = 1; }, DSERR_BADFORMAT},
        {"empty buffer", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwBufferBytes = 0; }, DSERR_INVALIDPARAM},
        {"too small", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwBufferBytes = 3; }, DSERR_INVALIDPARAM},
        {"too large", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwBufferBytes = DSBSIZE_MAX + 1u; },
         DSERR_INVALIDPARAM},
    };
    for (const CreateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WAVEFORMATEX format = Format(2, 16, 44100);
        DSBUFFERDESC desc = Description(EngineFlags, 44100, &format);
        c.change(desc, format);
        // Starts as a non-null pointer that is no buffer, so the null check below proves that a
        // failed creation clears the output instead of leaving it alone.
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(&desc);
        EXPECT_EQ(c.expected, device->CreateSoundBuffer(&desc, &buffer, nullptr));
        EXPECT_EQ(c.expected == DS_OK, buffer != nullptr);
        if (buffer)
            buffer->Release();
    }
}

TEST_F(SoundBufferObjectTest, CreateSoundBufferRejectsMissingPointersAndAggregation)
{
    WAVEFORMATEX format = Format(2, 16, 44100);
    DSBUFFERDESC desc = Description(EngineFlags, 44100, &format);
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(DSERR_INVALIDPARAM, device->CreateSoundBuffer(nullptr, &buffer, nullptr));
    EXPECT_EQ(DSERR_INVALIDPARAM, device->CreateSoundBuffer(&desc, nullptr, nullptr));
    // The third argument is the outer object for COM aggregation; any non-null value has to be
    // refused, and the device is just a handy one.
    EXPECT_EQ(DSERR_NOAGGREGATION, device->CreateSoundBuffer(&desc, &buffer, device));
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ(DSERR_INVALIDPARAM, device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY));
    // The window is acceptable here, so the failure comes from level 0.
    EXPECT_EQ(DSERR_INVALIDPARAM, device->SetCooperativeLevel(soundtest::SomeWindow(), 0));
}

TEST_F(SoundBufferObjectTest, LockSplitsAtTheEndAndUnlockCommitsBothParts)
{
    IDirectSoundBuffer* buffer = Make(2, 16, 44100, 44100);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    // The region runs past the end: 44100 - 40000 leaves 4100 bytes for the first part, and the
    // other 8192 - 4100 = 4092 wrap to the start.
    ASSERT_EQ(DS_OK, buffer->Lock(40000, 8192, &p1, &n1, &p2, &n2, 0));
    EXPECT_EQ(4100u, n1);
    EXPECT_EQ(4092u, n2);
    ASSERT_NE(nullptr, p2);
    // The second part begins at byte 0 of the same block of memory, so the first pointer lies
    // exactly 40000 bytes after it.
    EXPECT_EQ(static_cast<uint8_t*>(p2) + 40000, static_cast<uint8_t*>(p1));
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);
    ASSERT_EQ(DS_OK, buffer->Unlock(p1, n1, p2, n2));

    // With DSBLOCK_ENTIREBUFFER the size of 0 is ignored; without the flag a lock of 0 bytes is an
    // error.
    ASSERT_EQ(DS_OK, buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER));
    ASSERT_EQ(44100u, n1);
    EXPECT_EQ(0u, n2);
    EXPECT_EQ(nullptr, p2);
    const uint8_t* all = static_cast<uint8_t*>(p1);
    EXPECT_EQ(0x22, all[0]);
    EXPECT_EQ(0x22, all[4091]);
    // Bytes 4092 to 39999 were in neither part and still hold the zeros the buffer was created
    // with.
    EXPECT_EQ(0, all[4092]);
    EXPECT_EQ(0, all[39999]);
    EXPECT_EQ(0x11, all[40000]);
    EXPECT_EQ(0x11, all[44099]);
    EXPECT_EQ(DS_OK, buffer->Unlock(p1, n1, nullptr, 0));

    // Without a second pointer the lock stops at the end of the buffer.
    ASSERT_EQ(DS_OK, buffer->Lock(44000, 400, &p1, &n1, nullptr, nullptr, 0));
    // 400 bytes were asked for at 44000, but only 100 remain before the end.
    EXPECT_EQ(100u, n1);
    EXPECT_EQ(DS_OK, buffer->Unlock(p1, n1, nullptr, 0));
}

TEST_F(SoundBufferObjectTest, LockAndUnlockRejectBadRegions)
{
    IDirectSoundBuffer* buffer = Make(2, 16, 44100, 44100);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    // An offset equal to the size is already outside, since the last valid byte is 44099.
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->Lock(44100, 4, &p1, &n1, &p2, &n2, 0));
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->Lock(0, 0, &p1, &n1, &p2, &n2, 0));
    // A lock may wrap, but it may not be longer than the buffer, or its two parts would overlap.
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->Lock(0, 44101, &p1, &n1, &p2, &n2, 0));
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->Lock(0, 4, nullptr, &n1, &p2, &n2, 0));

    ASSERT_EQ(DS_OK, buffer->Lock(100, 8, &p1, &n1, &p2, &n2, 0));
    uint8_t foreign[8] = {};
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->Unlock(foreign, 8, nullptr, 0));
    // The lock began at byte 100, so this pointer is at 44100, one past the last byte.
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->Unlock(static_cast<uint8_t*>(p1) + 44000, 8, nullptr, 0));
    // The two refused calls must not have used up the lock: the right pointers still close it.
    EXPECT_EQ(DS_OK, buffer->Unlock(p1, n1, p2, n2));
}

TEST_F(SoundBufferObjectTest, TheMixerHearsOnlyUnlockedData)
{
    // 4410 bytes are 2205 mono frames, five mixing periods, so neither of the two mixes below
    // reaches the loop point.
    IDirectSoundBuffer* buffer = Make(1, 16, 44100, 4410);
    ASSERT_EQ(DS_OK, buffer->Play(0, 0, DSBPLAY_LOOPING | DSBPLAY_TERMINATEBY_PRIORITY));
    void* p1 = nullptr;
    DWORD n1 = 0;
    ASSERT_EQ(DS_OK, buffer->Lock(0, 4410, &p1, &n1, nullptr, nullptr, 0));
    // 16384 is half of the 32768 that stands for full scale, so it comes out as exactly 0.5.
    std::vector<int16_t> half(n1 / 2, 16384);
    std::memcpy(p1, half.data(), n1);
    // The new samples are already written through the locked pointer, yet the output must stay
    // silent: the mixer may not see them before Unlock.
    std::vector<float> locked = Mix(441);
    EXPECT_EQ(0.0f, locked[0]);
    EXPECT_EQ(0.0f, locked[881]);
    ASSERT_EQ(DS_OK, buffer->Unlock(p1, n1, nullptr, 0));
    std::vector<float> unlocked = Mix(441);
    EXPECT_EQ(0.5f, unlocked[0]);
    // Index 881 is the right side of the last of 441 frames, so the whole period is checked from
    // end to end for the new level.
    EXPECT_EQ(0.5f, unlocked[881]);
}

TEST_F(SoundBufferObjectTest, SamplesConvertToFloatAndMonoFeedsBothSides)
{
    IDirectSoundBuffer* bytes = Make(1, 8, 44100, 4);
    // 8-bit samples are unsigned with silence at 0x80. A byte b becomes (b - 128) / 128, so 0xC0 =
    // 192 gives 64 / 128 = 0.5 and 0x00 gives -1.
    const uint8_t eight[4] = {0x80, 0xFF, 0x00, 0xC0};
    Write(bytes, 0, eight, 4);
    ASSERT_EQ(DS_OK, bytes->Play(0, 0, 0));
    // Two frames more than the buffer holds, to see that a one-shot buffer is followed by silence.
    // It has finished by then and adds nothing to the 16-bit mix further down.
    std::vector<float> out = Mix(6);
    const float expected8[6] = {0.0f, 127.0f / 128.0f, -1.0f, 0.5f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
    {
        // Exact comparison works because the buffer runs at the output rate and each expected
        // value is a fraction with a power of two below it.
        EXPECT_EQ(expected8[i], out[2 * i]) << i;
        EXPECT_EQ(expected8[i], out[2 * i + 1]) << i;
    }

    IDirectSoundBuffer* words = Make(2, 16, 44100, 8);
    // Two stereo frames, left before right; dividing by 32768 maps -32768 to exactly -1.
    const int16_t sixteen[4] = {-32768, 16384, 8192, -8192};
    Write(words, 0, sixteen, 8);
    ASSERT_EQ(DS_OK, words->Play(0, 0, 0));
    out = Mix(3);
    const float expected16[6] = {-1.0f, 0.5f, 0.25f, -0.25f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected16[i], out[i]) << i;
}

TEST_F(SoundBufferObjectTest, PlayCursorMovesAtTheBufferRateInStepsOfOnePeriod)
{
    struct RateCase
    {
        int channels;
        int bits;
        int rate;
    };
    const RateCase cases[] = {{2, 16, 44100}, {1, 16, 22050}, {2, 16, 48000}, {1, 8, 11025}, {2, 8, 96000}};
    for (const RateCase& c : cases)
    {
        SCOPED_TRACE(c.rate);
        const int block = c.channels * c.bits / 8;
        const DWORD size = static_cast<DWORD>(c.rate * block); // one second
        IDirectSoundBuffer* buffer = Make(c.channels, c.bits, c.rate, size);
        ASSERT_EQ(DS_OK, buffer->Play(0, 0, DSBPLAY_LOOPING));
        // Bytes in one period, rounded down: for 8-bit mono at 11025 Hz, 110.25 becomes 110. The
        // step check adds one block to make up for that rounding.
        const uint64_t tenMilliseconds = static_cast<uint64_t>(c.rate) * block / 100;
        DWORD previous = 0;
        // 150 periods are 1.5 seconds, so the one-second buffer wraps once, at period 100.
        for (int period = 1; period <= 150; ++period)
        {
            device->Mixer().Mix(std::vector<float>(882).data(), 441);
            DWORD play = PlayCursor(buffer);
            // Computed from the total time, not by adding up rounded steps, so a cursor that loses
            // fractions is caught. At 11025 Hz the periods end at frames 110, 220, 330 and 441:
            // the fourth step is 111 because the quarters have added up to a whole frame.
            uint64_t frames =
                static_cast<uint64_t>(period) * 441 * c.rate / 44100 % static_cast<uint64_t>(c.rate);
            ASSERT_EQ(frames * block, play) << "period " << period;
            // Adding the size first keeps the unsigned difference from going below zero when the
            // cursor has wrapped.
            uint64_t step = (play + size - previous) % size;
            ASSERT_LE(step, tenMilliseconds + block);
            previous = play;
        }
        DWORD write = 0;
        ASSERT_EQ(DS_OK, buffer->GetCurrentPosition(nullptr, &write));
        // While playing, the write cursor is strictly ahead of the play cursor, by at most a
        // period and two frames; nothing was mixed since previous was read.
        EXPECT_GT((write + size - previous) % size, 0u);
        EXPECT_LE((write + size - previous) % size, tenMilliseconds + 2 * block);
        buffer->Stop();
        ASSERT_EQ(DS_OK, buffer->GetCurrentPosition(&previous, &write));
        // A stopped buffer has no data in flight, so both cursors are at the same place.
        EXPECT_EQ(previous, write);
    }
}

TEST_F(SoundBufferObjectTest, OneShotStopsAtTheEndWhileLoopingWraps)
{
    // Frame i holds i + 1, so each output value names its frame and no frame can be mistaken for
    // silence.
    std::vector<int16_t> ramp(1000);
    for (int i = 0; i < 1000; ++i)
        ramp[i] = static_cast<int16_t>(i + 1);
    IDirectSoundBuffer* once = Make(1, 16, 44100, 2000);
    IDirectSoundBuffer* ring = Make(1, 16, 44100, 2000);
    Write(once, 0, ramp.data(), 2000);
    Write(ring, 0, ramp.data(), 2000);
    ASSERT_EQ(DS_OK, once->Play(0, 0, DSBPLAY_TERMINATEBY_PRIORITY));
    EXPECT_EQ(DWORD(DSBSTATUS_PLAYING), Status(once));
    // 1200 frames are mixed as 441, 441 and 318, so the 1000-frame buffer ends inside the third
    // period and the rest of that period must be zeros.
    std::vector<float> out = Mix(1200);
    EXPECT_EQ(0u, Status(once));
    // Finishing puts the cursor back to 0, unlike Stop, which leaves it where it was.
    EXPECT_EQ(0u, PlayCursor(once));
    EXPECT_EQ(1000.0f / 32768.0f, out[2 * 999]);
    EXPECT_EQ(0.0f, out[2 * 1000]);
    EXPECT_EQ(0.0f, out[2 * 1199]);

    // Played again, a finished one-shot buffer starts from its beginning.
    ASSERT_EQ(DS_OK, once->Play(0, 0, 0));
    once->Stop();
    once->Release();
    // Released by hand above, so it has to leave the list or TearDown would release it a second
    // time.
    buffers.erase(std::find(buffers.begin(), buffers.end(), once));

    ASSERT_EQ(DS_OK, ring->Play(0, 0, DSBPLAY_LOOPING | DSBPLAY_TERMINATEBY_PRIORITY));
    EXPECT_EQ(DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), Status(ring));
    out = Mix(2500);
    EXPECT_EQ(DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), Status(ring));
    EXPECT_EQ(1000u, PlayCursor(ring)); // frame 500, 2 bytes each
    EXPECT_EQ(1000.0f / 32768.0f, out[2 * 999]);
    EXPECT_EQ(1.0f / 32768.0f, out[2 * 1000]);
    // Output frame 2499 is in the third pass: 2499 - 2000 = frame 499 of the ring, which holds
    // 500.
    EXPECT_EQ(500.0f / 32768.0f, out[2 * 2499]);
}

TEST_F(SoundBufferObjectTest, StopHoldsThePositionAndPlayResumesThere)
{
    IDirectSoundBuffer* buffer = Make(2, 16, 44100, 44100);
    ASSERT_EQ(DS_OK, buffer->Play(0, 0, DSBPLAY_LOOPING));
    Mix(441 * 3);
    // Three periods of 441 frames at 4 bytes each, 5292 in all, well short of the end of the
    // buffer.
    EXPECT_EQ(441u * 3 * 4, PlayCursor(buffer));
    EXPECT_EQ(DS_OK, buffer->Stop());
    // The device goes on mixing, but a stopped buffer must not advance with it.
    Mix(441 * 3);
    EXPECT_EQ(441u * 3 * 4, PlayCursor(buffer));
    EXPECT_EQ(0u, Status(buffer));
    ASSERT_EQ(DS_OK, buffer->Play(0, 0, DSBPLAY_LOOPING));
    Mix(441);
    EXPECT_EQ(441u * 4 * 4, PlayCursor(buffer));

    EXPECT_EQ(DS_OK, buffer->SetCurrentPosition(1003)); // rounded down to a whole frame
    EXPECT_EQ(1000u, PlayCursor(buffer));
    // The size itself is no valid position, and the refused call leaves the cursor at 1000.
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->SetCurrentPosition(44100));
    EXPECT_EQ(1000u, PlayCursor(buffer));
}

TEST_F(SoundBufferObjectTest, PlayChecksItsArgumentsAndTheCooperativeLevel)
{
    IDirectSoundBuffer* deferred = Make(2, 16, 44100, 4400);
    IDirectSoundBuffer* software = Make(2, 16, 44100, 4400, DSBCAPS_LOCSOFTWARE);
    // The first argument is reserved and has to be 0.
    EXPECT_EQ(DSERR_INVALIDPARAM, deferred->Play(1, 0, 0));
    // A priority and the terminate flags belong to buffers with a deferred location, which Make
    // gives by default. The software buffer refuses the same arguments below, each on its own.
    EXPECT_EQ(DS_OK, deferred->Play(0, 7, DSBPLAY_TERMINATEBY_PRIORITY));
    EXPECT_EQ(DSERR_INVALIDPARAM, software->Play(0, 7, 0));
    EXPECT_EQ(DSERR_INVALIDPARAM, software->Play(0, 0, DSBPLAY_TERMINATEBY_PRIORITY));
    EXPECT_EQ(0u, Status(software));
    EXPECT_EQ(DS_OK, software->Play(0, 0, 0));

    // The fixture has already set a cooperative level on its device, so the refusal to play
    // without one needs a new device.
    compat::DirectSoundObject* fresh = new compat::DirectSoundObject(44100, 441);
    WAVEFORMATEX format = Format(2, 16, 44100);
    DSBUFFERDESC desc = Description(EngineFlags, 4400, &format);
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(DS_OK, fresh->CreateSoundBuffer(&desc, &buffer, nullptr));
    EXPECT_EQ(DSERR_PRIOLEVELNEEDED, buffer->Play(0, 0, 0));
    ASSERT_EQ(DS_OK, fresh->SetCooperativeLevel(soundtest::SomeWindow(), DSSCL_NORMAL));
    EXPECT_EQ(DS_OK, buffer->Play(0, 0, 0));
    // The buffer keeps its device alive: releasing the device first is safe.
    fresh->Release();
    // The pointer is still good only through the reference the buffer holds; neither may be used
    // after the buffer's Release below.
    fresh->Mixer().Mix(std::vector<float>(882).data(), 441);
    EXPECT_EQ(441u * 4, PlayCursor(buffer));
    // This buffer did not come from Make, so TearDown does not know it.
    buffer->Release();
}

TEST_F(SoundBufferObjectTest, ControlsFailWithoutTheirCapabilities)
{
    IDirectSoundBuffer* plain = Make(2, 16, 44100, 4400);
    DWORD frequency = 0;
    LONG value = 0;
    EXPECT_EQ(DSERR_CONTROLUNAVAIL, plain->SetFrequency(22050));
    // The values passed here are all in range, so the missing creation flag is the reason for each
    // failure. Reading a control needs its flag as much as setting it.
    EXPECT_EQ(DSERR_CONTROLUNAVAIL, plain->SetPan(0));
    EXPECT_EQ(DSERR_CONTROLUNAVAIL, plain->SetVolume(0));
    EXPECT_EQ(DSERR_CONTROLUNAVAIL, plain->GetFrequency(&frequency));
    EXPECT_EQ(DSERR_CONTROLUNAVAIL, plain->GetPan(&value));
    EXPECT_EQ(DSERR_CONTROLUNAVAIL, plain->GetVolume(&value));

    IDirectSoundBuffer* controlled =
        Make(2, 16, 44100, 4400, EngineFlags | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME);
    EXPECT_EQ(DSERR_INVALIDPARAM, controlled->SetFrequency(99));
    EXPECT_EQ(DSERR_INVALIDPARAM, controlled->SetFrequency(200001));
    EXPECT_EQ(DSERR_INVALIDPARAM, controlled->SetPan(10001));
    // Volume runs from -10000 to 0: it can only attenuate, so 1 is already too loud.
    EXPECT_EQ(DSERR_INVALIDPARAM, controlled->SetVolume(1));
    EXPECT_EQ(DSERR_INVALIDPARAM, controlled->SetVolume(-10001));
    EXPECT_EQ(DS_OK, controlled->SetFrequency(22050));
    EXPECT_EQ(DS_OK, controlled->GetFrequency(&frequency));
    EXPECT_EQ(22050u, frequency);
    // Brings back the rate of the buffer's own format, 44100, not the last one set.
    EXPECT_EQ(DS_OK, controlled->SetFrequency(DSBFREQUENCY_ORIGINAL));
    EXPECT_EQ(DS_OK, controlled->GetFrequency(&frequency));
    EXPECT_EQ(44100u, frequency);
    EXPECT_EQ(DS_OK, controlled->SetPan(-2500));
    EXPECT_EQ(DS_OK, controlled->GetPan(&value));
    EXPECT_EQ(-2500, value);
    EXPECT_EQ(DS_OK, controlled->SetVolume(-600));
    EXPECT_EQ(DS_OK, controlled->GetVolume(&value));
    EXPECT_EQ(-600, value);
}

TEST_F(SoundBufferObjectTest, ControlsChangeWhatIsMixed)
{
    const DWORD flags = EngineFlags | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    IDirectSoundBuffer* buffer = Make(1, 16, 44100, 44100, flags);
    // A constant level, so the gain can be read from any frame and the cursor may move on between
    // the cases.
    std::vector<int16_t> level(22050, 16384);
    Write(buffer, 0, level.data(), 44100);
    ASSERT_EQ(DS_OK, buffer->Play(0, 0, DSBPLAY_LOOPING));

    struct GainCase
    {
        LONG volume;
        LONG pan;
        float left;
        float right;
    };
    // Volume and pan are hundredths of a decibel, so the factor is 10^(value / 2000): -600 gives
    // 10^-0.3, about 0.501. Pan only weakens the far side: -2000 leaves the left at 0.5 and takes
    // the right down 20 dB to 0.05. The lowest setting is a factor of 1e-5, not silence.
    const GainCase cases[] = {{0, 0, 0.5f, 0.5f},
                              {-600, 0, 0.5f * std::pow(10.0f, -0.3f), 0.5f * std::pow(10.0f, -0.3f)},
                              {0, 10000, 0.5f * 1e-5f, 0.5f},
                              {0, -2000, 0.5f, 0.05f},
                              {-10000, 0, 0.5f * 1e-5f, 0.5f * 1e-5f}};
    for (const GainCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
        ASSERT_EQ(DS_OK, buffer->SetVolume(c.volume));
        ASSERT_EQ(DS_OK, buffer->SetPan(c.pan));
        std::vector<float> out = Mix(10);
        // The smallest expected value is 5e-6, so this tolerance still tells it from 0. The first
        // frame is checked, so a new setting must act at once.
        EXPECT_NEAR(c.left, out[0], 1e-6f);
        EXPECT_NEAR(c.right, out[1], 1e-6f);
    }

    // Twice the frequency moves the cursor twice as fast.
    ASSERT_EQ(DS_OK, buffer->SetCurrentPosition(0));
    ASSERT_EQ(DS_OK, buffer->SetFrequency(88200));
    Mix(441);
    // 441 output frames use up 882 buffer frames of 2 bytes. The volume is still at its minimum
    // from the last case, which does not affect the cursor.
    EXPECT_EQ(882u * 2, PlayCursor(buffer));
}

// A sine in a buffer at another rate comes out of the 44100 Hz mix at the same pitch.
TEST_F(SoundBufferObjectTest, BuffersAreResampledToTheOutputRate)
{
    const double pi = 3.14159265358979323846;
    for (int rate : {22050, 32000, 48000})
    {
        SCOPED_TRACE(rate);
        IDirectSoundBuffer* buffer = Make(1, 16, rate, static_cast<DWORD>(rate * 2));
        std::vector<int16_t> tone(rate);
        for (int i = 0; i < rate; ++i)
            tone[i] = static_cast<int16_t>(std::lround(16000.0 * std::sin(2 * pi * 1000.0 * i / rate)));
        Write(buffer, 0, tone.data(), static_cast<DWORD>(rate * 2));
        ASSERT_EQ(DS_OK, buffer->Play(0, 0, DSBPLAY_LOOPING));
        // A tenth of a second, so the loop point of the one-second buffer is not reached.
        std::vector<float> out = Mix(4410);
        double worst = 0.0;
        for (int i = 0; i < 4410; ++i)
        {
            double expected = 16000.0 / 32768.0 * std::sin(2 * pi * 1000.0 * i / 44100.0);
            worst = std::max(worst, std::abs(out[2 * i] - expected));
        }
        // Tight enough to demand interpolation and no delay: at 22050 Hz every second output frame
        // falls half way between two samples, and repeating the earlier one would be off by up to
        // 0.07.
        EXPECT_LT(worst, 0.01);
        // Otherwise this tone would be added to the one at the next rate.
        buffer->Stop();
    }
}
} // namespace
