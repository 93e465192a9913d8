// The DirectSound 8 sound buffer: failure messages, the calls it makes, and the engine's write cursor.
#include "FakeDirectSound.h"

#include "korvan/core/Exception.h"
#include "korvan/sound/DSound8Buffer.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Korvan;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// Puts the engine's sound buffer on top of a fake platform buffer and checks the traffic both
// ways. A test sets results or cursors in the fake, calls the engine's buffer, and then reads what
// reached the fake or what came back. The 44100 bytes form a ring: the fake holds the play cursor,
// the engine's buffer keeps its own write cursor, and the free room follows from the two. Most
// platform failures become exceptions, whose text MessageOf returns.
class DSound8BufferTest : public ::testing::Test
{
protected:
    DSound8BufferTest()
        : fake(new soundtest::FakeSoundBuffer(44100)),
          buffer(new Sound::DSound8Buffer(fake, 2, 16, 44100, 44100))
    {
    }
    // The fake was handed to the buffer in the constructor, so the test releases only the buffer.
    ~DSound8BufferTest() override { buffer->Release(); }

    // Must stay declared before buffer: members are initialised in this order, and buffer is built
    // from fake.
    soundtest::FakeSoundBuffer* fake;
    Sound::DSound8Buffer* buffer;
};

TEST_F(DSound8BufferTest, FailedCallsThrowTheirMessages)
{
    struct Case
    {
        const char* name;
        std::function<void(Sound::Buffer*)> call;
        const char* message;
    };
    const char data[16] = {};
    const Case cases[] = {
        {"Play", [](Sound::Buffer* b) { b->Play(0); }, "Unable to play sound buffer"},
        {"PlayLooping", [](Sound::Buffer* b) { b->PlayLooping(0); }, "Unable to play sound buffer"},
        {"SetPlayPosition", [](Sound::Buffer* b) { b->SetPlayPosition(8); },
         "Unable to set sound buffer position"},
        {"SetFrequency", [](Sound::Buffer* b) { b->SetFrequency(22050); },
         "Unable to set sound buffer frequency"},
        {"SetPan", [](Sound::Buffer* b) { b->SetPan(0.5f); }, "Unable to set sound buffer pan"},
        {"SetVolume", [](Sound::Buffer* b) { b->SetVolume(0.5f); }, "Unable to set sound buffer volume"},
        {"GetPlayPosition", [](Sound::Buffer* b) { b->GetPlayPosition(); },
         "Unable to get sound buffer position"},
        {"GetWritePosition", [](Sound::Buffer* b) { b->GetWritePosition(); },
         "Unable to get sound buffer position"},
    };
    fake->result = DSERR_INVALIDPARAM;
    for (const Case& c : cases)
        EXPECT_EQ(c.message, MessageOf([&] { c.call(buffer); })) << c.name;

    // Stop and the free-byte count report nothing.
    fake->stopResult = DSERR_GENERIC;
    // Stop hands the platform's code back to the caller instead of throwing.
    EXPECT_EQ(DSERR_GENERIC, buffer->Stop());
    // The failure in fake->result is still set, yet no exception is expected: from the write
    // cursor at 0 to the play cursor at 100 there are 100 free bytes.
    fake->play = 100;
    EXPECT_EQ(100, buffer->GetFreeBytes());

    fake->lockResult = DSERR_INVALIDPARAM;
    EXPECT_EQ("Unable to lock sound buffer", MessageOf([&] { buffer->WriteAt(data, 0, 16); }));
    EXPECT_EQ("Unable to lock sound buffer", MessageOf([&] { buffer->Append(data, 16); }));
    // The lock has to succeed again, or Append would never get as far as the unlock. Had the
    // failed append moved the cursor by its 16 bytes, the count below would be 84.
    fake->lockResult = DS_OK;
    fake->unlockResult = DSERR_INVALIDPARAM;
    EXPECT_EQ("Unable to unlock sound buffer", MessageOf([&] { buffer->Append(data, 16); }));
    // A failed append leaves the write cursor where it was.
    EXPECT_EQ(100, buffer->GetFreeBytes());
}

TEST_F(DSound8BufferTest, PlayPassesPriorityAndFlags)
{
    buffer->Play(3);
    EXPECT_EQ(3u, fake->playPriority);
    EXPECT_EQ(0x20u, fake->playFlags);
    // Looping adds only the lowest flag bit. Priority 0 after 3 shows that the value is passed on
    // with each call and not remembered.
    buffer->PlayLooping(0);
    EXPECT_EQ(0u, fake->playPriority);
    EXPECT_EQ(0x21u, fake->playFlags);
}

