// The stream base: refusing defaults and the typed operations that fix the engine's binary conventions.
#include "korvan/io/Stream.h"

#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"

#include <climits>
#include <cstring>

namespace Korvan
{
namespace IO
{

namespace
{
const char* const ReadFailure = "Unable to read data from stream";
const char* const WriteFailure = "Unable to write data to stream";
const char* const StringFailure = "Reached end of stream before string was terminated";
const char* const FixedStringFailure = "Could not read specified amount of bytes";

// Unsigned integer of a value's width, to move its bits without caring about the host's byte order.
template <int Width> struct Bits;
template <> struct Bits<1>
{
    typedef uint8_t Type;
};
template <> struct Bits<2>
{
    typedef uint16_t Type;
};
template <> struct Bits<4>
{
    typedef uint32_t Type;
};
template <> struct Bits<8>
{
    typedef uint64_t Type;
};

// Larger requests of unknown size are read in pieces, so a bogus length costs no more memory than the
// bytes that really arrive.
const int ChunkSize = 65536;
} // namespace

Stream::~Stream() {}

bool Stream::CanRead()
{
    return false;
}
bool Stream::CanWrite()
{
    return false;
}
bool Stream::CanSeek()
{
    return false;
}
int Stream::GetLength()
{
    return 0;
}
int Stream::GetPosition()
{
    return 0;
}

int Stream::Read(void* buffer, int size, int count)
{
    throw Exception("Stream not readable");
}
int Stream::Write(const void* buffer, int size, int count)
{
    throw Exception("Stream not writeable");
}
int Stream::Seek(int origin, int distance)
{
    throw Exception("Stream not seekable");
}
void Stream::Flush() {}

void Stream::Close()
{
    Flush();
}

// The value's bytes are read as a byte count, so a stream that comes back short of the width (a memory
// stream near its end) fails instead of leaving part of the value undefined.
template <class T> T Stream::ReadValue()
{
    typedef typename Bits<sizeof(T)>::Type U;
    unsigned char bytes[sizeof(T)];
    if (Read(bytes, 1, (int)sizeof(T)) != (int)sizeof(T))
        throw Exception(ReadFailure);
    U bits = 0;
    for (int i = (int)sizeof(T) - 1; i >= 0; i--)
        bits = (U)((bits << 8) | bytes[i]);
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

template <class T> void Stream::WriteValue(T value)
{
    typedef typename Bits<sizeof(T)>::Type U;
    U bits;
    std::memcpy(&bits, &value, sizeof(T));
    unsigned char bytes[sizeof(T)];
    for (int i = 0; i < (int)sizeof(T); i++)
        bytes[i] = (unsigned char)(bits >> (8 * i));
    if (Write(bytes, 1, (int)sizeof(T)) != (int)sizeof(T))
        throw Exception(WriteFailure);
}

template int32_t Stream::ReadValue<int32_t>();
template int16_t Stream::ReadValue<int16_t>();
template int8_t Stream::ReadValue<int8_t>();
template uint32_t Stream::ReadValue<uint32_t>();
template uint16_t Stream::ReadValue<uint16_t>();
template uint8_t Stream::ReadValue<uint8_t>();
template float Stream::ReadValue<float>();
template double Stream::ReadValue<double>();
template void Stream::WriteValue<int32_t>(int32_t);
template void Stream::WriteValue<int16_t>(int16_t);
template void Stream::WriteValue<int8_t>(int8_t);
template void Stream::WriteValue<uint32_t>(uint32_t);
template void Stream::WriteValue<uint16_t>(uint16_t);
template void Stream::WriteValue<uint8_t>(uint8_t);
template void Stream::WriteValue<float>(float);
template void Stream::WriteValue<double>(double);

int32_t Stream::ReadInt32()
{
    return ReadValue<int32_t>();
}
int16_t Stream::ReadInt16()
{
    return ReadValue<int16_t>();
}
int8_t Stream::ReadInt8()
{
    return ReadValue<int8_t>();
}
uint32_t Stream::ReadUInt32()
{
    return ReadValue<uint32_t>();
}
uint16_t Stream::ReadUInt16()
{
    return ReadValue<uint16_t>();
}
uint8_t Stream::ReadUInt8()
{
    return ReadValue<uint8_t>();
}
float Stream::ReadFloat()
{
    return ReadValue<float>();
}
double Stream::ReadDouble()
{
    return ReadValue<double>();
}

void Stream::WriteInt32(int32_t value)
{
    WriteValue(value);
}
void Stream::WriteInt16(int16_t value)
{
    WriteValue(value);
}
void Stream::WriteInt8(int8_t value)
{
    WriteValue(value);
}
void Stream::WriteUInt32(uint32_t value)
{
    WriteValue(value);
}
void Stream::WriteUInt16(uint16_t value)
{
    WriteValue(value);
}
void Stream::WriteUInt8(uint8_t value)
{
    WriteValue(value);
}
void Stream::WriteFloat(float value)
{
    WriteValue(value);
}
void Stream::WriteDouble(double value)
{
    WriteValue(value);
}

String Stream::ReadBytes(int64_t n, const char* failure)
{
    if (n < 0 || n > INT_MAX - 1)
        throw Exception(failure);
    if (n == 0)
        return String();
    // A length that the stream cannot hold is refused before anything is allocated for it.
    bool sized = CanSeek();
    if (sized && n > (int64_t)GetLength() - GetPosition())
        throw Exception(failure);

    Array<char> bytes;
    int wanted = (int)n;
    int got = 0;
    while (got < wanted)
    {
        int piece = sized ? wanted : (wanted - got < ChunkSize ? wanted - got : ChunkSize);
        bytes.SetCount(got + piece);
        if (Read(bytes.GetData() + got, 1, piece) != piece)
            throw Exception(failure);
        got += piece;
    }
    bytes.Add(0);
    return String(bytes.GetData());
}

String Stream::ReadString()
{
    return ReadBytes(ReadUInt32(), StringFailure);
}

String Stream::ReadFixedString(int n)
{
    return ReadBytes(n, FixedStringFailure);
}

String Stream::ReadLine()
{
    Array<char> bytes;
    bytes.Reserve(256);
    for (;;)
    {
        char c;
        if (Read(&c, 1, 1) == 0)
            throw Exception(StringFailure);
        if (c == '\n')
            break;
        bytes.Add(c);
    }
    bytes.Add(0);
    return String(bytes.GetData());
}

// A body that is written only in part is an error: a save cut short must not pass for a complete one.
void Stream::WriteAll(const void* data, int length)
{
    int written = Write(data, 1, length);
    if (length > 0 && written != length)
        throw Exception(WriteFailure);
}

void Stream::WriteString(const String& text)
{
    WriteUInt32((uint32_t)text.GetLength());
    WriteAll(text.GetCString(), text.GetLength());
}

void Stream::WriteText(const String& text)
{
    WriteAll(text.GetCString(), text.GetLength());
}

void Stream::WriteLine(const String& text)
{
    WriteText(text);
    WriteAll("\n", 1);
}

} // namespace IO
} // namespace Korvan
