// Byte-wise comparison of file tags and magics.
#include "korvan2utils/loaders/CompareBytes.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

bool CompareBytes(const void* a, const void* b, int count)
{
    const unsigned char* left = static_cast<const unsigned char*>(a);
    const unsigned char* right = static_cast<const unsigned char*>(b);
    for (int i = 0; i < count; ++i)
        if (left[i] != right[i])
            return false;
    return true;
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
