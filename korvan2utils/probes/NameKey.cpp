// The hash of a probe name for the probe maps.
#include "korvan2utils/probes/NameKey.h"

#include <cstdint>

namespace Korvan
{
namespace Utils
{

NameKey::NameKey(const String& name) : text(name.GetCString()), length(name.GetLength())
{
    // FNV-1a over the bytes, then the high bits folded into the low ones that the table reads.
    std::uint64_t bits = 0xcbf29ce484222325ULL;
    for (int i = 0; i < length; ++i)
        bits = (bits ^ static_cast<unsigned char>(text[i])) * 0x100000001b3ULL;
    bits ^= bits >> 33;
    bits *= 0xff51afd7ed558ccdULL;
    bits ^= bits >> 33;
    hash = static_cast<int>(static_cast<std::uint32_t>(bits));
}

} // namespace Utils
} // namespace Korvan
