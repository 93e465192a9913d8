// The engine's sound output.
#include "korvan/sound/Device.h"

#include "korvan/platform/Window.h"
#include "korvan/sound/DSound8Device.h"

namespace Korvan
{
namespace Sound
{
Device* Device::Create(Window* window)
{
    return new DSound8Device(window->GetHandle());
}

Device::~Device() {}
} // namespace Sound
} // namespace Korvan
