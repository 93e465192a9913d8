// The engine's state enumerations turned into Direct3D 9 values; each refuses a value outside its range
// with an exception of code 4.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/graphics/Enumerations.h"

namespace Korvan
{
namespace Graphics
{
namespace D3D9Conversions
{

// Codes of the device layer's exceptions.
enum ErrorCode : int
{
    ErrorPlatform = 0,
    ErrorDefaultSurfaces = 1,
    ErrorUnsupported = 2,
    ErrorNotAllowed = 3,
    ErrorEnumeration = 4,
    ErrorCompile = 5,
    ErrorDeviceCreation = 6
};

// Usage and pool of a vertex or index buffer.
struct BufferPlacement
{
    DWORD usage;
    D3DPOOL pool;
};

BufferPlacement ToD3DBufferPlacement(BufferMode mode);
// Usage and pool of a texture of any kind: automatic mipmaps except for the depth formats, render-target
// usage in the default pool when renderable.
BufferPlacement ToD3DTexturePlacement(PixelFormat format, bool renderable);
// The message of a failed texture creation; 2D textures say that the format may be the cause.
const char* TextureCreationMessage(HRESULT result, bool twoDimensional);
// The Direct3D format of a pixel format (code 4 for a value outside the enumeration).
D3DFORMAT ToD3DFormat(PixelFormat format);
// A volatile buffer discards its old contents on every lock.
DWORD ToD3DLockFlags(BufferMode bufferMode, LockMode lockMode);
D3DTEXTUREFILTERTYPE ToD3DFilter(FilterMode mode);
D3DTEXTUREADDRESS ToD3DAddress(AddressMode mode);
D3DBLEND ToD3DBlend(BlendOperand operand);
D3DCMPFUNC ToD3DCompare(CompareFunction function);
D3DSTENCILOP ToD3DStencilOperation(StencilOperation operation);

} // namespace D3D9Conversions
} // namespace Graphics
} // namespace Korvan