TEST_F(DSound8BufferTest, PanAndVolumeBecomeHundredthsOfADecibel)
{
    struct Case
    {
        float value;
        LONG pan;
        LONG volume;
    };
    // Pan is the value times 10000 and volume is the value minus one, times 10000: 0.25 gives 2500
    // and -7500. Nothing is clamped, so -1 gives a volume of -20000.
    const Case cases[] = {{-1.0f, -10000, -20000}, {0.0f, 0, -10000},    {1.0f, 10000, 0},
                          {0.5f, 5000, -5000},     {0.25f, 2500, -7500}, {-0.3f, -3000, -13000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        buffer->SetPan(c.value);
        buffer->SetVolume(c.value);
        EXPECT_EQ(c.pan, fake->pan);
        EXPECT_EQ(c.volume, fake->volume);
        // The getters return the float that was set, not one converted back from the platform's
        // integer, so an exact comparison holds.
        EXPECT_EQ(c.value, buffer->GetPan());
        EXPECT_EQ(c.value, buffer->GetVolume());
    }
    buffer->SetFrequency(22050);
    EXPECT_EQ(22050, fake->frequency);
    EXPECT_EQ(22050, buffer->GetFrequency());
}

TEST_F(DSound8BufferTest, AppendSplitsAtTheEndAndWrapsTheCursor)
{
    std::vector<unsigned char> data(8192);
    // The pattern repeats only after 256 bytes, so a piece copied from a slightly wrong offset
    // does not match.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 1);
    buffer->SetWriteCursor(40000);
    // From 40000 to the end there is room for 4100 bytes; the other 4092 go to the front, which
    // leaves the cursor at 4092.
    buffer->Append(data.data(), 8192);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 4100, fake->ring.begin() + 40000));
    EXPECT_TRUE(std::equal(data.begin() + 4100, data.end(), fake->ring.begin()));
    // The bytes next to both pieces must be untouched.
    EXPECT_EQ(0, fake->ring[4092]);
    EXPECT_EQ(0, fake->ring[39999]);
    // The play cursor is at 0, so the free room runs from the cursor at 4092 to the end.
    EXPECT_EQ(44100 - 4092, buffer->GetFreeBytes());

    // Writing no bytes must not lock the platform buffer at all, nor move the cursor.
    int locks = fake->locks;
    buffer->WriteAt(data.data(), 100, 0);
    buffer->Append(data.data(), 0);
    EXPECT_EQ(locks, fake->locks);
    EXPECT_EQ(44100 - 4092, buffer->GetFreeBytes());
}

TEST_F(DSound8BufferTest, FreeBytesAndTheWriteCursorAreARing)
{
    struct FreeCase
    {
        DWORD play;
        int write;
        int free;
    };
    // Free room is play minus write, plus 44100 if that is negative: 1000 - 5000 + 44100 = 40100.
    // Equal cursors mean no room, not an empty ring.
    const FreeCase frees[] = {
        {1000, 5000, 40100}, {5000, 1000, 4000}, {3000, 3000, 0}, {0, 0, 0}, {44096, 0, 44096}};
    for (const FreeCase& c : frees)
    {
        fake->play = c.play;
        buffer->SetWriteCursor(c.write);
        EXPECT_EQ(c.free, buffer->GetFreeBytes()) << c.play << " " << c.write;
    }

    struct CursorCase
    {
        int position;
        int cursor;
    };
    // Positions are brought into 0 to 44099: 88207 loses two rounds and gives 7. The remainder of
    // a negative number is negative in C++, so -5 needs a further 44100 to become 44095.
    const CursorCase cursors[] = {{50000, 5900}, {44100, 0}, {88207, 7}, {-5, 44095}, {-44100, 0}};
    fake->play = 0;
    for (const CursorCase& c : cursors)
    {
        buffer->SetWriteCursor(c.position);
        int expectedFree = c.cursor > 0 ? 44100 - c.cursor : 0;
        EXPECT_EQ(expectedFree, buffer->GetFreeBytes()) << c.position;
    }
}

TEST_F(DSound8BufferTest, PositionsComeFromThePlatformCursors)
{
    fake->play = 1200;
    // This is the platform's write position, separate from the cursor that SetWriteCursor and
    // Append move.
    fake->write = 3400;
    EXPECT_EQ(1200, buffer->GetPlayPosition());
    EXPECT_EQ(3400, buffer->GetWritePosition());
    buffer->SetPlayPosition(800);
    EXPECT_EQ(800u, fake->play);
}
} // namespace
