// The sound device on DirectSound 8.
#pragma once

#include "compat/dsound/dsound.h"
#include "korvan/sound/Device.h"

namespace Korvan
{
namespace Sound
{
class DSound8Device : public Device
{
public:
    // Opens the default playback device for the window with priority cooperation.
    explicit DSound8Device(HWND window);
    // Takes over an interface that is ready to make buffers.
    explicit DSound8Device(IDirectSound8* directSound);
    virtual ~DSound8Device();

    Buffer* CreateBuffer(int bytes, int channels, int bitsPerSample, int sampleRate) override;

    // The message a failed buffer creation is reported with.
    static const char* CreateBufferMessage(HRESULT result);

private:
    IDirectSound8* directSound;
};
} // namespace Sound
} // namespace Korvan
