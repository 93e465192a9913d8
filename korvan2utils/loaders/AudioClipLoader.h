// AudioClipLoader: the resource service that decodes a whole audio stream into an in-memory clip.
#pragma once

#include "korvan2utils/audio/Clip.h"
#include "korvan2utils/audio/Stream.h"
#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class AudioClipLoader : public ResourceProxy::Service
{
public:
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();

    // A new clip of 32-bit floats holding the stream's length from its current position on; frames the
    // stream does not deliver stay silent.
    static Audio::Clip* DecodeStream(Audio::Stream* stream);
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
