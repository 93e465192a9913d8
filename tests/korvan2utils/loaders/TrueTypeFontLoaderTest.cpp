// The TrueType font loader on the DejaVu fonts: metrics, glyph bitmaps bottom row first, and its errors.
#include "korvan2utils/loaders/TrueTypeFontLoader.h"

#include "ImageFixtures.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/resources/FileOpener.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/typography/FontFace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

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
