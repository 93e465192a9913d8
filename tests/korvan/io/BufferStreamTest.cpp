// The read-only memory stream: clamped seeks, shortened reads, refusals and the buffer it keeps alive.
#include "korvan/io/BufferStream.h"
#include "korvan/core/Buffer.h"
#include "korvan/core/Managed.h"
#include "tests/korvan/io/TestStreams.h"

#include <climits>
#include <gtest/gtest.h>

using namespace Korvan;
using namespace Korvan::IO;
using Korvan::Utils::BufferStream;
using KorvanTest::MessageOf;

namespace
{
// A stream over the ten bytes 0..9; the test's own reference to the buffer is already given back.
Managed<BufferStream> TenBytes()
{
    Buffer* buffer = new Buffer(10);
    for (int i = 0; i < 10; i++)
        buffer->GetData()[i] = (unsigned char)i;
    BufferStream* stream = new BufferStream(buffer);
    // The stream's reference is now the only one, so the buffer goes away with the stream.
    buffer->Release();
    return Managed<BufferStream>(stream);
}
} // namespace

TEST(BufferStreamTest, SeeksAreClamped)
{
    struct Case
    {
        int start, origin, distance, expected;
    };
    // The target is the origin plus the distance, held within 0 and 10: from the end, -3 gives 10
    // - 3 = 7. An unknown origin, 5 or -1, leaves the position at 5. 9 + INT_MAX doesn't fit in an
    // int and must still end at 10, not wrap to a negative sum that would be clamped to 0.
    const Case cases[] = {
        {0, SeekOriginEnd, -3, 7},
        {0, SeekOriginBegin, 20, 10},
        {5, SeekOriginCurrent, -50, 0},
        {5, SeekOriginCurrent, 2, 7},
        {5, SeekOriginBegin, -1, 0},
        {5, SeekOriginEnd, 1, 10},
        {5, 5, 3, 5},
        {5, -1, 3, 5},
        {9, SeekOriginCurrent, INT_MAX, 10},
        {1, SeekOriginCurrent, INT_MIN, 0},
        {0, SeekOriginEnd, INT_MIN, 0},
        {0, SeekOriginEnd, 0, 10},
    };
    for (const Case& c : cases)
    {
        // A new stream for each case, so no position carries over from the one before.
        Managed<BufferStream> stream = TenBytes();
        stream->Seek(SeekOriginBegin, c.start);
        EXPECT_EQ(stream->Seek(c.origin, c.distance), c.expected)
            << c.start << " " << c.origin << " " << c.distance;
        EXPECT_EQ(stream->GetPosition(), c.expected);
    }
}

TEST(BufferStreamTest, ReadsAreShortenedToWhatIsLeft)
{
    Managed<BufferStream> stream = TenBytes();
    EXPECT_TRUE(stream->CanRead());
    EXPECT_FALSE(stream->CanWrite());
    EXPECT_TRUE(stream->CanSeek());
    EXPECT_EQ(stream->GetLength(), 10);

    unsigned char bytes[16] = {};
    stream->Seek(SeekOriginBegin, 4);
    // Asks for 4 * 3 = 12 bytes with 6 left. The result counts bytes and isn't rounded down to
    // whole elements of 4.
    EXPECT_EQ(stream->Read(bytes, 4, 3), 6);
    EXPECT_EQ(stream->GetPosition(), 10);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(bytes[i], 4 + i);
    // At the end a raw read returns 0, while a typed read throws because it can't deliver a whole
    // value.
    EXPECT_EQ(stream->Read(bytes, 1, 1), 0);
    EXPECT_EQ(MessageOf([&] { stream->ReadUInt8(); }), "Unable to read data from stream");

    // Negative and overflowing requests move nothing wrong.
    stream->Seek(SeekOriginBegin, 2);
    EXPECT_EQ(stream->Read(bytes, -4, 3), 0);
    EXPECT_EQ(stream->Read(bytes, 1, 0), 0);
    EXPECT_EQ(stream->GetPosition(), 2);
    // 65536 * 65536 is 2 to the 32nd, which would wrap to 0 in 32 bits. The request must instead
    // be cut to the 8 bytes left, which also fit in the array.
    EXPECT_EQ(stream->Read(bytes, 65536, 65536), 8);
    EXPECT_EQ(stream->GetPosition(), 10);

    stream->Seek(SeekOriginBegin, 8);
    // The bytes 8 and 9 are read with the low one first.
    EXPECT_EQ(stream->ReadUInt16(), 0x0908);
}

TEST(BufferStreamTest, RefusesWritesAndFlushesNothing)
{
    Managed<BufferStream> stream = TenBytes();
    EXPECT_EQ(MessageOf([&] { stream->Write("x", 1, 1); }), "Stream not writeable");
    EXPECT_EQ(MessageOf([&] { stream->WriteInt32(1); }), "Stream not writeable");
    stream->Seek(SeekOriginBegin, 3);
    // Flush is accepted although writes are refused, and it leaves the position alone.
    stream->Flush();
    EXPECT_EQ(stream->GetPosition(), 3);
    EXPECT_EQ(stream->ReadUInt8(), 3);
}

TEST(BufferStreamTest, EmptyBuffer)
{
    Buffer* buffer = new Buffer(0);
    Managed<BufferStream> stream(new BufferStream(buffer));
    buffer->Release();
    char byte;
    EXPECT_EQ(stream->GetLength(), 0);
    EXPECT_EQ(stream->Seek(SeekOriginEnd, 5), 0);
    EXPECT_EQ(stream->Read(&byte, 1, 1), 0);
    // A string of no characters needs no bytes and succeeds even here. ReadString needs its length
    // first, so it throws.
    EXPECT_EQ(stream->ReadFixedString(0), "");
    EXPECT_EQ(MessageOf([&] { stream->ReadString(); }), "Unable to read data from stream");
}

// The stream holds its own reference: the buffer outlives its creator's release and goes with the stream.
TEST(BufferStreamTest, KeepsItsBufferAlive)
{
    // A buffer that reports its own destruction through a flag outside itself, which can still be
    // read once the object is gone.
    struct Watched : Buffer
    {
        Watched(bool* gone) : Buffer(4), gone(gone) { GetData()[0] = 42; }
        ~Watched() override { *gone = true; }
        bool* gone;
    };
    bool gone = false;
    Buffer* buffer = new Watched(&gone);
    BufferStream* stream = new BufferStream(buffer);
    // Gives back the creator's reference; from here only the stream keeps the buffer alive.
    buffer->Release();
    EXPECT_FALSE(gone);
    EXPECT_EQ(stream->ReadUInt8(), 42);
    stream->Release();
    EXPECT_TRUE(gone);
}
