// A scene-graph node that pushes one surface property onto the render state while its subtree, or the subtree
// of the node applying its material, is traversed.
#pragma once

#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class MaterialParameter : public Node
{
public:
    MaterialParameter() {}
    virtual ~MaterialParameter() {}

    virtual void Push(State* state) = 0;
    // Pops exactly what Push pushed.
    virtual void Pop(State* state) = 0;
    // Push, the children, Pop.
    void Traverse(State* state) override;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
