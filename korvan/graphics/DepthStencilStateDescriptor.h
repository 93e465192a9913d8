// Depth and stencil testing of a draw; the value that keys the device's depth-stencil-state objects.
#pragma once

#include "korvan/graphics/Enumerations.h"

namespace Korvan
{
namespace Graphics
{

struct DepthStencilStateDescriptor
{
    bool depthTest;
    CompareFunction depthFunction;
    bool depthWrite;
    bool stencilEnabled;
    CompareFunction stencilFunction;
    int stencilReference;
    unsigned int stencilReadMask;
    unsigned int stencilWriteMask;
    StencilOperation stencilFailOperation;
    StencilOperation stencilDepthFailOperation;
    StencilOperation stencilPassOperation;

    DepthStencilStateDescriptor()
        : depthTest(false), depthFunction(CompareFunctionLess), depthWrite(true), stencilEnabled(false),
          stencilFunction(CompareFunctionLess), stencilReference(0), stencilReadMask(0xFFFFFFFFu),
          stencilWriteMask(0xFFFFFFFFu), stencilFailOperation(StencilOperationKeep),
          stencilDepthFailOperation(StencilOperationKeep), stencilPassOperation(StencilOperationKeep)
    {
    }
};

} // namespace Graphics
} // namespace Korvan
