// The zip loader: a FileSystem request for an archive entry becomes a zip file system over its stream.
#include "korvan2utils/resources/ZipLoader.h"

#include "korvan/io/Stream.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/ZipFileSystem.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

Object* ZipLoader::Load(ResourceType, String descriptor, ResourceProxy* proxy)
{
    Resource<IO::Stream, ResourceTypeInputStream> stream(proxy, descriptor);
    return ZipFileSystem::Create(stream.Get(), descriptor);
}

void ZipLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeFileSystem);
}

String ZipLoader::GetName()
{
    return "ZipLoader";
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
