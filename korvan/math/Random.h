// Small deterministic pseudo-random generator (a linear congruence modulo 2^32).
#pragma once

#include <cstdint>

namespace Korvan
{
namespace Math
{

class Random
{
public:
    explicit Random(uint32_t seed);

    // Advances the state and returns its low 16 bits, 0 to 65535.
    int Next();

private:
    uint32_t state;
};

} // namespace Math
} // namespace Korvan
