// ProgramLoader: a vertex, a pixel and an optional geometry shader linked into a program on the device.
#include "korvan2utils/loaders/ProgramLoader.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/Device.h"
#include "korvan2utils/resources/Resource.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

Object* ProgramLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    // "vertex;pixel;geometry"; a missing pixel or geometry descriptor repeats the vertex one.
    Array<String> pieces;
    descriptor.Split(';', pieces);
    bool geometryRequired = pieces.GetCount() > 2;
    if (pieces.GetCount() == 1)
        pieces.Add(pieces[0]);
    if (pieces.GetCount() < 3)
        pieces.Add(pieces[0]);

    Resource<Graphics::Shader, ResourceTypeVertexShader> vertex(proxy, pieces[0]);
    Resource<Graphics::Shader, ResourceTypePixelShader> pixel(proxy, pieces[1]);
    Resource<Graphics::Shader, ResourceTypeGeometryShader> geometry;
    try
    {
        geometry = Resource<Graphics::Shader, ResourceTypeGeometryShader>(proxy, pieces[2]);
    }
    catch (Exception&)
    {
        // Only a descriptor that names a geometry shader needs one.
        if (geometryRequired)
            throw;
    }

    Graphics::Device* device = proxy->GetGraphicsDevice();
    if (geometry.IsValid())
        return device->CreateProgram(vertex.Get(), pixel.Get(), geometry.Get());
    return device->CreateProgram(vertex.Get(), pixel.Get());
}

void ProgramLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeProgram);
}

String ProgramLoader::GetName()
{
    return String("ProgramLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
