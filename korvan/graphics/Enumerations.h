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

enum PixelFormat : int
{
    PixelFormatRGBA8 = 0,
    PixelFormatR16F = 1,
    PixelFormatR32F = 2,
    PixelFormatRGBA16F = 3,
    PixelFormatRGBA32F = 4,
    PixelFormatLuminance8 = 5,
    PixelFormatDepth24Stencil8 = 6,
    PixelFormatDepth16 = 7,
    // Block-compressed: 8, 16 and 16 bytes per 4x4 block.
    PixelFormatDXT1 = 8,
    PixelFormatDXT3 = 9,
    PixelFormatDXT5 = 10
};

enum BufferMode : int
{
    BufferModeStatic = 0,
    BufferModeDynamic = 1,
    // Rewritten every time it is used; each lock may discard the old contents.
    BufferModeVolatile = 2
};

enum LockMode : int
{
    LockModeReadWrite = 0,
    LockModeRead = 1,
    LockModeWrite = 2
};

enum PrimitiveType : int
{
    PrimitiveTypePoints = 0,
    PrimitiveTypeLines = 1,
    PrimitiveTypeLineStrip = 2,
    PrimitiveTypeTriangles = 3,
    PrimitiveTypeTriangleStrip = 4
};

// Component types of vertex elements.
enum DataType : int
{
    DataTypeInt8 = 0,
    DataTypeUInt8 = 1,
    DataTypeInt16 = 2,
    DataTypeUInt16 = 3,
    DataTypeFloat32 = 4
};

// A semantic is also the index of its name in a semantic map.
enum Semantic : int
{
    SemanticPosition = 0,
    SemanticBlendWeights = 1,
    SemanticBlendIndices = 2,
    SemanticColor = 3,
    SemanticNormal = 4,
    SemanticTangent = 5,
    SemanticBinormal = 6,
    SemanticInstance = 7,
    SemanticTexcoord0 = 8,
    SemanticTexcoord1 = 9,
    SemanticTexcoord2 = 10,
    SemanticTexcoord3 = 11,
    SemanticTexcoord4 = 12,
    SemanticTexcoord5 = 13,
    SemanticTexcoord6 = 14,
    SemanticTexcoord7 = 15
};

enum ParameterType : int
{
    ParameterTypeUnknown = 0,
    ParameterTypeFloat = 1,
    ParameterTypeInt = 2,
    ParameterTypeBool = 3,
    ParameterTypeFloat2 = 4,
    ParameterTypeFloat3 = 5,
    ParameterTypeFloat4 = 6,
    ParameterTypeInt2 = 7,
    ParameterTypeInt3 = 8,
    ParameterTypeInt4 = 9,
    ParameterTypeBool2 = 10,
    ParameterTypeBool3 = 11,
    ParameterTypeBool4 = 12,
    ParameterTypeFloat2x2 = 13,
    ParameterTypeFloat3x3 = 14,
    ParameterTypeFloat4x4 = 15,
    ParameterTypeInt2x2 = 16,
    ParameterTypeInt3x3 = 17,
    ParameterTypeInt4x4 = 18,
    ParameterTypeBool2x2 = 19,
    ParameterTypeBool3x3 = 20,
    ParameterTypeBool4x4 = 21,
    ParameterTypeTexture2D = 22,
    ParameterTypeTextureCube = 23,
    ParameterTypeTexture3D = 24
};

enum DepthStencilFormat : int
{
    DepthStencilFormatD16 = 0,
    // 24-bit depth with 8-bit stencil: the application's default.
    DepthStencilFormatD24S8 = 1,
    // Lockable 32-bit float depth.
    DepthStencilFormatD32F = 2,
    // A fourth member that the Direct3D 9 device refuses.
    DepthStencilFormatUnsupported = 3
};

// Bits of the flag word given to a device factory.
enum GraphicsFlags : int
{
    GraphicsFlagFullscreen = 1,
    // Present at the display's refresh instead of at once.
    GraphicsFlagVSync = 2,
    // Create the device on a performance-analysis adapter.
    GraphicsFlagPerfHUD = 4
};

enum ClearFlags : int
{
    ClearFlagColor = 1,
    ClearFlagDepth = 2,
    ClearFlagStencil = 4
};

enum ShaderType : int
{
    ShaderTypePixel = 0,
    ShaderTypeVertex = 1,
    ShaderTypeGeometry = 2
};

enum ShaderLanguage : int
{
    ShaderLanguageCg = 1,
    ShaderLanguageHLSL = 2
};

enum TextureType : int
{
    TextureType2D = 0,
    TextureType3D = 1,
    TextureTypeCube = 2
};

// The engine numbers the three positive faces first.
enum CubeFace : int
{
    CubeFacePositiveX = 0,
    CubeFacePositiveY = 1,
    CubeFacePositiveZ = 2,
    CubeFaceNegativeX = 3,
    CubeFaceNegativeY = 4,
    CubeFaceNegativeZ = 5
};

} // namespace Graphics
} // namespace Korvan
