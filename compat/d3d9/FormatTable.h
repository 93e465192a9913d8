// Every fact about a Direct3D surface format on GL: the GL format triple, its size, kind and swizzle.
#pragma once

#include "compat/d3d9/d3d9types.h"

#include <epoxy/gl.h>

namespace compat
{
struct FormatInfo
{
    D3DFORMAT format;
    GLenum internalFormat;
    GLenum pixelFormat; // GL format of uploads and read-backs
    GLenum pixelType;
    UINT bytes; // per pixel, or per 4x4 block when compressed
    bool compressed;
    bool depth;
    bool stencil;
    bool renderTarget; // usable as a colour render target
    bool autoMipmaps;  // GL can generate its mip levels
    GLint swizzle[4];
};

// Null for a format the stand-in does not support.
const FormatInfo* FindFormat(D3DFORMAT format);
// The whole table, count entries.
const FormatInfo* AllFormats(UINT& count);

// Bytes between rows (of pixels, or of 4x4 blocks when compressed) and the number of rows of a level.
UINT RowPitch(const FormatInfo& info, UINT width);
UINT RowCount(const FormatInfo& info, UINT height);
} // namespace compat
