// Typed reads and writes, strings and lines: byte-exact through native files, and their failures.
#include "korvan/core/Buffer.h"
#include "korvan/core/Managed.h"
#include "korvan/io/BufferStream.h"
#include "korvan/io/FileSystem.h"
#include "korvan/io/NativeFileSystem.h"
#include "tests/korvan/io/TestStreams.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace Korvan;
using namespace Korvan::IO;
using KorvanTest::MessageOf;

namespace
{
// A memory stream over a copy of the bytes.
struct MemoryStream
{
    // The constructor gives up its own hold on the buffer as soon as the stream has been built
    // over it. From then on the stream is the one thing left to release, which the destructor
    // does.
    explicit MemoryStream(const std::string& bytes) : buffer(new Buffer((int)bytes.size()))
    {
        // memcpy must not be given a null pointer even for zero bytes, and an empty buffer may
        // have no data to point at.
        if (!bytes.empty())
            std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
        stream = new Utils::BufferStream(buffer);
        buffer->Release();
    }
    ~MemoryStream() { stream->Release(); }
    Buffer* buffer;
    Utils::BufferStream* stream;
};

// Takes ints so that values above 127, such as 0xFE, can be listed without a narrowing error where
// char is signed; the cast keeps the low eight bits. Appending one char at a time also keeps zero
// bytes, at which a string built from a C literal would end.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += (char)v;
    return s;
}

// Holds a value only through the functions that write and compare it, so one table can mix
// integers, floats, strings and lines. The expected bytes stand apart from both functions, so a
// writer and a reader that share a mistake still fail.
struct TypedCase
{
    const char* name;
    std::function<void(Stream*)> write;
    std::string bytes;
    // Reads the value back and tells whether it is the one written.
    std::function<bool(Stream*)> readBack;
};

// Compares representations, since == takes -0.0f and 0.0f for equal although their sign bits
// differ. Both arguments must deduce the same T, which is why the double case casts INFINITY, a
// float constant.
template <class T> bool SameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

const std::vector<TypedCase>& TypedCases()
{
    // Built on the first call and then shared, so writing the cases alone and writing them
    // together follow the same order. Bytes are listed low byte first: -300 as int16 is 0xFED4,
    // giving D4 FE, and -2.5 as a double is 0xC004 followed by six zero bytes, giving the zeros
    // and then 04 C0.
    static const std::vector<TypedCase> cases = {
        {"int32 1", [](Stream* s) { s->WriteInt32(1); }, Bytes({1, 0, 0, 0}),
         [](Stream* s) { return s->ReadInt32() == 1; }},
        {"int32 min", [](Stream* s) { s->WriteInt32(INT32_MIN); }, Bytes({0, 0, 0, 0x80}),
         [](Stream* s) { return s->ReadInt32() == INT32_MIN; }},
        {"int32 -2", [](Stream* s) { s->WriteInt32(-2); }, Bytes({0xFE, 0xFF, 0xFF, 0xFF}),
         [](Stream* s) { return s->ReadInt32() == -2; }},
        {"int16 -300", [](Stream* s) { s->WriteInt16(-300); }, Bytes({0xD4, 0xFE}),
         [](Stream* s) { return s->ReadInt16() == -300; }},
        {"int8 -1", [](Stream* s) { s->WriteInt8(-1); }, Bytes({0xFF}),
         [](Stream* s) { return s->ReadInt8() == -1; }},
        {"uint32 0xDEADBEEF", [](Stream* s) { s->WriteUInt32(0xDEADBEEFu); }, Bytes({0xEF, 0xBE, 0xAD, 0xDE}),
         [](Stream* s) { return s->ReadUInt32() == 0xDEADBEEFu; }},
        {"uint16 0xABCD", [](Stream* s) { s->WriteUInt16(0xABCD); }, Bytes({0xCD, 0xAB}),
         [](Stream* s) { return s->ReadUInt16() == 0xABCD; }},
        {"uint8 200", [](Stream* s) { s->WriteUInt8(200); }, Bytes({200}),
         [](Stream* s) { return s->ReadUInt8() == 200; }},
        {"float 1", [](Stream* s) { s->WriteFloat(1.0f); }, Bytes({0, 0, 0x80, 0x3F}),
         [](Stream* s) { return SameBits(s->ReadFloat(), 1.0f); }},
        {"float -0", [](Stream* s) { s->WriteFloat(-0.0f); }, Bytes({0, 0, 0, 0x80}),
         [](Stream* s) { return SameBits(s->ReadFloat(), -0.0f); }},
        {"float smallest subnormal",
         [](Stream* s) { s->WriteFloat(std::numeric_limits<float>::denorm_min()); }, Bytes({1, 0, 0, 0}),
         [](Stream* s) { return SameBits(s->ReadFloat(), std::numeric_limits<float>::denorm_min()); }},
        {"double 1", [](Stream* s) { s->WriteDouble(1.0); }, Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}),
         [](Stream* s) { return SameBits(s->ReadDouble(), 1.0); }},
        {"double -2.5", [](Stream* s) { s->WriteDouble(-2.5); }, Bytes({0, 0, 0, 0, 0, 0, 0x04, 0xC0}),
         [](Stream* s) { return SameBits(s->ReadDouble(), -2.5); }},
        {"double infinity", [](Stream* s) { s->WriteDouble(INFINITY); },
         Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x7F}),
         [](Stream* s) { return SameBits(s->ReadDouble(), (double)INFINITY); }},
        {"string abc", [](Stream* s) { s->WriteString("abc"); }, Bytes({3, 0, 0, 0, 'a', 'b', 'c'}),
         [](Stream* s) { return s->ReadString() == "abc"; }},
        {"empty string", [](Stream* s) { s->WriteString(""); }, Bytes({0, 0, 0, 0}),
         [](Stream* s) { return s->ReadString() == ""; }},
        {"string with high bytes", [](Stream* s) { s->WriteString("\xC3\xA9\xFF"); },
         Bytes({3, 0, 0, 0, 0xC3, 0xA9, 0xFF}), [](Stream* s) { return s->ReadString() == "\xC3\xA9\xFF"; }},
        {"line keeps its carriage return", [](Stream* s) { s->WriteLine("ab\r"); }, "ab\r\n",
         [](Stream* s) { return s->ReadLine() == "ab\r"; }},
        {"empty line", [](Stream* s) { s->WriteLine(""); }, "\n",
         [](Stream* s) { return s->ReadLine() == ""; }},
        {"text alone", [](Stream* s) { s->WriteText("xyz"); }, "xyz",
         [](Stream* s) { return s->ReadFixedString(3) == "xyz"; }},
    };
    return cases;
}
} // namespace

