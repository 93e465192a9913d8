// A block of PCM sound that a sound device plays, written by the engine as a ring.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Sound
{
// Positions and sizes are in bytes.
class Buffer : public Object
{
public:
    virtual ~Buffer();

    // Plays once from the play position to the end.
    virtual void Play(int priority) = 0;
    // Plays the buffer as a ring until stopped.
    virtual void PlayLooping(int priority) = 0;
    // Halts where it is; the platform's result is returned and not reported otherwise.
    virtual int Stop() = 0;
    virtual void WriteAt(const void* data, int position, int bytes) = 0;
    // Writes at the engine's own write cursor and moves it on, wrapping at the end.
    virtual void Append(const void* data, int bytes) = 0;
    virtual void SetPlayPosition(int position) = 0;
    virtual void SetWriteCursor(int position) = 0;
    virtual void SetFrequency(int hertz) = 0;
    virtual void SetPan(float pan) = 0;
    virtual void SetVolume(float volume) = 0;
    virtual int GetPlayPosition() = 0;
    virtual int GetWritePosition() = 0;
    // The bytes that may be appended without overwriting sound not yet played.
    virtual int GetFreeBytes() = 0;
    virtual int GetFrequency() = 0;
    virtual float GetPan() = 0;
    virtual float GetVolume() = 0;
    virtual int GetChannels() = 0;
    virtual int GetBitsPerSample() = 0;
};
} // namespace Sound
} // namespace Korvan
