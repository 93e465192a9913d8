// An ordered list of material parameters, pushed and popped together.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"
#include "korvan2utils/scenegraph/MaterialParameter.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Material : public Object
{
public:
    Material();
    virtual ~Material();

    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Appends the parameter with a reference of its own.
    void AddParameter(MaterialParameter* parameter);
    int GetParameterCount() const { return parameters.GetCount(); }
    MaterialParameter* GetParameter(int index) const { return parameters[index]; }

    // Each parameter's Push, or Pop, in order; the parameters' children are not traversed.
    void Push(State* state);
    void Pop(State* state);

private:
    Array<MaterialParameter*> parameters;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
