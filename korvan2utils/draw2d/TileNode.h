// TileNode: a node of the tree the atlas builder packs its tiles with. A node has a size, can be turned by
// a quarter and places itself (and its subtree) into the atlas at a pixel position.
#pragma once

#include "korvan/math/Vector2t.h"

namespace Korvan
{
namespace Utils
{

class Bitmap2DCollage;

class TileNode
{
public:
    virtual ~TileNode() {}

    // x, y: the node's top-left corner in the atlas, measured from the top of the image.
    virtual void Place(Bitmap2DCollage* target, int x, int y) = 0;
    virtual void Rotate() = 0;
    virtual Math::Vector2t<int> GetSize() const = 0;

    // Narrower, or as wide and lower.
    bool IsSmallerThan(const TileNode* other) const
    {
        Math::Vector2t<int> mine = GetSize();
        Math::Vector2t<int> theirs = other->GetSize();
        return mine.x < theirs.x || (mine.x == theirs.x && mine.y < theirs.y);
    }
};

} // namespace Utils
} // namespace Korvan
