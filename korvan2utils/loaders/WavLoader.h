// WavLoader: the resource service that reads RIFF/WAVE files into in-memory audio clips.
#pragma once

#include "korvan/io/Stream.h"
#include "korvan2utils/audio/Clip.h"
#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class WavLoader : public ResourceProxy::Service
{
public:
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();

    // A new clip of the file's data chunk, owned by the caller. A stream that is refused is left where it
    // was found, so that the next loader reads it from the same place.
    static Audio::Clip* DecodeWav(IO::Stream* stream);
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
