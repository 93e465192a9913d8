// Names on the state.
#include "korvan2utils/scenegraph/NameNode.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

NameNode::NameNode(String name) : name(name) {}

NameNode::~NameNode() {}

void NameNode::Traverse(State* state)
{
    state->Name.Push(name);
    TraverseChildren(state);
    state->Name.Pop();
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
