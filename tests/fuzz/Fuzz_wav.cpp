// libFuzzer target: the RIFF/WAVE reader on arbitrary bytes, and the clip it makes played as a stream.
#include "DecoderInput.h"
#include "korvan2utils/audio/ClipAudioStream.h"
#include "korvan2utils/loaders/WavLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Korvan;
    Managed<IO::Stream> stream(MakeInputStream(data, size));
    Managed<Utils::Audio::Clip> clip;
    try
    {
        clip = Utils::Loaders::WavLoader::DecodeWav(stream.Get());
    }
    catch (Exception&)
    {
        // A refusal must leave the stream where it started.
        if (stream->GetPosition() != 0)
            std::abort();
        return 0;
    }
    // 24-bit samples become floats: a clip holds at most four bytes for every three of the file.
    if (clip->GetSize() < 0 || static_cast<long long>(clip->GetSize()) * 3 > static_cast<long long>(size) * 4)
        std::abort();
    try
    {
        Managed<Utils::Audio::ClipAudioStream> playback(clip->CreateStream());
        float block[4096];
        int channels = clip->GetChannelCount();
        if (channels > 0 && channels <= 16)
            while (playback->ReadSamples(block, 4096 / channels) > 0)
            {
            }
    }
    catch (Exception&)
    {
    }
    return 0;
}
