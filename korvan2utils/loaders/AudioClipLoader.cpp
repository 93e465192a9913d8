// AudioClipLoader: a whole audio stream decoded into an in-memory clip of floats.
#include "korvan2utils/loaders/AudioClipLoader.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/resources/Resource.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

Audio::Clip* AudioClipLoader::DecodeStream(Audio::Stream* stream)
{
    int channels = stream->GetChannelCount();
    int frames = stream->GetLengthInSamples();
    if (channels < 1 || frames < 0)
        throw Exception("Audio stream has no length that a clip can hold");
    // A clip's size is an int of bytes: a longer stream is refused before its block is allocated.
    int64_t bytes = static_cast<int64_t>(frames) * channels * 4;
    if (bytes > INT_MAX)
        throw Exception("Audio stream too long for an audio clip");
    int size = static_cast<int>(bytes);
    std::unique_ptr<unsigned char[]> data(new unsigned char[size > 0 ? size : 1]);
    std::memset(data.get(), 0, size);
    float* samples = reinterpret_cast<float*>(data.get());
    int delivered = 0;
    while (delivered < frames)
    {
        int n = stream->ReadSamples(samples + static_cast<size_t>(delivered) * channels, frames - delivered);
        if (n <= 0)
            break;
        delivered += n < frames - delivered ? n : frames - delivered;
    }
    Audio::Clip* clip = new Audio::Clip(size, channels, 4, stream->GetSampleRate(), data.get());
    data.release();
    return clip;
}

Object* AudioClipLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    Resource<Audio::Stream, ResourceTypeAudioStream> stream(proxy, descriptor);
    return DecodeStream(stream.Get());
}

void AudioClipLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeAudioClip);
}

String AudioClipLoader::GetName()
{
    return String("AudioClipLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
