// Direct3D 9 enumerations as GL values: small pure functions over fixed tables.
#pragma once

#include "compat/d3d9/d3d9types.h"

#include <epoxy/gl.h>

namespace compat
{
GLenum ConvertCompareFunc(DWORD func);
GLenum ConvertBlendFactor(DWORD blend);
GLenum ConvertBlendOp(DWORD op);
GLenum ConvertStencilOp(DWORD op);
GLenum ConvertTextureAddress(DWORD address);
GLenum ConvertMagFilter(DWORD filter);
GLenum ConvertMinFilter(DWORD minFilter, DWORD mipFilter);
GLenum ConvertFillMode(DWORD fill);
// GL_NONE for a primitive type Direct3D 9 does not have.
GLenum ConvertPrimitiveType(D3DPRIMITIVETYPE type);
// The number of vertices or indices that primitives of a type take.
unsigned long long VertexCount(D3DPRIMITIVETYPE type, UINT primitives);

struct VertexFormat
{
    GLint size; // components, or GL_BGRA for D3DCOLOR
    GLenum type;
    GLboolean normalized;
};
// False for a declaration type that has no GL vertex format.
bool ConvertDeclType(BYTE type, VertexFormat& out);
} // namespace compat
