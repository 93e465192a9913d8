// DoubleTileNode: the inner node of the packing tree.
#include "korvan2utils/draw2d/DoubleTileNode.h"

#include <algorithm>

namespace Korvan
{
namespace Utils
{

// Joins two subtrees into one rectangle, preferring the wide orientation, so that a parent sees
// only the size from GetSize. Placement walks down the tree and derives the second child's offset
// from the first child's current size, so all turning must be finished before Place.
DoubleTileNode::DoubleTileNode(TileNode* a, TileNode* b) : a(a), b(b), rotated(false)
{
    Math::Vector2t<int> sa = a->GetSize();
    Math::Vector2t<int> sb = b->GetSize();
    // Stays in the unturned orientation. Children of 30 x 20 and 20 x 15 give 30 x 35, which is
    // taller than wide, so the node turns and reports 35 x 30.
    base = Math::Vector2t<int>(std::max(sa.x, sb.x), sa.y + sb.y);
    if (base.y > base.x)
        Rotate();
}

DoubleTileNode::~DoubleTileNode()
{
    delete a;
    delete b;
}

void DoubleTileNode::Place(Bitmap2DCollage* target, int x, int y)
{
    a->Place(target, x, y);
    if (rotated)
        b->Place(target, x + a->GetSize().x, y);
    else
        b->Place(target, x, y + a->GetSize().y);
}

void DoubleTileNode::Rotate()
{
    rotated = !rotated;
    a->Rotate();
    b->Rotate();
}

Math::Vector2t<int> DoubleTileNode::GetSize() const
{
    return rotated ? Math::Vector2t<int>(base.y, base.x) : base;
}

} // namespace Utils
} // namespace Korvan
