// The mixer of one sound device: the buffers made on it and the sum of those that play, in stereo floats.
#pragma once

#include <mutex>
#include <vector>

namespace compat
{
class SoundBufferObject;

class SoundMixer
{
public:
    // rate: the output's frames per second; periodFrames: the frames one output callback asks for.
    SoundMixer(int rate, int periodFrames);

    int Rate() const { return rate_; }
    int PeriodFrames() const { return periodFrames_; }

    // Guards every buffer's ring and playing state; the output callback holds it while it mixes.
    std::mutex& Mutex() { return mutex_; }

    // Called with the mutex held.
    void Add(SoundBufferObject* buffer);
    void Remove(SoundBufferObject* buffer);

    // Writes frames stereo frames (left, right) of the playing buffers' sum into out and advances their
    // play cursors. Takes the mutex.
    void Mix(float* out, int frames);

private:
    int rate_;
    int periodFrames_;
    std::mutex mutex_;
    std::vector<SoundBufferObject*> buffers_;
};
} // namespace compat
