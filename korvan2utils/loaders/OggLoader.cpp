// OggLoader: the resource service that opens Ogg Vorbis files as audio streams.
#include "korvan2utils/loaders/OggLoader.h"

#include "korvan2utils/loaders/OggStream.h"
#include "korvan2utils/resources/Resource.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

Object* OggLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    Resource<IO::Stream, ResourceTypeInputStream> input(proxy, descriptor);
    return new OggStream(input);
}

void OggLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeAudioStream);
}

String OggLoader::GetName()
{
    return String("OggLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
