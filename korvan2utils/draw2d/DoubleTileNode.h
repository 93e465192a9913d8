// DoubleTileNode: two nodes stacked (a over b), or side by side while turned; turning it turns the whole
// subtree.
#pragma once

#include "korvan2utils/draw2d/TileNode.h"

namespace Korvan
{
namespace Utils
{

class DoubleTileNode : public TileNode
{
public:
    // Takes ownership of both; turns itself once when the stack is taller than wide.
    DoubleTileNode(TileNode* a, TileNode* b);
    ~DoubleTileNode() override;

    DoubleTileNode(const DoubleTileNode&) = delete;
    DoubleTileNode& operator=(const DoubleTileNode&) = delete;

    void Place(Bitmap2DCollage* target, int x, int y) override;
    void Rotate() override;
    Math::Vector2t<int> GetSize() const override;

private:
    TileNode* a;
    TileNode* b;
    Math::Vector2t<int> base;
    bool rotated;
};

} // namespace Utils
} // namespace Korvan
