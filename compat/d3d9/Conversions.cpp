// Direct3D 9 enumerations as GL values.
#include "compat/d3d9/Conversions.h"

namespace compat
{
namespace
{
// Reads a table by its Direct3D value. Values past the end and entries marked GL_INVALID_ENUM both
// give the fallback, so the callers never pass GL an unknown enumerant.
template <size_t N> GLenum Lookup(const GLenum (&table)[N], DWORD value, GLenum otherwise)
{
    return value < N && table[value] != GL_INVALID_ENUM ? table[value] : otherwise;
}

// Fills index 0 of the tables below, because these Direct3D enumerations start at 1. The order of
// the entries is therefore fixed: D3DCMP_LESS is 2 and finds GL_LESS.
const GLenum X = GL_INVALID_ENUM;
const GLenum kCompare[] = {X,          GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                           GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kBlend[] = {X,
                         GL_ZERO,
                         GL_ONE,
                         GL_SRC_COLOR,
                         GL_ONE_MINUS_SRC_COLOR,
                         GL_SRC_ALPHA,
                         GL_ONE_MINUS_SRC_ALPHA,
                         GL_DST_ALPHA,
                         GL_ONE_MINUS_DST_ALPHA,
                         GL_DST_COLOR,
                         GL_ONE_MINUS_DST_COLOR,
                         GL_SRC_ALPHA_SATURATE};
const GLenum kBlendOp[] = {X, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
const GLenum kStencilOp[] = {X,       GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                             GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// Entry 5, mirror once, uses the repeating mirror, which agrees with it for coordinates from -1 to
// 1.
const GLenum kAddress[] = {
    X, GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_MIRRORED_REPEAT};
const GLenum kFill[] = {X, GL_POINT, GL_LINE, GL_FILL};
const GLenum kPrimitive[] = {
    X, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

struct DeclRow
{
    GLint size;
    GLenum type;
    GLboolean normalized;
};
// Indexed by D3DDECLTYPE, starting at 0. D3DCOLOR lies in memory as blue, green, red, alpha, so
// its size is GL_BGRA, which GL accepts only with normalized bytes. The two GL_NONE rows hold the
// places of the packed 10-bit types so that the half floats after them keep their index.
const DeclRow kDecl[] = {
    {1, GL_FLOAT, GL_FALSE},
    {2, GL_FLOAT, GL_FALSE},
    {3, GL_FLOAT, GL_FALSE},
    {4, GL_FLOAT, GL_FALSE},
    {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE},
    {4, GL_UNSIGNED_BYTE, GL_FALSE},
    {2, GL_SHORT, GL_FALSE},
    {4, GL_SHORT, GL_FALSE},
    {4, GL_UNSIGNED_BYTE, GL_TRUE},
    {2, GL_SHORT, GL_TRUE},
    {4, GL_SHORT, GL_TRUE},
    {2, GL_UNSIGNED_SHORT, GL_TRUE},
    {4, GL_UNSIGNED_SHORT, GL_TRUE},
    {0, GL_NONE, GL_FALSE},
    {0, GL_NONE, GL_FALSE},
    {2, GL_HALF_FLOAT, GL_FALSE},
    {4, GL_HALF_FLOAT, GL_FALSE},
};
} // namespace

GLenum ConvertCompareFunc(DWORD func)
{
    return Lookup(kCompare, func, GL_ALWAYS);
}
GLenum ConvertBlendFactor(DWORD blend)
{
    return Lookup(kBlend, blend, GL_ONE);
}
GLenum ConvertBlendOp(DWORD op)
{
    return Lookup(kBlendOp, op, GL_FUNC_ADD);
}
GLenum ConvertStencilOp(DWORD op)
{
    return Lookup(kStencilOp, op, GL_KEEP);
}
GLenum ConvertTextureAddress(DWORD address)
{
    return Lookup(kAddress, address, GL_REPEAT);
}
GLenum ConvertFillMode(DWORD fill)
{
    return Lookup(kFill, fill, GL_FILL);
}
GLenum ConvertPrimitiveType(D3DPRIMITIVETYPE type)
{
    return Lookup(kPrimitive, type, GL_NONE);
}

GLenum ConvertMagFilter(DWORD filter)
{
    // Only point filtering maps to nearest; every other value, anisotropic included, becomes
    // linear.
    return filter == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR;
}

// GL packs both filters into one value: the first part filters within a level and the second picks
// or blends levels. Linear with a point mip filter gives GL_LINEAR_MIPMAP_NEAREST.
GLenum ConvertMinFilter(DWORD minFilter, DWORD mipFilter)
{
    const bool linear = minFilter != D3DTEXF_POINT;
    switch (mipFilter)
    {
    case D3DTEXF_NONE:
        return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

unsigned long long VertexCount(D3DPRIMITIVETYPE type, UINT primitives)
{
    // Counts in 64 bits, as three times a large UINT would wrap in 32.
    const unsigned long long n = primitives;
    switch (type)
    {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return n * 2;
    case D3DPT_LINESTRIP:
        // A strip shares vertices, so 4 lines take 5 and 4 strip triangles take 6. Zero primitives
        // take none, not the 1 or 2 that the sum would give.
        return n ? n + 1 : 0;
    case D3DPT_TRIANGLELIST:
        return n * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n ? n + 2 : 0;
    }
    return 0;
}

bool ConvertDeclType(BYTE type, VertexFormat& out)
{
    // Leaves out untouched on failure. D3DDECLTYPE_UNUSED, 17, lies just past the table and is
    // refused.
    if (type >= sizeof(kDecl) / sizeof(kDecl[0]) || kDecl[type].type == GL_NONE)
        return false;
    out = {kDecl[type].size, kDecl[type].type, kDecl[type].normalized};
    return true;
}
} // namespace compat
