// Draw2D::Blitter: what every blitter does alike.
#include "korvan2utils/draw2d/Blitter.h"

namespace Korvan
{
namespace Utils
{
namespace Draw2D
{

void Blitter::UnpinFont(int* table)
{
    for (int i = 0; i < 256; ++i)
        UnpinBitmap(table[i]);
}

} // namespace Draw2D
} // namespace Utils
} // namespace Korvan
