// Conversion tables from the engine's state enumerations to Direct3D 9 values, indexed by the engine value.
#include "korvan/graphics/d3d9/D3D9Conversions.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace Graphics
{
namespace D3D9Conversions
{

namespace
{
// Maps engine enumeration values to Direct3D 9 constants, mostly by using the value as an index
// into a static table. The table conversions go through Look, which throws for an index outside
// the table, so the order of a table must follow the numbering of its engine enumeration. Texture
// placement, lock flags and creation messages are worked out by branches instead and refuse
// nothing.
template <typename T, int N> T Look(const T (&table)[N], int value, const char* message)
{
    // N is deduced from the array, so a table of two entries takes 0 and 1 and refuses -1 and 2; a
    // longer table widens the range by itself.
    if (value < 0 || value >= N)
        throw Exception(message, ErrorEnumeration);
    return table[value];
}
} // namespace

BufferPlacement ToD3DBufferPlacement(BufferMode mode)
{
    // The first two modes use the managed pool. The dynamic one has to be in the default pool,
    // because Direct3D does not accept dynamic usage together with the managed pool.
    static const BufferPlacement table[] = {
        {0, D3DPOOL_MANAGED}, {0, D3DPOOL_MANAGED}, {D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT}};
    return Look(table, mode, "Invalid buffer mode enum");
}

BufferPlacement ToD3DTexturePlacement(PixelFormat format, bool renderable)
{
    BufferPlacement placement = {D3DUSAGE_AUTOGENMIPMAP, D3DPOOL_MANAGED};
    if (format == PixelFormatDepth24Stencil8 || format == PixelFormatDepth16)
        placement.usage = 0;
    if (renderable)
    {
        // Direct3D takes render targets only in the default pool, so the managed pool chosen above
        // is replaced.
        placement.usage |= D3DUSAGE_RENDERTARGET;
        placement.pool = D3DPOOL_DEFAULT;
    }
    return placement;
}

const char* TextureCreationMessage(HRESULT result, bool twoDimensional)
{
    switch (result)
    {
    case D3DERR_INVALIDCALL:
        return twoDimensional ? "Error creating texture (invalid call, format might be unsupported)"
                              : "Error creating texture (invalid call)";
    case D3DERR_OUTOFVIDEOMEMORY:
        return "Error creating texture (out of video memory)";
    case E_OUTOFMEMORY:
        return "Error creating texture (out of memory)";
    // Any other code still gets a text, so the result is not null.
    default:
        return "Error creating texture";
    }
}

D3DFORMAT ToD3DFormat(PixelFormat format)
{
    static const D3DFORMAT table[] = {D3DFMT_A8R8G8B8,      D3DFMT_R16F, D3DFMT_R32F,  D3DFMT_A16B16G16R16F,
                                      D3DFMT_A32B32G32R32F, D3DFMT_L8,   D3DFMT_D24S8, D3DFMT_D16,
                                      D3DFMT_DXT1,          D3DFMT_DXT3, D3DFMT_DXT5};
    return Look(table, format, "Unsupported pixel format");
}

DWORD ToD3DLockFlags(BufferMode bufferMode, LockMode lockMode)
{
    DWORD flags = lockMode == LockModeRead ? D3DLOCK_READONLY : 0;
    // Since a discard gives up the old contents, the caller has to write again everything that
    // later draws read.
    if (bufferMode == BufferModeVolatile)
        flags |= D3DLOCK_DISCARD;
    return flags;
}

D3DTEXTUREFILTERTYPE ToD3DFilter(FilterMode mode)
{
    static const D3DTEXTUREFILTERTYPE table[] = {D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR,
                                                 D3DTEXF_ANISOTROPIC};
    return Look(table, mode, "Illegal filter mode enum");
}

D3DTEXTUREADDRESS ToD3DAddress(AddressMode mode)
{
    static const D3DTEXTUREADDRESS table[] = {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP};
    // The same text as for filters.
    return Look(table, mode, "Illegal filter mode enum");
}

D3DBLEND ToD3DBlend(BlendOperand operand)
{
    // This is not Direct3D's own order: value 2 gives the source alpha factor and value 4 the
    // source colour factor, so a cast could not replace the table.
    static const D3DBLEND table[] = {D3DBLEND_ZERO,        D3DBLEND_ONE,          D3DBLEND_SRCALPHA,
                                     D3DBLEND_INVSRCALPHA, D3DBLEND_SRCCOLOR,     D3DBLEND_INVSRCCOLOR,
                                     D3DBLEND_DESTALPHA,   D3DBLEND_INVDESTALPHA, D3DBLEND_DESTCOLOR,
                                     D3DBLEND_INVDESTCOLOR};
    return Look(table, operand, "Invalid blend operand enum");
}

D3DCMPFUNC ToD3DCompare(CompareFunction function)
{
    // ALWAYS comes first and NEVER last, the opposite of Direct3D's numbering.
    static const D3DCMPFUNC table[] = {D3DCMP_ALWAYS,   D3DCMP_LESS,         D3DCMP_LESSEQUAL, D3DCMP_EQUAL,
                                       D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_GREATER,   D3DCMP_NEVER};
    return Look(table, function, "Invalid compare function enum");
}

D3DSTENCILOP ToD3DStencilOperation(StencilOperation operation)
{
    // Increment and decrement wrap around, as the engine's operations do.
    static const D3DSTENCILOP table[] = {D3DSTENCILOP_ZERO, D3DSTENCILOP_KEEP, D3DSTENCILOP_REPLACE,
                                         D3DSTENCILOP_INCR, D3DSTENCILOP_DECR, D3DSTENCILOP_INVERT};
    return Look(table, operation, "Invalid stencil operation enum");
}

} // namespace D3D9Conversions
} // namespace Graphics
} // namespace Korvan
