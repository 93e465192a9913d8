// SoundBufferLoader: an audio clip uploaded into a new buffer of the proxy's sound device.
#include "korvan2utils/loaders/SoundBufferLoader.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/sound/Buffer.h"
#include "korvan/sound/Device.h"
#include "korvan2utils/audio/Clip.h"
#include "korvan2utils/resources/Resource.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    const void* data = pcm->GetData();
    int bytes = pcm->GetSize();
    int bits = pcm->GetBytesPerSample() * 8;
    std::vector<short> converted;
    if (bits == 32)
    {
        // Sound buffers take 8 or 16-bit samples only: float clips are clamped, rounded to 16 bits.
        const float* in = static_cast<const float*>(data);
        converted.resize(static_cast<size_t>(bytes / 4));
        for (size_t i = 0; i < converted.size(); ++i)
        {
            float v = std::isnan(in[i]) ? 0.0f : std::min(1.0f, std::max(-1.0f, in[i]));
            converted[i] = static_cast<short>(std::lround(v * 32767.0f));
        }
        data = converted.data();
        bytes = static_cast<int>(converted.size() * 2);
        bits = 16;
    }
    Managed<Sound::Buffer> buffer(
        device->CreateBuffer(bytes, pcm->GetChannelCount(), bits, pcm->GetSampleRate()));
    buffer->WriteAt(data, 0, bytes);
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
