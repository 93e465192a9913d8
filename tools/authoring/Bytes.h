// Little-endian byte writing shared by the writers of the engine's binary files.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Authoring
{

// A growing byte string with the engine's field forms.
class Bytes
{
public:
    void Int32(int32_t value) { Raw32(static_cast<uint32_t>(value)); }
    void UInt32(uint32_t value) { Raw32(value); }
    void UInt16(uint16_t value)
    {
        data.push_back(static_cast<char>(value & 0xff));
        data.push_back(static_cast<char>(value >> 8));
    }
    void Float(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        Raw32(bits);
    }
    // A 4-byte length, then the bytes without terminator (signed and unsigned lengths are written alike).
    void String(const std::string& text)
    {
        UInt32(static_cast<uint32_t>(text.size()));
        data += text;
    }
    void Text(const std::string& text) { data += text; }

    std::string data;

private:
    void Raw32(uint32_t value)
    {
        for (int i = 0; i < 4; i++)
            data.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
};

} // namespace Authoring