// Every typed value and string, written alone and then all together, is exactly its little-endian bytes
// on disk and reads back as the same value.
TEST(StreamTest, TypedValuesRoundTripByteExactThroughNativeFiles)
{
    KorvanTest::ScratchFolder folder;
    Managed<FileSystem> files(NativeFileSystem::Create(folder.Root().c_str()));
    std::string all;
    for (const TypedCase& c : TypedCases())
    {
        {
            // The inner scope lets go of the writer before the file is looked at, because bytes
            // still held back by an open stream would be missing on disk.
            Managed<Stream> out(files->OpenFile("one.bin", FileModeWrite));
            c.write(out.Get());
        }
        EXPECT_EQ(folder.Read("one.bin"), c.bytes) << c.name;
        Managed<Stream> in(files->OpenFile("one.bin", FileModeRead));
        EXPECT_TRUE(c.readBack(in.Get())) << c.name;
        // A reader that returned the right value but took too many or too few bytes would spoil
        // whatever follows it, so the position must equal the length of the case.
        EXPECT_EQ(in->GetPosition(), (int)c.bytes.size()) << c.name;
        all += c.bytes;
    }

    {
        Managed<Stream> out(files->OpenFile("all.bin", FileModeWrite));
        for (const TypedCase& c : TypedCases())
            c.write(out.Get());
    }
    ASSERT_EQ(folder.Read("all.bin"), all);
    Managed<Stream> in(files->OpenFile("all.bin", FileModeRead));
    for (const TypedCase& c : TypedCases())
        EXPECT_TRUE(c.readBack(in.Get())) << c.name;
    // The cases used up the whole file, so even a one-byte read must now fail.
    EXPECT_EQ(MessageOf([&] { in->ReadUInt8(); }), "Unable to read data from stream");
}

