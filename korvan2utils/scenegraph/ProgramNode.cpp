// Programs on the state.
#include "korvan2utils/scenegraph/ProgramNode.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

ProgramNode::ProgramNode(Resource<Graphics::Program, ResourceTypeProgram> program) : program(program) {}

ProgramNode::~ProgramNode() {}

void ProgramNode::Push(State* state)
{
    state->GraphicsProgram.Push(program.Get());
}

void ProgramNode::Pop(State* state)
{
    state->GraphicsProgram.Pop();
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
