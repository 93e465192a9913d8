// The demo's one random generator, shared by the metaballs effect and the CubePixels wall: it starts at 1
// and every draw advances it, so the order in which the parts are made fixes what each one gets.
#pragma once

#include "korvan/math/Random.h"

Korvan::Math::Random& DemoRandom();