// A value whose bytes are not all there fails instead of coming back partly undefined, on memory streams
// (which count bytes) and on files (which count elements) alike.
TEST(StreamTest, TypedReadsShortOfTheWidthFail)
{
    struct Case
    {
        const char* name;
        int available;
        std::function<void(Stream*)> read;
    };
    // Each count is smaller than the width asked for: 3 of the 4 bytes of an int32, 7 of the 8 of
    // a double. With 0 the end is met before the first byte.
    const std::vector<Case> cases = {
        {"int32", 3, [](Stream* s) { s->ReadInt32(); }},   {"uint32", 1, [](Stream* s) { s->ReadUInt32(); }},
        {"int16", 1, [](Stream* s) { s->ReadInt16(); }},   {"uint16", 0, [](Stream* s) { s->ReadUInt16(); }},
        {"int8", 0, [](Stream* s) { s->ReadInt8(); }},     {"float", 2, [](Stream* s) { s->ReadFloat(); }},
        {"double", 7, [](Stream* s) { s->ReadDouble(); }}, {"double", 4, [](Stream* s) { s->ReadDouble(); }},
    };
    KorvanTest::ScratchFolder folder;
    Managed<FileSystem> files(NativeFileSystem::Create(folder.Root().c_str()));
    for (const Case& c : cases)
    {
        std::string bytes(c.available, '\x7F');
        MemoryStream memory(bytes);
        EXPECT_EQ(MessageOf([&] { c.read(memory.stream); }), "Unable to read data from stream")
            << c.name << " from " << c.available << " bytes in memory";
        folder.Write("short.bin", bytes);
        Managed<Stream> file(files->OpenFile("short.bin", FileModeRead));
        EXPECT_EQ(MessageOf([&] { c.read(file.Get()); }), "Unable to read data from stream")
            << c.name << " from " << c.available << " bytes in a file";
    }
}

TEST(StreamTest, StringReadersFailOnMissingBytes)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::function<void(Stream*)> read;
        const char* message;
    };
    const char* const endOfStream = "Reached end of stream before string was terminated";
    // The message shows which step gave up. With Bytes({3, 0}) the length itself is incomplete, so
    // the error is that of a typed read; with a full length of 3 and one character it is that of
    // the string. Lengths 0xFFFFFFFF and 0x80000000 would be negative in a signed 32-bit integer
    // and must still fail as text that ends too early.
    const std::vector<Case> cases = {
        {"string cut short", Bytes({3, 0, 0, 0, 'a'}), [](Stream* s) { s->ReadString(); }, endOfStream},
        {"string length cut short", Bytes({3, 0}), [](Stream* s) { s->ReadString(); },
         "Unable to read data from stream"},
        // A bogus length is refused before anything is allocated for it.
        {"length of 4 GiB", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'}), [](Stream* s) { s->ReadString(); },
         endOfStream},
        {"length of 2 GiB", Bytes({0, 0, 0, 0x80, 'a'}), [](Stream* s) { s->ReadString(); }, endOfStream},
        {"fixed string of 6 from 5", "abcde", [](Stream* s) { s->ReadFixedString(6); },
         "Could not read specified amount of bytes"},
        {"fixed string of negative size", "abcde", [](Stream* s) { s->ReadFixedString(-1); },
         "Could not read specified amount of bytes"},
        {"line without newline", "cd", [](Stream* s) { s->ReadLine(); }, endOfStream},
        {"no line at all", "", [](Stream* s) { s->ReadLine(); }, endOfStream},
    };
    for (const Case& c : cases)
    {
        MemoryStream memory(c.bytes);
        EXPECT_EQ(MessageOf([&] { c.read(memory.stream); }), c.message) << c.name;
        KorvanTest::PipeStream pipe(c.bytes);
        EXPECT_EQ(MessageOf([&] { c.read(&pipe); }), c.message) << c.name << " through a pipe";
        // Reads may ask for at most 64 KiB at a time, so a claimed length of 0xFFFFFFFF must not
        // turn into one huge request.
        EXPECT_LE(pipe.largestRequest, 65536) << c.name;
    }
}

TEST(StreamTest, LinesAndStrings)
{
    MemoryStream memory("ab\r\ncd");
    EXPECT_EQ(memory.stream->ReadLine(), "ab\r");
    // Only a newline ends a line, so the carriage return above stayed in the text, and "cd" at the
    // end of the stream is an error and not a last line.
    EXPECT_EQ(MessageOf([&] { memory.stream->ReadLine(); }),
              "Reached end of stream before string was terminated");

    // Lines longer than the first 256 bytes of room grow the buffer.
    std::string longLine(1000, 'x');
    longLine[0] = 'a';
    longLine[999] = 'z';
    MemoryStream lines(longLine + "\n\nnext\n");
    EXPECT_EQ(std::string(lines.stream->ReadLine().GetCString()), longLine);
    // The blank line straight after the long one must come back empty, with nothing left over from
    // the 1000 characters before it.
    EXPECT_EQ(lines.stream->ReadLine(), "");
    EXPECT_EQ(lines.stream->ReadLine(), "next");

    // The readers build the string from NUL-terminated text, so an inner NUL ends it.
    MemoryStream withNul(Bytes({4, 0, 0, 0, 'a', 0, 'b', 'c', 'n'}));
    EXPECT_EQ(withNul.stream->ReadString(), "a");
    // Position 8 is the 4 length bytes plus all 4 body bytes: the text stops at the NUL, but the
    // stream does not, so the next read starts at 'n'.
    EXPECT_EQ(withNul.stream->GetPosition(), 8);
    EXPECT_EQ(withNul.stream->ReadFixedString(1), "n");
    EXPECT_EQ(withNul.stream->ReadFixedString(0), "");
}

