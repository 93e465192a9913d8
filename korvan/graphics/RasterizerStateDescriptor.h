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

// The order of the device's rasterizer-state cache: point size, second size (floats), the front face
// value, the cull face, then the scissor flag (false first).
inline bool operator<(const RasterizerStateDescriptor& a, const RasterizerStateDescriptor& b)
{
    if (a.pointSize != b.pointSize)
        return a.pointSize < b.pointSize;
    if (a.secondSize != b.secondSize)
        return a.secondSize < b.secondSize;
    if (a.frontFaceCounterClockwise != b.frontFaceCounterClockwise)
        return a.frontFaceCounterClockwise < b.frontFaceCounterClockwise;
    if (a.cullFace != b.cullFace)
        return a.cullFace < b.cullFace;
    return a.scissorTest < b.scissorTest;
}

inline bool operator==(const RasterizerStateDescriptor& a, const RasterizerStateDescriptor& b)
{
    return a.pointSize == b.pointSize && a.secondSize == b.secondSize &&
           a.frontFaceCounterClockwise == b.frontFaceCounterClockwise && a.cullFace == b.cullFace &&
           a.scissorTest == b.scissorTest;
}

inline bool operator!=(const RasterizerStateDescriptor& a, const RasterizerStateDescriptor& b)
{
    return !(a == b);
}

} // namespace Graphics
} // namespace Korvan
