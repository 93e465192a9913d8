// Depth and stencil testing of a draw; the value that keys the device's depth-stencil-state objects.
#pragma once

#include "korvan/graphics/Enumerations.h"

namespace Korvan
{
namespace Graphics
{

// Holds the complete depth and stencil setup as a plain value that can be compared and sorted. The
// constructor gives every field a value, and callers then change what they need. Ordering and
// equality look at the same eleven fields, so two descriptors are equal exactly when neither sorts
// before the other. A field added here must also go into the constructor and both comparisons, or
// a cache would treat different setups as one.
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

    // By default both tests are off, while depthWrite is on and the masks let all 32 bits through.
    DepthStencilStateDescriptor()
        : depthTest(false), depthFunction(CompareFunctionLess), depthWrite(true), stencilEnabled(false),
          stencilFunction(CompareFunctionLess), stencilReference(0), stencilReadMask(0xFFFFFFFFu),
          stencilWriteMask(0xFFFFFFFFu), stencilFailOperation(StencilOperationKeep),
          stencilDepthFailOperation(StencilOperationKeep), stencilPassOperation(StencilOperationKeep)
    {
    }
};

// The order of the device's depth-stencil-state cache: lexicographic in field order, flags false first,
// everything else (the masks included) as signed 32-bit numbers.
inline bool operator<(const DepthStencilStateDescriptor& a, const DepthStencilStateDescriptor& b)
{
    // Fields count even when their test is off: two descriptors without a depth test but with
    // different depth functions remain different keys.
    if (a.depthTest != b.depthTest)
        return a.depthTest < b.depthTest;
    if (a.depthFunction != b.depthFunction)
        return a.depthFunction < b.depthFunction;
    if (a.depthWrite != b.depthWrite)
        return a.depthWrite < b.depthWrite;
    if (a.stencilEnabled != b.stencilEnabled)
        return a.stencilEnabled < b.stencilEnabled;
    if (a.stencilFunction != b.stencilFunction)
        return a.stencilFunction < b.stencilFunction;
    if (a.stencilReference != b.stencilReference)
        return a.stencilReference < b.stencilReference;
    // Through the signed cast the default mask 0xFFFFFFFF counts as -1 and sorts before 0 and
    // 0x000000FF.
    if (a.stencilReadMask != b.stencilReadMask)
        return static_cast<int>(a.stencilReadMask) < static_cast<int>(b.stencilReadMask);
    if (a.stencilWriteMask != b.stencilWriteMask)
        return static_cast<int>(a.stencilWriteMask) < static_cast<int>(b.stencilWriteMask);
    if (a.stencilFailOperation != b.stencilFailOperation)
        return a.stencilFailOperation < b.stencilFailOperation;
    if (a.stencilDepthFailOperation != b.stencilDepthFailOperation)
        return a.stencilDepthFailOperation < b.stencilDepthFailOperation;
    // Equal descriptors get here and give false, as the strict order of a sorted container
    // requires.
    return a.stencilPassOperation < b.stencilPassOperation;
}

inline bool operator==(const DepthStencilStateDescriptor& a, const DepthStencilStateDescriptor& b)
{
    return a.depthTest == b.depthTest && a.depthFunction == b.depthFunction && a.depthWrite == b.depthWrite &&
           a.stencilEnabled == b.stencilEnabled && a.stencilFunction == b.stencilFunction &&
           a.stencilReference == b.stencilReference && a.stencilReadMask == b.stencilReadMask &&
           a.stencilWriteMask == b.stencilWriteMask && a.stencilFailOperation == b.stencilFailOperation &&
           a.stencilDepthFailOperation == b.stencilDepthFailOperation &&
           a.stencilPassOperation == b.stencilPassOperation;
}

inline bool operator!=(const DepthStencilStateDescriptor& a, const DepthStencilStateDescriptor& b)
{
    return !(a == b);
}

} // namespace Graphics
} // namespace Korvan
