// OggStream: an audio stream that decodes Ogg Vorbis on demand from an input stream of the resource proxy.
#pragma once

#include "korvan/core/String.h"
#include "korvan/io/Stream.h"
#include "korvan2utils/audio/Stream.h"
#include "korvan2utils/resources/Resource.h"

struct OggVorbis_File;

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class OggStream : public Audio::Stream
{
public:
    // Opens the decoder on the input at its current position; data that is not Ogg Vorbis throws "This
    // does not appear to be an Ogg Stream" and leaves the input where it was.
    explicit OggStream(Resource<IO::Stream, ResourceTypeInputStream> input);
    virtual ~OggStream();

    bool CanRead() override;
    bool CanWrite() override;
    bool CanSeek() override;
    int GetChannelCount() override;
    int GetSampleRate() override;
    int GetLengthInSamples() override;
    int GetPositionInSamples() override;
    // Returns the decoder's result: the new frame position, or its negative error code.
    int SetPositionInSamples(int position) override;
    // Damaged data ends the read early (or, looping, starts it over); a gap in the data is stepped over.
    int ReadSamples(float* out, int frames) override;

    // What the decoder's input callbacks saw. They run inside the decoder's C frames, where no exception
    // may pass, so a failure of the input is kept here and thrown once the decoder has returned.
    struct Input
    {
        IO::Stream* stream = nullptr;
        bool failed = false;
        String message;
    };

private:
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // Throws the failure an input callback caught during the last decoder call.
    void RethrowInputFailure();

    Resource<IO::Stream, ResourceTypeInputStream> input;
    Input callbacksInput;
    OggVorbis_File* file;
    int channels;
    int sampleRate;
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
