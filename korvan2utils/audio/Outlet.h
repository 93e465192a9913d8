// Streams an audio stream into a looping sound buffer on a worker thread of its own.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/platform/Thread.h"
#include "korvan/sound/Device.h"
#include "korvan2utils/audio/Stream.h"

#include <atomic>
#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace Audio
{
// The main thread only posts requests; the stream and the sound buffer belong to the worker while the
// outlet exists. Neither the stream nor the device is referenced: the caller keeps both alive.
class Outlet : public Object
{
public:
    // Starts the worker, which primes the buffer with one block; nothing sounds before Play.
    Outlet(Stream* stream, Sound::Device* device, int framesPerBlock);
    // Stops the worker and waits for it.
    virtual ~Outlet();

    void Play();
    void Pause();
    void Seek(double seconds);
    bool IsFinished();
    // The stream position as the worker last left it.
    double GetPosition();

    // Clamps to [-1, 1] and scales by 32767, truncating toward zero.
    static void ConvertSamples(const float* in, short* out, unsigned count);

private:
    // The transport request: play and pause share one slot, so the later of the two wins.
    enum Transport : uint8_t
    {
        TransportNone = 0,
        TransportPlay = 1,
        TransportPause = 2
    };

    struct ControlBlock
    {
        Stream* stream = nullptr;
        Sound::Device* device = nullptr;
        int framesPerBlock = 0;
        std::atomic<uint8_t> stop{0};
        std::atomic<uint8_t> finished{0};
        std::atomic<uint8_t> transport{TransportNone};
        std::atomic<uint8_t> seek{0};
        std::atomic<double> seekTime{0.0};
        std::atomic<double> position{0.0};
    };

    static uint32_t Run(void* control);
    // The worker's loop; true when it ended because the stream ran out.
    static bool Work(ControlBlock* control);

    ControlBlock* control;
    Thread* thread;
};
} // namespace Audio
} // namespace Utils
} // namespace Korvan
