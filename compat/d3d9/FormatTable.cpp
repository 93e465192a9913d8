// The format table. A8R8G8B8 is stored B, G, R, A in memory, which GL reads as GL_BGRA; one-channel
// formats are swizzled so that shaders see Direct3D's values in the other channels.
#include "compat/d3d9/FormatTable.h"

namespace compat
{
namespace
{

// Maps Direct3D surface formats to their GL counterparts through one constant table, and works out
// memory sizes from its rows. Lookups hand out pointers into that table, which lives as long as
// the program, so callers keep them without owning them. The size helpers take such a row and rely
// on its bytes and compressed members, which count blocks of 4x4 pixels for the S3TC formats.
#define SW(r, g, b, a)                                                                                       \
    {                                                                                                        \
        r, g, b, a                                                                                           \
    }
// Rows fill FormatInfo by position: the GL triple, bytes, then compressed, depth, stencil,
// renderTarget, autoMipmaps and the swizzle. A member added or moved in the struct must be matched
// in each row here. X8 formats share storage with their A8 twins and differ only in the swizzle,
// where GL_ONE hides the unused byte from shaders.
const FormatInfo kFormats[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false, false, true, true,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA)},
    {D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false, false, true, true,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ONE)},
    {D3DFMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, false, true, true,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA)},
    {D3DFMT_X8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, false, true, true,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ONE)},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false, false, false, true, true,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ONE)},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, false, false, false, true,
     SW(GL_RED, GL_RED, GL_RED, GL_ONE)},
    {D3DFMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, false, false, false, true, true,
     SW(GL_RED, GL_ONE, GL_ONE, GL_ONE)},
    {D3DFMT_G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, false, false, false, true, true,
     SW(GL_RED, GL_GREEN, GL_ONE, GL_ONE)},
    {D3DFMT_A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false, false, false, true, true,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA)},
    {D3DFMT_R32F, GL_R32F, GL_RED, GL_FLOAT, 4, false, false, false, true, true,
     SW(GL_RED, GL_ONE, GL_ONE, GL_ONE)},
    {D3DFMT_G32R32F, GL_RG32F, GL_RG, GL_FLOAT, 8, false, false, false, true, true,
     SW(GL_RED, GL_GREEN, GL_ONE, GL_ONE)},
    {D3DFMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false, false, false, true, true,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA)},
    // The RGBA form of DXT1 keeps its one-bit alpha, as Direct3D does.
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 8, true, false, false, false,
     false, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA)},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 16, true, false, false, false,
     false, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA)},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 16, true, false, false, false,
     false, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA)},
    {D3DFMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true, true, false,
     false, SW(GL_RED, GL_RED, GL_RED, GL_ONE)},
    {D3DFMT_D24X8, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false, true, false, false,
     false, SW(GL_RED, GL_RED, GL_RED, GL_ONE)},
    {D3DFMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, true, false, false,
     false, SW(GL_RED, GL_RED, GL_RED, GL_ONE)},
    {D3DFMT_D16_LOCKABLE, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, true, false,
     false, false, SW(GL_RED, GL_RED, GL_RED, GL_ONE)},
    {D3DFMT_D32, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false, true, false, false,
     false, SW(GL_RED, GL_RED, GL_RED, GL_ONE)},
    {D3DFMT_D32F_LOCKABLE, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, false, true, false, false,
     false, SW(GL_RED, GL_RED, GL_RED, GL_ONE)},
};
#undef SW
} // namespace

// Linear search by the Direct3D format; the result is null for a format without a row, so callers
// must test it before use.
const FormatInfo* FindFormat(D3DFORMAT format)
{
    for (const FormatInfo& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

const FormatInfo* AllFormats(UINT& count)
{
    // Derived from the array itself, so a new row is counted without further edits.
    count = static_cast<UINT>(sizeof(kFormats) / sizeof(kFormats[0]));
    return kFormats;
}

UINT RowPitch(const FormatInfo& info, UINT width)
{
    // Widths round up to whole blocks: a DXT1 level 5 wide gives (5 + 3) / 4 = 2 blocks, 16 bytes,
    // and one 1 wide still takes 8. Uncompressed rows are packed without padding: 5 pixels of
    // R5G6B5 are 10 bytes, where GL's default alignment of 4 would expect 12.
    return info.compressed ? ((width + 3) / 4) * info.bytes : width * info.bytes;
}

UINT RowCount(const FormatInfo& info, UINT height)
{
    // Counts block rows when compressed, so height 6 gives 2; multiplied by RowPitch this is the
    // size of the level.
    return info.compressed ? (height + 3) / 4 : height;
}
} // namespace compat
