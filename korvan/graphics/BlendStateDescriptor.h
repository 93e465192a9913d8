// How a draw's colour is blended into the target; the value that keys the device's blend-state objects.
#pragma once

#include "korvan/graphics/Enumerations.h"

namespace Korvan
{
namespace Graphics
{

struct BlendStateDescriptor
{
    bool enabled;
    BlendOperand srcOperand;
    BlendOperand dstOperand;
    BlendOperand srcAlphaOperand;
    BlendOperand dstAlphaOperand;
    bool writeRed;
    bool writeGreen;
    bool writeBlue;
    bool writeAlpha;

    BlendStateDescriptor()
        : enabled(false), srcOperand(BlendOperandSrcAlpha), dstOperand(BlendOperandOneMinusSrcAlpha),
          srcAlphaOperand(BlendOperandSrcAlpha), dstAlphaOperand(BlendOperandOneMinusSrcAlpha),
          writeRed(true), writeGreen(true), writeBlue(true), writeAlpha(true)
    {
    }
};

// The order of the device's blend-state cache: the enabled flag (false first), the source operand, the
// source alpha operand, the destination operand, the destination alpha operand, then the four write flags.
// The source alpha operand comes before the destination operand, unlike the field order.
inline bool operator<(const BlendStateDescriptor& a, const BlendStateDescriptor& b)
{
    if (a.enabled != b.enabled)
        return a.enabled < b.enabled;
    if (a.srcOperand != b.srcOperand)
        return a.srcOperand < b.srcOperand;
    if (a.srcAlphaOperand != b.srcAlphaOperand)
        return a.srcAlphaOperand < b.srcAlphaOperand;
    if (a.dstOperand != b.dstOperand)
        return a.dstOperand < b.dstOperand;
    if (a.dstAlphaOperand != b.dstAlphaOperand)
        return a.dstAlphaOperand < b.dstAlphaOperand;
    if (a.writeRed != b.writeRed)
        return a.writeRed < b.writeRed;
    if (a.writeGreen != b.writeGreen)
        return a.writeGreen < b.writeGreen;
    if (a.writeBlue != b.writeBlue)
        return a.writeBlue < b.writeBlue;
    return a.writeAlpha < b.writeAlpha;
}

inline bool operator==(const BlendStateDescriptor& a, const BlendStateDescriptor& b)
{
    return a.enabled == b.enabled && a.srcOperand == b.srcOperand && a.srcAlphaOperand == b.srcAlphaOperand &&
           a.dstOperand == b.dstOperand && a.dstAlphaOperand == b.dstAlphaOperand &&
           a.writeRed == b.writeRed && a.writeGreen == b.writeGreen && a.writeBlue == b.writeBlue &&
           a.writeAlpha == b.writeAlpha;
}

inline bool operator!=(const BlendStateDescriptor& a, const BlendStateDescriptor& b)
{
    return !(a == b);
}

} // namespace Graphics
} // namespace Korvan
