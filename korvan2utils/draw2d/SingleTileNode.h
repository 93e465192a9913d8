// SingleTileNode: one bitmap of the builder with its border; stored turned when it is taller than wide.
#pragma once

#include "korvan2utils/draw2d/Collage2DBuilder.h"
#include "korvan2utils/draw2d/TileNode.h"

namespace Korvan
{
namespace Utils
{

class SingleTileNode : public TileNode
{
public:
    SingleTileNode(const Collage2DBuilder::Tile& tile, int border);

    // Copies the bitmap (turned when rotated), repeats its edge pixels into the border and sets the tile's
    // corners in the target.
    void Place(Bitmap2DCollage* target, int x, int y) override;
    void Rotate() override { rotated = !rotated; }
    Math::Vector2t<int> GetSize() const override;

private:
    Collage2DBuilder::Tile tile;
    int border;
    bool rotated;
};

} // namespace Utils
} // namespace Korvan
