// SoundBufferLoader: an audio clip uploaded into a new buffer of the proxy's sound device.
#include "korvan2utils/loaders/SoundBufferLoader.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/sound/Buffer.h"
#include "korvan/sound/Device.h"
#include "korvan2utils/audio/Clip.h"
#include "korvan2utils/resources/Resource.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

Object* SoundBufferLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    Sound::Device* device = proxy->GetSoundDevice();
    if (type != ResourceTypeSoundBuffer)
        throw Exception("Target type not supported");
    Resource<Audio::Clip, ResourceTypeAudioClip> clip(proxy, descriptor);
    Audio::Clip* pcm = clip.Get();
    // Clips count bytes per sample, the device bits.
    Managed<Sound::Buffer> buffer(device->CreateBuffer(pcm->GetSize(), pcm->GetChannelCount(),
                                                       pcm->GetBytesPerSample() * 8, pcm->GetSampleRate()));
    buffer->WriteAt(pcm->GetData(), 0, pcm->GetSize());
    Sound::Buffer* result = buffer.Get();
    result->AddRef();
    return result;
}

void SoundBufferLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeSoundBuffer);
}

String SoundBufferLoader::GetName()
{
    return String("SoundBufferLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
