// The streaming audio outlet: a worker that keeps one to two blocks of 16-bit sound queued ahead of
// the play cursor of a small looping buffer.
#include "korvan2utils/audio/Outlet.h"

#include "korvan/sound/Buffer.h"

#include <algorithm>
#include <vector>

namespace Korvan
{
namespace Utils
{
namespace Audio
{
namespace
{
// Bytes of the worker's sound buffer, whatever the stream's format.
const int RingBytes = 44100;

// Stops and releases the worker's buffer however the worker leaves.
class BufferHold
{
public:
    explicit BufferHold(Sound::Buffer* buffer) : buffer(buffer) {}
    ~BufferHold()
    {
        buffer->Stop();
        buffer->Release();
    }
    BufferHold(const BufferHold&) = delete;
    BufferHold& operator=(const BufferHold&) = delete;
    Sound::Buffer* operator->() const { return buffer; }

private:
    Sound::Buffer* buffer;
};
} // namespace

Outlet::Outlet(Audio::Stream* stream, Sound::Device* device, int framesPerBlock)
    : control(new ControlBlock), thread(nullptr)
{
    control->stream = stream;
    control->device = device;
    control->framesPerBlock = framesPerBlock;
    try
    {
        control->position.store(stream->GetPositionInSeconds(), std::memory_order_relaxed);
        thread = Thread::Create(&Outlet::Run, control);
    }
    catch (...)
    {
        delete control;
        throw;
    }
    thread->Start();
}

Outlet::~Outlet()
{
    control->stop.store(1, std::memory_order_release);
    // Destructors must not throw: when the worker cannot be waited for, it may still use the control
    // block and the thread handle, so both are left to it.
    if (!thread->Wait(-1))
        return;
    thread->Release();
    delete control;
}

void Outlet::Play()
{
    control->transport.store(TransportPlay, std::memory_order_release);
}

void Outlet::Pause()
{
    control->transport.store(TransportPause, std::memory_order_release);
}

void Outlet::Seek(double seconds)
{
    control->seekTime.store(seconds, std::memory_order_relaxed);
    control->seek.store(1, std::memory_order_release);
}

bool Outlet::IsFinished()
{
    return control->finished.load(std::memory_order_acquire) != 0;
}

double Outlet::GetPosition()
{
    return control->position.load(std::memory_order_acquire);
}

void Outlet::ConvertSamples(const float* in, short* out, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
    {
        float v = in[i];
        if (v < -1.0f)
            v = -1.0f;
        if (v > 1.0f)
            v = 1.0f;
        out[i] = static_cast<short>(v * 32767.0f);
    }
}

uint32_t Outlet::Run(void* parameter)
{
    ControlBlock* control = static_cast<ControlBlock*>(parameter);
    bool ended = true;
    try
    {
        ended = Work(control);
    }
    catch (...)
    {
        // A failing buffer or stream ends the worker as if the stream had run out, so that the
        // outlet can still be closed and the caller sees that nothing more will play.
        ended = true;
    }
    if (ended)
        control->finished.store(1, std::memory_order_release);
    return 0;
}

bool Outlet::Work(ControlBlock* control)
{
    Audio::Stream* stream = control->stream;
    const int channels = stream->GetChannelCount();
    const int rate = stream->GetSampleRate();
    const int frames = control->framesPerBlock;
    const int samples = frames * channels;
    const int blockBytes = samples * 2;
    std::vector<float> floats(static_cast<size_t>(samples));
    std::vector<short> shorts(static_cast<size_t>(samples));
    BufferHold buffer(control->device->CreateBuffer(RingBytes, channels, 16, rate));

    // Reads, converts and queues one block; the part of a short last block beyond the stream's end
    // is silence, not what the previous block left behind.
    auto queueBlock = [&]() -> int
    {
        int read = stream->ReadSamples(floats.data(), frames);
        read = std::max(0, std::min(read, frames));
        std::fill(floats.begin() + static_cast<size_t>(read) * channels, floats.end(), 0.0f);
        ConvertSamples(floats.data(), shorts.data(), static_cast<unsigned>(samples));
        buffer->Append(shorts.data(), blockBytes);
        control->position.store(stream->GetPositionInSeconds(), std::memory_order_release);
        return read;
    };

    queueBlock();
    while (!control->stop.load(std::memory_order_acquire))
    {
        // Each request is taken out of its slot in one step, so one posted meanwhile waits for the
        // next pass instead of being wiped.
        uint8_t transport = control->transport.exchange(TransportNone, std::memory_order_acq_rel);
        if (transport == TransportPlay)
            buffer->PlayLooping(0);
        else if (transport == TransportPause)
            buffer->Stop();
        if (control->seek.exchange(0, std::memory_order_acq_rel))
        {
            stream->SetPositionInSeconds(control->seekTime.load(std::memory_order_relaxed));
            control->position.store(stream->GetPositionInSeconds(), std::memory_order_release);
        }

        int read = frames;
        while (RingBytes - buffer->GetFreeBytes() < blockBytes)
        {
            read = queueBlock();
            if (read < frames)
                break;
        }
        if (read == frames)
        {
            Thread::Sleep(10);
            continue;
        }
        // The stream has ended: let what is queued play out.
        long long queued = RingBytes - buffer->GetFreeBytes();
        Thread::Sleep(static_cast<int>(queued * 1000 / (static_cast<long long>(channels) * 2 * rate)));
        return true;
    }
    return false;
}
} // namespace Audio
} // namespace Utils
} // namespace Korvan
