// Enumerations of the graphics interface, numbered exactly as callers pass them.
#pragma once

namespace Korvan
{
namespace Graphics
{

enum CompareFunction : int
{
    CompareFunctionAlways = 0,
    CompareFunctionLess = 1,
    CompareFunctionLessEqual = 2,
    CompareFunctionEqual = 3,
    CompareFunctionNotEqual = 4,
    CompareFunctionGreaterEqual = 5,
    CompareFunctionGreater = 6,
    CompareFunctionNever = 7
};

enum BlendOperand : int
{
    BlendOperandZero = 0,
    BlendOperandOne = 1,
    BlendOperandSrcAlpha = 2,
    BlendOperandOneMinusSrcAlpha = 3,
    BlendOperandSrcColor = 4,
    BlendOperandOneMinusSrcColor = 5,
    BlendOperandDstAlpha = 6,
    BlendOperandOneMinusDstAlpha = 7,
    BlendOperandDstColor = 8,
    BlendOperandOneMinusDstColor = 9
};

enum StencilOperation : int
{
    StencilOperationZero = 0,
    StencilOperationKeep = 1,
    StencilOperationReplace = 2,
    // Increment and decrement wrap around.
    StencilOperationIncrement = 3,
    StencilOperationDecrement = 4,
    StencilOperationInvert = 5
};

enum CullFace : int
{
    CullFaceNone = 0,
    CullFaceFront = 1,
    CullFaceBack = 2
};

enum FilterMode : int
{
    FilterModeNone = 0,
    FilterModePoint = 1,
    FilterModeLinear = 2,
    FilterModeAnisotropic = 3
};

enum AddressMode : int
{
    AddressModeWrap = 0,
    AddressModeClamp = 1
};

} // namespace Graphics
} // namespace Korvan
