// The engine's sound output.
#include "korvan/sound/Device.h"

namespace Korvan
{
namespace Sound
{
Device::~Device() {}
} // namespace Sound
} // namespace Korvan
