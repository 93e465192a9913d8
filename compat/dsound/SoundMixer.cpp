// The mixer of one sound device.
#include "compat/dsound/SoundMixer.h"

#include "compat/dsound/SoundBufferObject.h"

#include <algorithm>

namespace compat
{
SoundMixer::SoundMixer(int rate, int periodFrames) : rate_(rate), periodFrames_(periodFrames) {}

void SoundMixer::Add(SoundBufferObject* buffer)
{
    // The list holds bare pointers without references; a buffer takes itself out in its
    // destructor.
    buffers_.push_back(buffer);
}

void SoundMixer::Remove(SoundBufferObject* buffer)
{
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

void SoundMixer::Mix(float* out, int frames)
{
    // Buffers only add to out, so it must start as silence.
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (SoundBufferObject* buffer : buffers_)
        buffer->MixInto(out, frames, rate_);
    // Clamping follows the full sum: two samples of 0.8 give 1.6, which becomes 1.0.
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}
} // namespace compat
