// Materials.
#include "korvan2utils/scenegraph/Material.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Holds one reference on each parameter from AddParameter until destruction, and replays the list
// in insertion order around whatever is drawn with the material.
Material::Material() {}

Material::~Material()
{
    for (int i = 0; i < parameters.GetCount(); i++)
        parameters[i]->Release();
}

void Material::AddParameter(MaterialParameter* parameter)
{
    // Balanced by the Release in the destructor, so the caller may drop its own reference
    // afterwards.
    parameter->AddRef();
    parameters.Add(parameter);
}

void Material::Push(State* state)
{
    for (int i = 0; i < parameters.GetCount(); i++)
        parameters[i]->Push(state);
}

void Material::Pop(State* state)
{
    for (int i = 0; i < parameters.GetCount(); i++)
        parameters[i]->Pop(state);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
