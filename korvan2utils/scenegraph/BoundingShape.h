// A node whose subtree is traversed only in the passes its flags name, and is skipped when its shape misses
// the culling shape.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan2utils/scenegraph/Node.h"
#include "korvan2utils/shapes/Shape.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class BoundingShape : public Node
{
public:
    BoundingShape();
    virtual ~BoundingShape();

    // Takes a reference of its own on a shape that is not null and releases the one before.
    void SetShape(Shapes::Shape* shape);
    // A set of TargetType bits.
    void SetFlags(int flags) { this->flags = flags; }
    Shapes::Shape* GetShape() const { return shape.Get(); }
    bool HasFlag(int type) const { return (flags & type) != 0; }

    int GetTypeId() override { return 0x20000; }
    void Traverse(State* state) override;

private:
    Managed<Shapes::Shape> shape;
    int flags;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
