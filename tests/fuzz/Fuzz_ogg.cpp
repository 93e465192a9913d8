// libFuzzer target: the Ogg Vorbis stream on arbitrary bytes: open, read, seek, loop and decode to a clip.
#include "DecoderInput.h"
#include "korvan2utils/loaders/AudioClipLoader.h"
#include "korvan2utils/loaders/OggStream.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Korvan;
    using namespace Korvan::Utils;
    Managed<IO::Stream> input(MakeInputStream(data, size));
    try
    {
        Managed<Loaders::OggStream> ogg(
            new Loaders::OggStream(Resource<IO::Stream, ResourceTypeInputStream>(input.Get())));
        int channels = ogg->GetChannelCount();
        if (channels < 1 || channels > 255)
            std::abort();
        std::vector<float> block(static_cast<size_t>(channels) * 1024);
        // Bounded work per input: a few blocks plainly, then a seek into the middle, then looping.
        for (int i = 0; i < 64 && ogg->ReadSamples(block.data(), 1024) > 0; ++i)
        {
        }
        int length = ogg->GetLengthInSamples();
        ogg->SetPositionInSamples(length / 2);
        ogg->ReadSamples(block.data(), 1024);
        ogg->SetLooping(true);
        for (int i = 0; i < 8; ++i)
            ogg->ReadSamples(block.data(), 1024);
        ogg->SetLooping(false);
        ogg->SetPositionInSamples(0);
        // Whole decoding only where the declared length is small: a header may declare hours.
        if (length >= 0 && static_cast<long long>(length) * channels <= (1 << 20))
        {
            Managed<Audio::Clip> clip(Loaders::AudioClipLoader::DecodeStream(ogg.Get()));
        }
    }
    catch (Exception&)
    {
        if (input->GetPosition() < 0 || input->GetPosition() > static_cast<int>(size))
            std::abort();
    }
    return 0;
}
