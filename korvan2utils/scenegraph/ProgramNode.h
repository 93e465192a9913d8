// The material parameter of the program to draw with.
#pragma once

#include "korvan/graphics/Program.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/MaterialParameter.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class ProgramNode : public MaterialParameter
{
public:
    explicit ProgramNode(Resource<Graphics::Program, ResourceTypeProgram> program);
    virtual ~ProgramNode();

    int GetTypeId() override { return 0x62000; }
    // Throws "Accessing uninitialized resource" with an empty handle.
    void Push(State* state) override;
    void Pop(State* state) override;

private:
    Resource<Graphics::Program, ResourceTypeProgram> program;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
