// TrueTypeFontLoader: FreeType faces over the font file's bytes, glyphs rendered to one-byte coverage
// bitmaps stored bottom row first.
#include "korvan2utils/loaders/TrueTypeFontLoader.h"

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/loaders/Bitmap2D.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/typography/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

// Created by the first load and kept for the rest of the program.
FT_Library library = nullptr;

int Scale(int size, FT_Long value, FT_UShort unitsPerEm)
{
    if (unitsPerEm == 0)
        return 0;
    return static_cast<int>(std::floor(static_cast<double>(size) * value / unitsPerEm + 0.5));
}

// The rendered glyph as coverage bytes, first rendered row in the last memory row. Grey and one-bit
// glyphs are read; a glyph in any other pixel mode is left empty rather than read with the wrong layout.
Bitmap2D* CopyGlyph(const FT_Bitmap& glyph)
{
    bool grey = glyph.pixel_mode == FT_PIXEL_MODE_GRAY;
    bool mono = glyph.pixel_mode == FT_PIXEL_MODE_MONO;
    int width = grey || mono ? static_cast<int>(glyph.width) : 0;
    int rows = grey || mono ? static_cast<int>(glyph.rows) : 0;
    if (!glyph.buffer)
        width = rows = 0;
    Bitmap2D* bitmap = new Bitmap2D(width, rows, Graphics::PixelFormatLuminance8);
    unsigned char* pixels = bitmap->GetData();
    // A negative pitch means the rows are stored upward from the end of the buffer.
    const unsigned char* top = glyph.pitch >= 0 ? glyph.buffer : glyph.buffer - glyph.pitch * (rows - 1);
    for (int y = 0; y < rows; ++y)
    {
        const unsigned char* source = top + static_cast<long>(glyph.pitch) * y;
        unsigned char* target = pixels + static_cast<size_t>(rows - 1 - y) * width;
        for (int x = 0; x < width; ++x)
            target[x] = grey ? source[x] : ((source[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0);
    }
    return bitmap;
}

// Releases the FreeType face however the load ends.
struct FaceHolder
{
    FT_Face face = nullptr;
    ~FaceHolder()
    {
        if (face)
            FT_Done_Face(face);
    }
};

} // namespace

Object* TrueTypeFontLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    Array<String> pieces;
    descriptor.Split(':', pieces);
    if (pieces.GetCount() < 2)
        throw Exception("You must specify both filename and fontsize (ex. \"verdana.ttf:12\")");
    if (!library && FT_Init_FreeType(&library) != 0)
    {
        library = nullptr;
        throw Exception("Error initializing FreeType 2");
    }

    Resource<Buffer, ResourceTypeBuffer> buffer(proxy, pieces[0]);
    FaceHolder holder;
    FT_Error error =
        FT_New_Memory_Face(library, buffer.Get()->GetData(), buffer.Get()->GetSize(), 0, &holder.face);
    if (error == FT_Err_Unknown_File_Format)
    {
        holder.face = nullptr;
        throw Exception("Unknown file format");
    }
    if (error != 0)
    {
        holder.face = nullptr;
        throw Exception("Error loading font");
    }
    FT_Face face = holder.face;
    int size = pieces[1].ToInt();
    if (size < 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0)
        throw Exception("Error setting font pixel size");

    Managed<Typography::FontFace> font(new Typography::FontFace());
    font->SetLineHeight(Scale(size, face->height, face->units_per_EM));
    font->SetAscender(Scale(size, face->ascender, face->units_per_EM));
    font->SetDescender(-Scale(size, face->descender, face->units_per_EM));
    for (int code = 0; code < 256; ++code)
    {
        unsigned char c = static_cast<unsigned char>(code);
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        {
            // The slot may still hold the previous glyph: the code gets an empty glyph instead.
            Managed<Bitmap2D> empty(new Bitmap2D(0, 0, Graphics::PixelFormatLuminance8));
            font->SetGlyphBitmap(c, empty.Get());
            font->SetAdvance(c, 0);
            font->SetGlyphOffset(c, Math::Vector2t<int>(0, 0));
            continue;
        }
        FT_GlyphSlot slot = face->glyph;
        Managed<Bitmap2D> bitmap(CopyGlyph(slot->bitmap));
        font->SetGlyphBitmap(c, bitmap.Get());
        font->SetAdvance(c, static_cast<int>(slot->advance.x >> 6));
        font->SetGlyphOffset(c, Math::Vector2t<int>(slot->bitmap_left, -slot->bitmap_top));
    }
    Typography::FontFace* result = font.Get();
    result->AddRef();
    return result;
}

void TrueTypeFontLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeFontFace);
}

String TrueTypeFontLoader::GetName()
{
    return String("TrueTypeFontLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
