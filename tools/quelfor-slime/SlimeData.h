// The slime part's data: the creature, one COLLADA mesh, and the hall it sits in.
#pragma once

#include <string>

namespace QuelforSlime
{

// slime_me.dae: one mesh centred on the origin, a lumpy body of radius 300 with six lobes reaching out to
// about 448, with the inputs VERTEX, NORMAL, TEXCOORD and TEXTANGENT (three floats, the direction of rising
// u along the surface) in that order, all on one index.
std::string CreatureCollada();
// Rings and segments of the creature's grid: (rings + 1) x (segments + 1) vertices.
const int CreatureRings = 40, CreatureSegments = 64;

// slime/slimehall.wyn: the hall's geometries; slime/slimehall.wynml: the scene. The hall is a room of 900 x
// 900 x 500 units round the creature (which the part draws at a scale of 0.3, so about 135 units across),
// its floor at z = -100. No drawable brings a specular map of its own: the whole hall takes the complete
// program, which also wets the floor.
std::string HallLibrary();
std::string HallScene();
const float HallFloor = -100.0f;

} // namespace QuelforSlime
