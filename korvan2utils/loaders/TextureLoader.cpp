// TextureLoader: the general texture type answered by the first of a 2D, a cube and a 3D texture that loads.
#include "korvan2utils/loaders/TextureLoader.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan/graphics/Texture3D.h"
#include "korvan/graphics/TextureCube.h"
#include "korvan2utils/resources/Resource.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

// The handle lets go of the texture when it leaves scope; the added reference keeps the object
// alive for the caller.
template <class T, ResourceType type> Object* Request(ResourceProxy* proxy, const String& descriptor)
{
    Resource<T, type> texture(proxy, descriptor);
    T* object = texture.Get();
    object->AddRef();
    return object;
}

} // namespace

// Tries the three concrete types in a fixed order and returns the first that loads, so a
// descriptor that suits several gives the 2D texture. Each Exception only adds its message to the
// report, which is thrown once all three have failed.
Object* TextureLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    String report("Could not be loaded as a texture: \n");
    try
    {
        return Request<Graphics::Texture2D, ResourceTypeTexture2D>(proxy, descriptor);
    }
    catch (Exception& e)
    {
        report += String("Texture2D: \n") + e.GetMessage();
    }
    try
    {
        return Request<Graphics::TextureCube, ResourceTypeTextureCube>(proxy, descriptor);
    }
    catch (Exception& e)
    {
        report += String("TextureCube: \n") + e.GetMessage();
    }
    try
    {
        return Request<Graphics::Texture3D, ResourceTypeTexture3D>(proxy, descriptor);
    }
    catch (Exception& e)
    {
        report += String("Texture3D: \n") + e.GetMessage();
    }
    throw Exception(report);
}

void TextureLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    // Only the general type is listed: Load asks the proxy for the concrete types, and claiming
    // one of those here could send its request back to this loader.
    types->Add(ResourceTypeTexture);
}

String TextureLoader::GetName()
{
    return String("TextureLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