// A string longer than the pieces an unseekable stream is read in arrives whole, however the source
// splits it.
TEST(StreamTest, LongStringsThroughUnseekableStreams)
{
    std::string text(200000, 'q');
    // Plants a letter every 997 characters, picked by its position: 'j' at 997. As 65536 is no
    // multiple of 997, the marks fall at different offsets in successive pieces of 64 KiB, so a
    // piece dropped, repeated or swapped changes the text.
    for (size_t i = 0; i < text.size(); i += 997)
        text[i] = (char)('a' + i % 26);
    uint32_t n = (uint32_t)text.size();
    // 200000 is 0x030D40, so the length goes in as 40 0D 03 00; the top byte can be a plain 0 as
    // long as the text stays below 16 MiB.
    std::string bytes = Bytes({(int)(n & 0xFF), (int)((n >> 8) & 0xFF), (int)((n >> 16) & 0xFF), 0}) + text;
    KorvanTest::PipeStream whole(bytes);
    EXPECT_EQ(std::string(whole.ReadString().GetCString()), text);
    EXPECT_LE(whole.largestRequest, 65536);
    KorvanTest::PipeStream cut(bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(MessageOf([&] { cut.ReadString(); }), "Reached end of stream before string was terminated");
}

// A write that the stream takes only in part is an error, for values, strings, text and lines.
TEST(StreamTest, WritesCutShortFail)
{
    struct Case
    {
        const char* name;
        int room;
        std::function<void(Stream*)> write;
    };
    // The room places the cut in a chosen step. A string is 4 length bytes and its text, so 2
    // stops inside the length and 6 after two of three letters; a line of three letters with room
    // for 3 fits except for its newline.
    const std::vector<Case> cases = {
        {"int32", 3, [](Stream* s) { s->WriteInt32(7); }},
        {"double", 0, [](Stream* s) { s->WriteDouble(7); }},
        {"uint8", 0, [](Stream* s) { s->WriteUInt8(7); }},
        {"string length", 2, [](Stream* s) { s->WriteString("abc"); }},
        {"string body", 6, [](Stream* s) { s->WriteString("abc"); }},
        {"text", 2, [](Stream* s) { s->WriteText("abc"); }},
        {"line body", 2, [](Stream* s) { s->WriteLine("abc"); }},
        {"line newline", 3, [](Stream* s) { s->WriteLine("abc"); }},
    };
    for (const Case& c : cases)
    {
        KorvanTest::ShortSink sink(c.room);
        EXPECT_EQ(MessageOf([&] { c.write(&sink); }), "Unable to write data to stream") << c.name;
    }
    // 11 bytes is exactly 4 + 3 for the string and 3 + 1 for the line. Filling the sink to its
    // last byte is no error.
    KorvanTest::ShortSink exact(11);
    exact.WriteString("abc");
    exact.WriteLine("ab\r");
    EXPECT_EQ(exact.written, Bytes({3, 0, 0, 0, 'a', 'b', 'c', 'a', 'b', '\r', '\n'}));
}

TEST(StreamTest, BaseClassRefusesEverything)
{
    // Overrides nothing, so each call below shows what a stream does that declares no ability of
    // its own.
    class Bare : public Stream
    {
    } bare;
    char byte = 0;
    EXPECT_FALSE(bare.CanRead());
    EXPECT_FALSE(bare.CanWrite());
    EXPECT_FALSE(bare.CanSeek());
    EXPECT_EQ(bare.GetLength(), 0);
    EXPECT_EQ(bare.GetPosition(), 0);
    EXPECT_EQ(MessageOf([&] { bare.Read(&byte, 1, 1); }), "Stream not readable");
    EXPECT_EQ(MessageOf([&] { bare.ReadInt32(); }), "Stream not readable");
    EXPECT_EQ(MessageOf([&] { bare.Write(&byte, 1, 1); }), "Stream not writeable");
    EXPECT_EQ(MessageOf([&] { bare.WriteText(""); }), "Stream not writeable");
    EXPECT_EQ(MessageOf([&] { bare.Seek(SeekOriginBegin, 0); }), "Stream not seekable");
    bare.Flush();
    // Caught by hand because the error code is checked here, not the text. FAIL is reached only if
    // ReadLine returns.
    try
    {
        bare.ReadLine();
        FAIL();
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.GetCode(), 0);
    }
}
