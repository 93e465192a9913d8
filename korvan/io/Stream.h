// The engine's byte-stream abstraction: virtual byte operations with refusing defaults, and the typed
// little-endian reads and writes, length-prefixed strings and text lines that every binary format uses.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/core/String.h"

#include <cstdint>

namespace Korvan
{
namespace IO
{

enum SeekOrigin
{
    SeekOriginBegin = 0,
    SeekOriginCurrent = 1,
    SeekOriginEnd = 2
};

class Stream : public Object
{
public:
    virtual ~Stream();

    virtual bool CanRead();
    virtual bool CanWrite();
    virtual bool CanSeek();
    virtual int GetLength();
    virtual int GetPosition();
    // Move up to size * count bytes; 0 means nothing was moved. With a size of 1 the result is a byte count.
    virtual int Read(void* buffer, int size, int count);
    virtual int Write(const void* buffer, int size, int count);
    virtual int Seek(int origin, int distance);
    // Hands what was written on to where it goes. A stream that can be refused there (a file) throws,
    // naming itself and the reason, when bytes written so far were lost; the others do nothing.
    virtual void Flush();
    // Flushes and ends the stream, throwing as Flush does, so that a writer hears of the last refusal. A
    // closed file can be neither read nor written, and closing it again does nothing; one released without
    // Close is closed by its destructor, which cannot report. The base only flushes.
    virtual void Close();

    int32_t ReadInt32();
    int16_t ReadInt16();
    int8_t ReadInt8();
    uint32_t ReadUInt32();
    uint16_t ReadUInt16();
    uint8_t ReadUInt8();
    float ReadFloat();
    double ReadDouble();

    void WriteInt32(int32_t value);
    void WriteInt16(int16_t value);
    void WriteInt8(int8_t value);
    void WriteUInt32(uint32_t value);
    void WriteUInt16(uint16_t value);
    void WriteUInt8(uint8_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);

    // A 32-bit byte count followed by that many bytes, no terminator.
    String ReadString();
    // Exactly n bytes without a length prefix (file magics).
    String ReadFixedString(int n);
    // The bytes up to the next newline; a carriage return before it stays in the line.
    String ReadLine();

    void WriteString(const String& text);
    // The bytes alone: no length, no terminator.
    void WriteText(const String& text);
    void WriteLine(const String& text);

    template <class T> T ReadValue();
    template <class T> void WriteValue(T value);

private:
    // Reads exactly n bytes into a new string or throws the given message.
    String ReadBytes(int64_t n, const char* failure);
    void WriteAll(const void* data, int length);
};

} // namespace IO
} // namespace Korvan
