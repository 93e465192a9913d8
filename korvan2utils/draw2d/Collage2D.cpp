// Collage2D: the tile table.
#include "korvan2utils/draw2d/Collage2D.h"

namespace Korvan
{
namespace Utils
{

// Sizes the tile table once at construction and resets each entry, after which SetTile overwrites
// one whole entry at a time; an index must lie within the table.
Collage2D::Collage2D(int tileCount)
{
    // A negative count gives an empty table, so the loop below does nothing.
    tiles.SetCount(tileCount > 0 ? tileCount : 0);
    Tile empty = {Math::Vector2t<float>(0, 0), Math::Vector2t<float>(0, 0), Math::Vector2t<float>(0, 0),
                  Math::Vector2t<float>(0, 0), false};
    for (int i = 0; i < tiles.GetCount(); ++i)
        tiles[i] = empty;
}

Collage2D::~Collage2D() {}

void Collage2D::SetTile(int index, Math::Vector2t<float> c0, Math::Vector2t<float> c1,
                        Math::Vector2t<float> c2, Math::Vector2t<float> c3, bool rotated)
{
    Tile& tile = tiles[index];
    tile.corner0 = c0;
    tile.corner1 = c1;
    tile.corner2 = c2;
    tile.corner3 = c3;
    tile.rotated = rotated;
}

} // namespace Utils
} // namespace Korvan
