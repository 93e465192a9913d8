// SingleTileNode: placing one bitmap with its border into the atlas.
#include "korvan2utils/draw2d/SingleTileNode.h"

#include "korvan2utils/draw2d/Bitmap2DCollage.h"

namespace Korvan
{
namespace Utils
{

// Packs one bitmap as a leaf of the atlas tree. A bitmap taller than wide starts out turned, and
// the packer may turn it again before placing it. The size reported and the pixels written both
// follow the current turn, so a node must not be turned between reserving its space and Place.
SingleTileNode::SingleTileNode(const Collage2DBuilder::Tile& tile, int border)
    : tile(tile), border(border), rotated(tile.bitmap->GetWidth() < tile.bitmap->GetHeight())
{
}

Math::Vector2t<int> SingleTileNode::GetSize() const
{
    // The border counts on both sides: 30 x 50 with a border of 2 is 34 x 54, reported as 54 x 34
    // when turned.
    int w = tile.bitmap->GetWidth() + 2 * border;
    int h = tile.bitmap->GetHeight() + 2 * border;
    return rotated ? Math::Vector2t<int>(h, w) : Math::Vector2t<int>(w, h);
}

void SingleTileNode::Place(Bitmap2DCollage* target, int x, int y)
{
    Bitmap2D* atlas = target->GetBitmap();
    const int b = border;
    const int w = tile.bitmap->GetWidth();
    const int h = tile.bitmap->GetHeight();
    const int px = rotated ? h : w;
    const int py = rotated ? w : h;

    atlas->CopyTransformed(tile.bitmap, 0, 0, x + b, y + b, w, h, tile.components, rotated ? 1 : 0,
                           (tile.premultiply & 1) != 0);
    // Edge columns first, then edge rows over the full padded width, so the corners repeat too.
    for (int i = 0; i < b; ++i)
    {
        atlas->Copy(atlas, x + b, y + b, x + i, y + b, 1, py);
        atlas->Copy(atlas, x + b + px - 1, y + b, x + b + px + i, y + b, 1, py);
    }
    for (int j = 0; j < b; ++j)
    {
        atlas->Copy(atlas, x, y + b, x, y + j, px + 2 * b, 1);
        atlas->Copy(atlas, x, y + b + py - 1, x, y + b + py + j, px + 2 * b, 1);
    }

    const float width = static_cast<float>(atlas->GetWidth());
    const float height = static_cast<float>(atlas->GetHeight());
    const float l = (x + b) / width;
    const float r = (x + b + px) / width;
    // Rows count from the top but v from the bottom: row 64 of 256 gives 0.75.
    const float t = 1.0f - (y + b) / height;
    const float d = 1.0f - (y + b + py) / height;
    const Math::Vector2t<float> lt(l, t), ld(l, d), rt(r, t), rd(r, d);
    // A turned tile lists the same corners starting one place earlier, which undoes the quarter
    // turn when it is drawn.
    if (rotated)
        target->SetTile(tile.index, lt, ld, rd, rt, true);
    else
        target->SetTile(tile.index, ld, rd, rt, lt, false);
}

} // namespace Utils
} // namespace Korvan
