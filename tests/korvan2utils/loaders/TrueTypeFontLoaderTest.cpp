// The TrueType font loader on the DejaVu fonts: metrics, glyph bitmaps bottom row first, and its errors;
// one-bit glyphs of a bitmap font, and a glyph that fails to load.
#include "korvan2utils/loaders/TrueTypeFontLoader.h"

#include "ImageFixtures.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/resources/FileOpener.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/typography/FontFace.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace KorvanTest;
using namespace Korvan::Utils::Loaders;
using Korvan::Utils::Typography::FontFace;

namespace
{

Bytes ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class FontLoading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files = new MemoryFileSystem();
        files->files["sans.ttf"] = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        files->files["broken.ttf"] = Bytes(4096, 'x');
        ASSERT_FALSE(files->files["sans.ttf"].empty());
        proxy.SetFileSystem(files);
        files->Release(); // the proxy holds its own reference
        for (ResourceProxy::Service* service :
             std::initializer_list<ResourceProxy::Service*>{new FileOpener(), new TrueTypeFontLoader()})
        {
            proxy.AddService(service);
            service->Release();
        }
    }

    std::string LoadError(const char* descriptor)
    {
        TrueTypeFontLoader loader;
        try
        {
            Managed<Object> face(loader.Load(ResourceTypeFontFace, String(descriptor), &proxy));
        }
        catch (Exception& e)
        {
            return e.GetMessage().GetCString();
        }
        return "";
    }

    ResourceProxy proxy;
    MemoryFileSystem* files;
};

} // namespace

TEST_F(FontLoading, FillsMetricsAndEveryGlyph)
{
    Resource<FontFace, ResourceTypeFontFace> font(&proxy, String("sans.ttf:12:bold"));
    FontFace* face = font.Get();
    // DejaVu Sans: 2048 units per em, ascender 1901, descender -483, height 2384.
    EXPECT_EQ(static_cast<int>(std::floor(12.0 * 1901 / 2048 + 0.5)), face->GetAscender());
    EXPECT_EQ(static_cast<int>(std::floor(12.0 * 483 / 2048 + 0.5)), face->GetDescender());
    EXPECT_EQ(static_cast<int>(std::floor(12.0 * 2384 / 2048 + 0.5)), face->GetLineHeight());
    for (int code = 0; code < 256; ++code)
        ASSERT_NE(nullptr, face->GetGlyphBitmap(code)) << code;

    Bitmap2D* space = face->GetGlyphBitmap(' ');
    EXPECT_TRUE(space->GetWidth() == 0 || space->GetHeight() == 0);
    EXPECT_GT(face->GetAdvance(' '), 0);

    // "T": a full bar on top, a stem below; the top rendered row is the last memory row.
    Bitmap2D* t = face->GetGlyphBitmap('T');
    EXPECT_EQ(Graphics::PixelFormatLuminance8, t->GetPixelFormat());
    ASSERT_GT(t->GetHeight(), 3);
    int w = t->GetWidth();
    const unsigned char* top = t->GetData() + (t->GetHeight() - 1) * w;
    const unsigned char* bottom = t->GetData();
    int topInk = 0, bottomInk = 0;
    for (int x = 0; x < w; ++x)
    {
        topInk += top[x] > 128;
        bottomInk += bottom[x] > 128;
    }
    EXPECT_GT(topInk, bottomInk);
    EXPECT_LT(face->GetGlyphOffset('T').y, 0);
    EXPECT_EQ(face->GetGlyphBitmap('T' + 256), t);

    // A second request is the cached face.
    Resource<FontFace, ResourceTypeFontFace> again(&proxy, String("sans.ttf:12:bold"));
    EXPECT_EQ(face, again.Get());
}

TEST_F(FontLoading, ReportsItsErrors)
{
    EXPECT_EQ("You must specify both filename and fontsize (ex. \"verdana.ttf:12\")", LoadError("sans.ttf"));
    EXPECT_EQ("Unknown file format", LoadError("broken.ttf:12"));
    EXPECT_EQ("Unable to convert string to integer", LoadError("sans.ttf:big"));
    EXPECT_NE("", LoadError("missing.ttf:12"));
}

namespace
{
// A bitmap font of one 8-pixel strike in BDF, whose glyphs FreeType renders one bit per pixel: 'A' is
// eight pixels wide, 'W' ten, so that its rows take two bytes.
const char* const kMonoFont = R"(STARTFONT 2.1
FONT -korvan-test-medium-r-normal--8-80-75-75-c-100-iso8859-1
SIZE 8 75 75
FONTBOUNDINGBOX 10 8 0 -1
STARTPROPERTIES 2
FONT_ASCENT 7
FONT_DESCENT 1
ENDPROPERTIES
CHARS 2
STARTCHAR A
ENCODING 65
SWIDTH 500 0
DWIDTH 9 0
BBX 8 3 0 -1
BITMAP
81
7E
18
ENDCHAR
STARTCHAR W
ENCODING 87
SWIDTH 600 0
DWIDTH 11 0
BBX 10 2 1 2
BITMAP
FFC0
8040
ENDCHAR
ENDFONT
)";

