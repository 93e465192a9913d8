// Small deterministic pseudo-random generator.
#include "korvan/math/Random.h"

namespace Korvan
{
namespace Math
{

Random::Random(uint32_t seed) : state(seed) {}

int Random::Next()
{
    // Unsigned arithmetic wraps modulo 2^32 by definition.
    state = state * 1337u + 162341u;
    return static_cast<int>(state & 0xFFFFu);
}

} // namespace Math
} // namespace Korvan
