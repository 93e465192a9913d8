// Byte-wise comparison of file tags and magics.
#pragma once

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

// True when the first count bytes of a and b are equal; reads no byte after the first difference.
bool CompareBytes(const void* a, const void* b, int count);

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