// Rows top first, as text: '#' a set pixel.
std::vector<std::string> Rows(Bitmap2D* bitmap)
{
    std::vector<std::string> rows;
    for (int y = bitmap->GetHeight() - 1; y >= 0; --y)
    {
        std::string row;
        for (int x = 0; x < bitmap->GetWidth(); ++x)
        {
            const unsigned char value = bitmap->GetData()[y * bitmap->GetWidth() + x];
            EXPECT_TRUE(value == 0 || value == 255) << value;
            row += value ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

uint32_t BigEndian(const Bytes& b, size_t at, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | b[at + i];
    return value;
}
} // namespace

TEST_F(FontLoading, OneBitGlyphsBecomeFullCoverageBytes)
{
    std::string bdf(kMonoFont);
    files->files["mono.bdf"] = Bytes(bdf.begin(), bdf.end());
    Resource<FontFace, ResourceTypeFontFace> font(&proxy, String("mono.bdf:8"));
    FontFace* face = font.Get();
    EXPECT_EQ((std::vector<std::string>{"#......#", ".######.", "...##..."}),
              Rows(face->GetGlyphBitmap('A')));
    EXPECT_EQ((std::vector<std::string>{"##########", "#........#"}), Rows(face->GetGlyphBitmap('W')));
    EXPECT_EQ(9, face->GetAdvance('A'));
    EXPECT_EQ(11, face->GetAdvance('W'));
    EXPECT_EQ(0, face->GetGlyphOffset('A').x);
    EXPECT_EQ(-2, face->GetGlyphOffset('A').y);
    EXPECT_EQ(1, face->GetGlyphOffset('W').x);
    EXPECT_EQ(-4, face->GetGlyphOffset('W').y);
}

// A glyph FreeType cannot load gets an empty bitmap and no advance, not what the slot held from the code
// before it.
TEST_F(FontLoading, AGlyphThatFailsToLoadIsEmpty)
{
    Bytes sans = files->files["sans.ttf"];
    size_t head = 0, loca = 0, glyf = 0;
    for (uint32_t t = 0, count = BigEndian(sans, 4, 2); t < count; ++t)
    {
        const size_t record = 12 + 16 * t;
        const std::string tag(sans.begin() + record, sans.begin() + record + 4);
        const size_t offset = BigEndian(sans, record + 8, 4);
        if (tag == "head")
            head = offset;
        else if (tag == "loca")
            loca = offset;
        else if (tag == "glyf")
            glyf = offset;
    }
    ASSERT_TRUE(head && loca && glyf);
    // The glyph of 'A', found through FreeType's own character map.
    FT_Library library = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    FT_Face probe = nullptr;
    ASSERT_EQ(0, FT_New_Memory_Face(library, sans.data(), static_cast<FT_Long>(sans.size()), 0, &probe));
    const FT_UInt index = FT_Get_Char_Index(probe, 'A');
    FT_Done_Face(probe);
    FT_Done_FreeType(library);
    ASSERT_NE(0u, index);
    const bool longOffsets = BigEndian(sans, head + 50, 2) == 1;
    const size_t glyph = glyf + (longOffsets ? BigEndian(sans, loca + 4 * index, 4)
                                             : 2 * BigEndian(sans, loca + 2 * index, 2));
    // More contours than the glyph's bytes can hold.
    sans[glyph] = 0x70;
    sans[glyph + 1] = 0x00;
    files->files["damaged.ttf"] = sans;

    Resource<FontFace, ResourceTypeFontFace> font(&proxy, String("damaged.ttf:12"));
    FontFace* face = font.Get();
    ASSERT_NE(nullptr, face->GetGlyphBitmap('A'));
    EXPECT_EQ(0, face->GetGlyphBitmap('A')->GetWidth());
    EXPECT_EQ(0, face->GetGlyphBitmap('A')->GetHeight());
    EXPECT_EQ(0, face->GetAdvance('A'));
    EXPECT_EQ(0, face->GetGlyphOffset('A').x);
    EXPECT_EQ(0, face->GetGlyphOffset('A').y);
    // Its neighbours load as they are.
    for (int code : {'@', 'B'})
    {
        SCOPED_TRACE(code);
        EXPECT_GT(face->GetGlyphBitmap(code)->GetWidth(), 0);
        EXPECT_GT(face->GetAdvance(code), 0);
    }
}
