// A sound buffer on a DirectSound secondary buffer, with the engine's own write cursor.
#pragma once

#include "compat/dsound/dsound.h"
#include "korvan/sound/Buffer.h"

namespace Korvan
{
namespace Sound
{
// Joins a DirectSound buffer to the values the engine keeps beside it. Format, pan, volume and
// frequency are answered from these fields, whereas positions are asked of DirectSound. WriteAt
// leaves writeCursor alone; Append and SetWriteCursor move it.
class DSound8Buffer : public Buffer
{
public:
    // Takes over the DirectSound buffer.
    DSound8Buffer(IDirectSoundBuffer* buffer, int channels, int bitsPerSample, int sampleRate, int size);
    virtual ~DSound8Buffer();

    void Play(int priority) override;
    void PlayLooping(int priority) override;
    int Stop() override;
    void WriteAt(const void* data, int position, int bytes) override;
    void Append(const void* data, int bytes) override;
    void SetPlayPosition(int position) override;
    void SetWriteCursor(int position) override;
    void SetFrequency(int hertz) override;
    void SetPan(float pan) override;
    void SetVolume(float volume) override;
    int GetPlayPosition() override;
    int GetWritePosition() override;
    int GetFreeBytes() override;
    int GetFrequency() override;
    float GetPan() override;
    float GetVolume() override;
    int GetChannels() override;
    int GetBitsPerSample() override;

private:
    IDirectSoundBuffer* buffer;
    // -1 is left, 0 the centre and 1 right.
    float pan;
    float volume;
    int frequency;
    int channels;
    int bitsPerSample;
    // Where the next Append writes, kept from 0 to size - 1.
    int writeCursor;
    // The ring's length in bytes, by which writeCursor wraps.
    int size;
};
} // namespace Sound
} // namespace Korvan
