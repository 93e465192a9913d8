// A sound buffer on a DirectSound secondary buffer.
#include "korvan/sound/DSound8Buffer.h"

#include "korvan/core/Exception.h"

#include <cstring>

namespace Korvan
{
namespace Sound
{
// Plays and fills one DirectSound buffer, treating it as a ring for streamed sound. Append sends
// data through WriteAt at writeCursor and then advances the cursor, while GetFreeBytes compares
// that cursor with the play position to tell how much more fits. The constructor adds no reference
// to the interface it is given, and the destructor releases that one. Failed DirectSound calls
// mostly become exceptions; Stop returns its result instead.
DSound8Buffer::DSound8Buffer(IDirectSoundBuffer* buffer, int channels, int bitsPerSample, int sampleRate,
                             int size)
    : buffer(buffer), pan(0.0f), volume(1.0f), frequency(sampleRate), channels(channels),
      bitsPerSample(bitsPerSample), writeCursor(0), size(size)
{
}

DSound8Buffer::~DSound8Buffer()
{
    buffer->Release();
}

void DSound8Buffer::Play(int priority)
{
    // DirectSound accepts a priority and the terminate-by flag only for buffers created with
    // DSBCAPS_LOCDEFER, which DSound8Device sets.
    if (FAILED(buffer->Play(0, static_cast<DWORD>(priority), DSBPLAY_TERMINATEBY_PRIORITY)))
        throw Exception("Unable to play sound buffer");
}

void DSound8Buffer::PlayLooping(int priority)
{
    if (FAILED(buffer->Play(0, static_cast<DWORD>(priority), DSBPLAY_LOOPING | DSBPLAY_TERMINATEBY_PRIORITY)))
        throw Exception("Unable to play sound buffer");
}

int DSound8Buffer::Stop()
{
    return buffer->Stop();
}

void DSound8Buffer::WriteAt(const void* data, int position, int bytes)
{
    // An empty write returns before any lock, so an empty Append leaves the cursor where it was.
    if (bytes == 0)
        return;
    // A negative position or size is refused by the lock, as is a region larger than the buffer.
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    // A region that runs past the end comes back in two parts. With a size of 1000, position 900
    // and 300 bytes, first covers 100 bytes at the end and second covers 200 at the start.
    if (FAILED(buffer->Lock(static_cast<DWORD>(position), static_cast<DWORD>(bytes), &first, &firstBytes,
                            &second, &secondBytes, 0)))
        throw Exception("Unable to lock sound buffer");
    std::memcpy(first, data, firstBytes);
    if (second && secondBytes)
        std::memcpy(second, static_cast<const unsigned char*>(data) + firstBytes, secondBytes);
    // Unlock needs the same pointers and sizes that Lock gave out.
    if (FAILED(buffer->Unlock(first, firstBytes, second, secondBytes)))
        throw Exception("Unable to unlock sound buffer");
}

void DSound8Buffer::Append(const void* data, int bytes)
{
    WriteAt(data, writeCursor, bytes);
    // Advanced only after the write succeeded, so a throw leaves the cursor in place. The sum is
    // 64-bit to avoid overflow: 900 + 300 in a ring of 1000 gives 200.
    writeCursor = static_cast<int>((static_cast<long long>(writeCursor) + bytes) % size);
}

void DSound8Buffer::SetPlayPosition(int position)
{
    if (FAILED(buffer->SetCurrentPosition(static_cast<DWORD>(position))))
        throw Exception("Unable to set sound buffer position");
}

void DSound8Buffer::SetWriteCursor(int position)
{
    // Positions before the start wrap backwards from the end, like those after it wrap forwards.
    int wrapped = position % size;
    // The remainder keeps the sign of position: -100 in a ring of 1000 gives -100, which becomes
    // 900.
    writeCursor = wrapped < 0 ? wrapped + size : wrapped;
}

void DSound8Buffer::SetFrequency(int hertz)
{
    frequency = hertz;
    if (FAILED(buffer->SetFrequency(static_cast<DWORD>(hertz))))
        throw Exception("Unable to set sound buffer frequency");
}

void DSound8Buffer::SetPan(float pan)
{
    this->pan = pan;
    // Maps -1 to 1 linearly onto -10000 to 10000, so 0.5 gives 5000.
    if (FAILED(buffer->SetPan(static_cast<LONG>((pan + 1.0f) * 20000.0f * 0.5f - 10000.0f))))
        throw Exception("Unable to set sound buffer pan");
}

void DSound8Buffer::SetVolume(float volume)
{
    this->volume = volume;
    // DirectSound counts attenuation in hundredths of a decibel, so the scale is linear in
    // decibels: 1 gives 0, 0.5 gives -5000 (-50 dB) and 0 gives -10000.
    if (FAILED(buffer->SetVolume(static_cast<LONG>(volume * 10000.0f - 10000.0f))))
        throw Exception("Unable to set sound buffer volume");
}

int DSound8Buffer::GetPlayPosition()
{
    DWORD play = 0;
    DWORD write = 0;
    if (FAILED(buffer->GetCurrentPosition(&play, &write)))
        throw Exception("Unable to get sound buffer position");
    return static_cast<int>(play);
}

// DirectSound's own write position, which runs ahead of the play position; the engine's
// writeCursor is a different value.
int DSound8Buffer::GetWritePosition()
{
    DWORD play = 0;
    DWORD write = 0;
    if (FAILED(buffer->GetCurrentPosition(&play, &write)))
        throw Exception("Unable to get sound buffer position");
    return static_cast<int>(write);
}

int DSound8Buffer::GetFreeBytes()
{
    DWORD play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    int p = static_cast<int>(play);
    // With a size of 1000, cursor 700 and play 200 leave 1000 - 700 + 200 = 500 bytes; cursor 200
    // and play 700 also leave 500. Equal positions count as no free space.
    return writeCursor > p ? size - writeCursor + p : p - writeCursor;
}

int DSound8Buffer::GetFrequency()
{
    return frequency;
}
float DSound8Buffer::GetPan()
{
    return pan;
}
float DSound8Buffer::GetVolume()
{
    return volume;
}
int DSound8Buffer::GetChannels()
{
    return channels;
}
int DSound8Buffer::GetBitsPerSample()
{
    return bitsPerSample;
}
} // namespace Sound
} // namespace Korvan
