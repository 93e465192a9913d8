// A node that names its subtree on the state's Name stack.
#pragma once

#include "korvan/core/String.h"
#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class NameNode : public Node
{
public:
    explicit NameNode(String name);
    virtual ~NameNode();

    virtual String GetName() { return name; }
    int GetTypeId() override { return 3; }
    void Traverse(State* state) override;

private:
    String name;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
