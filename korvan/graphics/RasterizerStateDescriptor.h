// How triangles and points are rasterised; the value that keys the device's rasterizer-state objects.
#pragma once

#include "korvan/graphics/Enumerations.h"

namespace Korvan
{
namespace Graphics
{

struct RasterizerStateDescriptor
{
    float pointSize;
    // Carried and compared like the other fields; the Direct3D 9 device does not apply it.
    float secondSize;
    // An integer used as a flag: non-zero makes counter-clockwise triangles the front faces.
    int frontFaceCounterClockwise;
    CullFace cullFace;
    bool scissorTest;

    RasterizerStateDescriptor()
        : pointSize(1.0f), secondSize(1.0f), frontFaceCounterClockwise(1), cullFace(CullFaceNone),
          scissorTest(false)
    {
    }
};

} // namespace Graphics
} // namespace Korvan
