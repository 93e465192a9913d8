// The engine's sound output: makes the buffers it plays.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/sound/Buffer.h"

namespace Korvan
{

class Window;

namespace Sound
{
class Device : public Object
{
public:
    // A new DirectSound 8 device on the window's handle; the caller holds the creation reference.
    static Device* Create(Window* window);

    virtual ~Device();

    // The caller holds the creation reference of the new buffer.
    virtual Buffer* CreateBuffer(int bytes, int channels, int bitsPerSample, int sampleRate) = 0;
};
} // namespace Sound
} // namespace Korvan
