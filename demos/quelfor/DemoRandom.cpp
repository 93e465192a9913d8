// The demo's random generator, made on first use.
#include "demos/quelfor/DemoRandom.h"

Korvan::Math::Random& DemoRandom()
{
    static Korvan::Math::Random random(1);
    return random;
}
