// The in-memory stream: writes over and past its end, and a block that grows in steps however small the
// writes are.
#include "korvan/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace Korvan;
using namespace Korvan::IO;

namespace
{
std::string Contents(MemoryStream& stream)
{
    return std::string(stream.GetData(), stream.GetLength());
}
} // namespace

TEST(MemoryStreamTest, WritesOverwriteWhereTheyStartAndLengthenOnlyPastTheEnd)
{
    MemoryStream stream;
    EXPECT_EQ(stream.Write("abcdef", 1, 6), 6);
    EXPECT_EQ(stream.Seek(SeekOriginBegin, 1), 1);
    EXPECT_EQ(stream.Write("XY", 2, 1), 1);
    EXPECT_EQ(Contents(stream), "aXYdef");
    EXPECT_EQ(stream.GetPosition(), 3);

    // From inside to beyond the end.
    EXPECT_EQ(stream.Seek(SeekOriginEnd, -2), 4);
    EXPECT_EQ(stream.Write("1234", 1, 4), 4);
    EXPECT_EQ(Contents(stream), "aXYd1234");

    char read[8] = {};
    EXPECT_EQ(stream.Seek(SeekOriginBegin, 6), 6);
    EXPECT_EQ(stream.Read(read, 1, 8), 2);
    EXPECT_EQ(std::string(read, 2), "34");
    EXPECT_EQ(stream.Read(read, 1, 1), 0);
    EXPECT_EQ(stream.Write("", 1, 0), 0);
    EXPECT_EQ(stream.GetLength(), 8);
}

// A file of many small values is serialised in linear time: the block moves a few times as it doubles,
// not at every write past the end.
TEST(MemoryStreamTest, ManySmallWritesMoveTheBlockOnlyAsItDoubles)
{
    MemoryStream stream;
    const int writes = 100000;
    int moves = 0;
    const char* block = nullptr;
    for (int32_t i = 0; i < writes; ++i)
    {
        stream.WriteInt32(i);
        if (stream.GetData() != block)
        {
            ++moves;
            block = stream.GetData();
        }
    }
    EXPECT_LE(moves, 20);
    ASSERT_EQ(stream.GetLength(), writes * 4);
    stream.Seek(SeekOriginBegin, 0);
    for (int32_t i = 0; i < writes; ++i)
        if (stream.ReadInt32() != i)
            FAIL() << "value " << i;
}
