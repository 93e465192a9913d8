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

} // namespace Graphics
} // namespace Korvan
