// The node kind of one joint of a skeleton; it adds nothing to the traversal of its children.
#pragma once

#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class BoneNode : public Node
{
public:
    BoneNode();
    virtual ~BoneNode();

    int GetTypeId() override { return 0x70001; }
    void Traverse(State* state) override;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
