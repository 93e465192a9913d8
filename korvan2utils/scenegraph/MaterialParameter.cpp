// The traversal shared by every material parameter.
#include "korvan2utils/scenegraph/MaterialParameter.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

void MaterialParameter::Traverse(State* state)
{
    Push(state);
    TraverseChildren(state);
    Pop(state);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
