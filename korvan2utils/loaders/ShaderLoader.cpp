// ShaderLoader: one shader stage compiled on the proxy's device from a source file and an entry point.
#include "korvan2utils/loaders/ShaderLoader.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/Device.h"
#include "korvan2utils/resources/Resource.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

Object* ShaderLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    // "file" or "file:entry"; pieces after the entry are ignored.
    Array<String> pieces;
    descriptor.Split(':', pieces);
    Resource<String, ResourceTypeString> source(proxy, pieces[0]);

    Graphics::ShaderType stage;
    const char* entry;
    switch (type)
    {
    case ResourceTypeVertexShader:
        stage = Graphics::ShaderTypeVertex;
        entry = "vsMain";
        break;
    case ResourceTypePixelShader:
        stage = Graphics::ShaderTypePixel;
        entry = "psMain";
        break;
    case ResourceTypeGeometryShader:
        stage = Graphics::ShaderTypeGeometry;
        entry = "gsMain";
        break;
    default:
        throw Exception("Unknown asset type");
    }
    if (pieces.GetCount() < 2)
        pieces.Add(String(entry));
    return proxy->GetGraphicsDevice()->CreateShader(stage, 0, pieces[1].GetCString(), 0,
                                                    source.Get()->GetCString());
}

void ShaderLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeVertexShader);
    types->Add(ResourceTypePixelShader);
    types->Add(ResourceTypeGeometryShader);
}

String ShaderLoader::GetName()
{
    return String("ShaderLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
