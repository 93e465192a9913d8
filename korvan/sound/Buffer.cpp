// A block of PCM sound that a sound device plays.
#include "korvan/sound/Buffer.h"

namespace Korvan
{
namespace Sound
{
Buffer::~Buffer() {}
} // namespace Sound
} // namespace Korvan
