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
    // The stream keeps the input object alone, not the proxy: the proxy caches the stream, and a reference
    // back to it would keep the proxy, its cache and its devices alive after their owner let go of them.
    return new OggStream(Resource<IO::Stream, ResourceTypeInputStream>(input.Get()));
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
