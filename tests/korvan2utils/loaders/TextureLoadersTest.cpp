// The texture services on a recording device: 2D textures from one bitmap or a list of mip levels, cube
// textures in the pattern and the face form, the general texture type, and every refusal.
#include "korvan2utils/loaders/Texture2DLoader.h"
#include "korvan2utils/loaders/TextureCubeLoader.h"
#include "korvan2utils/loaders/TextureLoader.h"

#include "RecordingGraphicsDevice.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/resources/Resource.h"

#include <gtest/gtest.h>

#include <map>

using namespace KorvanTest;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Loaders;

namespace
{

struct BitmapSpec
{
    int width, height;
    Graphics::PixelFormat format;
};

// Bitmaps by name, each filled with bytes that tell it apart from every other.
class BitmapTable : public ResourceProxy::Service
{
public:
    // Looked up at load time, so tests can add entries after the service has been registered.
    std::map<std::string, BitmapSpec> bitmaps;

    // Builds a new bitmap from the table entry on each call and fills it with the pattern of its
    // name. An unknown name throws, which is how the tests produce a missing picture.
    Object* Load(ResourceType, String descriptor, ResourceProxy*) override
    {
        auto it = bitmaps.find(descriptor.GetCString());
        if (it == bitmaps.end())
            throw Exception(String("no bitmap ") + descriptor);
        const BitmapSpec& spec = it->second;
        Bitmap2D* bitmap = new Bitmap2D(spec.width, spec.height, spec.format);
        // The byte count of the whole bitmap, so the loop fills it to the last byte and an
        // upload's end can be checked as well as its start.
        int size = Bitmap2D::GetBlockSize(spec.width, spec.height, Bitmap2D::GetBytesPerPixel(spec.format));
        for (int i = 0; i < size; ++i)
            bitmap->GetData()[i] = Fill(it->first, i);
        return bitmap;
    }
    // Offers bitmaps only, so texture requests go to the loaders under test, which then come back
    // here for their pictures.
    void GetSupportedTypes(Array<ResourceType>* types) override { types->Add(ResourceTypeBitmap2D); }
    String GetName() override { return "BitmapTable"; }

    // The expected byte at index i: a start value from the name plus i * 31, cut to eight bits.
    // For i = 31 the offset is 961, which leaves 193. As 31 is odd, the values repeat only after
    // 256 bytes, so a shifted copy or a wrong length is likely to show.
    static unsigned char Fill(const std::string& name, int i)
    {
        return static_cast<unsigned char>(std::hash<std::string>()(name) + i * 31);
    }
};

// Connects the three texture loaders to a bitmap table through a proxy, with no files or image
// decoders involved.
class TextureLoaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Goes through the same add-and-release loop as the loaders, so afterwards the proxy holds
        // the table and this pointer is borrowed.
        table = new BitmapTable();
        for (ResourceProxy::Service* service : std::initializer_list<ResourceProxy::Service*>{
                 table, new TextureLoader(), new Texture2DLoader(), new TextureCubeLoader()})
        {
            proxy.AddService(service);
            service->Release();
        }
        device = new RecordingGraphicsDevice();
        proxy.SetGraphicsDevice(device);
        device->Release();
        // Provides a complete sky cube, 8x8 for level 0 and 4x4 for level 1, named so that
        // "sky*.png" and "sky*_1.png" reach all six faces.
        for (const char* face : {"px", "py", "pz", "nx", "ny", "nz"})
        {
            table->bitmaps[std::string("sky") + face + ".png"] = {8, 8, Graphics::PixelFormatRGBA8};
            table->bitmaps[std::string("sky") + face + "_1.png"] = {4, 4, Graphics::PixelFormatRGBA8};
        }
    }

    // Gives the error text of a load, or an empty string if it went through, in which case the
    // object is released again.
    std::string LoadError(ResourceType type, const char* descriptor)
    {
        try
        {
            Managed<Object> object(proxy.Get(type, String(descriptor)));
        }
        catch (Exception& e)
        {
            return e.GetMessage().GetCString();
        }
        return "";
    }

    // Identifies an upload by its face, level and flag, and its source bitmap by the first and
    // last byte. The full contents are not compared.
    static void ExpectUpload(const Upload& upload, int face, int level, const std::string& bitmap, bool mips)
    {
        SCOPED_TRACE(bitmap);
        EXPECT_EQ(face, upload.face);
        EXPECT_EQ(level, upload.level);
        EXPECT_EQ(mips, upload.generateMips);
        // Must be fatal: front() and back() below are undefined on an empty vector.
        ASSERT_FALSE(upload.pixels.empty());
        EXPECT_EQ(BitmapTable::Fill(bitmap, 0), upload.pixels.front());
        // The index of the last byte comes from the recorded size, which LevelBytes computed from
        // the texture and not from the bitmap.
        EXPECT_EQ(BitmapTable::Fill(bitmap, static_cast<int>(upload.pixels.size()) - 1),
                  upload.pixels.back());
    }

    ResourceProxy proxy;
    BitmapTable* table;
    RecordingGraphicsDevice* device;
};

TEST_F(TextureLoaders, ASingleBitmapGetsItsMipChainGeneratedAndAListSuppliesEveryLevel)
{
    table->bitmaps["a.png"] = {8, 4, Graphics::PixelFormatRGBA8};
    table->bitmaps["b.png"] = {4, 2, Graphics::PixelFormatRGBA8};
    table->bitmaps["c.png"] = {2, 1, Graphics::PixelFormatRGBA8};
    table->bitmaps["l.png"] = {5, 3, Graphics::PixelFormatLuminance8};

    // One bitmap gives one upload with the mip flag set. The 5x3 size also shows that sides need
    // not be powers of two.
    Resource<Graphics::Texture2D, ResourceTypeTexture2D> single(&proxy, String("l.png"));
    RecordedTexture2D* one = static_cast<RecordedTexture2D*>(single.Get());
    EXPECT_EQ(5, one->width);
    EXPECT_EQ(3, one->height);
    EXPECT_EQ(Graphics::PixelFormatLuminance8, one->format);
    ASSERT_EQ(1u, one->uploads.size());
    ExpectUpload(one->uploads[0], 0, 0, "l.png", true);

    // A list gives one upload per bitmap with the flag off, as the levels are supplied. The chain
    // may stop early: this one ends at 2x1 without a 1x1 level.
    Resource<Graphics::Texture2D, ResourceTypeTexture2D> list(&proxy, String("a.png;b.png;c.png"));
    RecordedTexture2D* levels = static_cast<RecordedTexture2D*>(list.Get());
    EXPECT_EQ(8, levels->width);
    EXPECT_EQ(4, levels->height);
    ASSERT_EQ(3u, levels->uploads.size());
    ExpectUpload(levels->uploads[0], 0, 0, "a.png", false);
    ExpectUpload(levels->uploads[1], 0, 1, "b.png", false);
    ExpectUpload(levels->uploads[2], 0, 2, "c.png", false);
}

// Each level must have the size and format that the upload assumes, because SetData receives no
// byte count and would read a wrong bitmap as if it fitted.
TEST_F(TextureLoaders, MipLevelsThatTheUploadWouldMisreadAreRefused)
{
    table->bitmaps["a.png"] = {8, 4, Graphics::PixelFormatRGBA8};
    table->bitmaps["big.png"] = {8, 4, Graphics::PixelFormatRGBA8};
    table->bitmaps["grey.png"] = {4, 2, Graphics::PixelFormatLuminance8};
    // An 8x4 texture has the levels 8x4, 4x2, 2x1 and 1x1, numbered 0 to 3. The first one.png in
    // the long list is thus accepted as level 3, and the second is refused as level 4.
    table->bitmaps["one.png"] = {1, 1, Graphics::PixelFormatRGBA8};
    table->bitmaps["b.png"] = {4, 2, Graphics::PixelFormatRGBA8};
    table->bitmaps["c.png"] = {2, 1, Graphics::PixelFormatRGBA8};
    struct Case
    {
        const char* descriptor;
        const char* message;
    } cases[] = {
        {"a.png;big.png", "Invalid resolutions in bitmap: big.png (Mip level 1 must be 4x2)"},
        {"a.png;grey.png",
         "Invalid pixel format in bitmap: grey.png (All levels must have the pixel format of "
         "the first)"},
        {"a.png;b.png;c.png;one.png;one.png",
         "Invalid resolutions in bitmap: one.png (The texture has no mip level 4)"},
        {"a.png;missing.png", "Descriptor 'missing.png' could not be converted to an object: \n"
                              "BitmapTable: no bitmap missing.png\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.descriptor);
        // The proxy adds the descriptor line and the loader's name around the message. The row for
        // the missing bitmap carries a wrapped message of its own inside, so it ends in two line
        // breaks.
        EXPECT_EQ("Descriptor '" + std::string(c.descriptor) + "' could not be converted to an object: \n" +
                      "Texture2DLoader: " + c.message + "\n",
                  LoadError(ResourceTypeTexture2D, c.descriptor));
    }
}

// Checks both ways to name the six faces and the order in which their levels are uploaded.
TEST_F(TextureLoaders, CubeFacesComeFromPatternsOrFaceLists)
{
    // The order matters: the position in this list is the face number that the star in the pattern
    // is expected to stand for.
    const char* faces[] = {"px", "py", "pz", "nx", "ny", "nz"};
    Resource<Graphics::TextureCube, ResourceTypeTextureCube> pattern(&proxy, String("sky*.png"));
    RecordedTextureCube* cube = static_cast<RecordedTextureCube*>(pattern.Get());
    EXPECT_EQ(8, cube->edge);
    ASSERT_EQ(6u, cube->uploads.size());
    for (int f = 0; f < 6; ++f)
        ExpectUpload(cube->uploads[f], f, 0, std::string("sky") + faces[f] + ".png", true);

    // A star pattern per level. The uploads are grouped by face and not by level, so face f owns
    // entries 2f and 2f + 1; for f = 3 these are 6 and 7, skynx.png and skynx_1.png.
    Resource<Graphics::TextureCube, ResourceTypeTextureCube> levels(&proxy, String("sky*.png;sky*_1.png"));
    cube = static_cast<RecordedTextureCube*>(levels.Get());
    ASSERT_EQ(12u, cube->uploads.size());
    for (int f = 0; f < 6; ++f)
    {
        ExpectUpload(cube->uploads[2 * f], f, 0, std::string("sky") + faces[f] + ".png", false);
        ExpectUpload(cube->uploads[2 * f + 1], f, 1, std::string("sky") + faces[f] + "_1.png", false);
    }

    // Face form: +x, +y, +z, -x, -y, -z; one face with a level list of its own.
    Resource<Graphics::TextureCube, ResourceTypeTextureCube> listed(
        &proxy, String("skynz.png#skyny.png;skyny_1.png#skynx.png#skypz.png#skypy.png#skypx.png"));
    // The pictures are listed in reverse of their names, so it is the position between the #
    // signs, not the name, that decides the face.
    cube = static_cast<RecordedTextureCube*>(listed.Get());
    ASSERT_EQ(7u, cube->uploads.size());
    ExpectUpload(cube->uploads[0], 0, 0, "skynz.png", true);
    ExpectUpload(cube->uploads[1], 1, 0, "skyny.png", false);
    ExpectUpload(cube->uploads[2], 1, 1, "skyny_1.png", false);
    // The second face takes two uploads, which makes seven in total and moves the last face to
    // index 6. The mip flag is decided per face: off for the face with a list, on for those with a
    // single bitmap.
    ExpectUpload(cube->uploads[6], 5, 0, "skypx.png", true);
}

TEST_F(TextureLoaders, CubeDescriptorsAndFacesThatDoNotFitAreRefused)
{
    table->bitmaps["wide.png"] = {16, 8, Graphics::PixelFormatRGBA8};
    table->bitmaps["small.png"] = {4, 4, Graphics::PixelFormatRGBA8};
    // Same size as the sky faces, so only the pixel format can be the reason for its refusal.
    table->bitmaps["grey.png"] = {8, 8, Graphics::PixelFormatLuminance8};
    struct Case
    {
        // Names such as 2 or 3 are not in the table, so a row that reports a different reason also
        // shows that faces are checked as they are loaded, before the later ones are asked for.
        const char* descriptor;
        // The first three rows break the pattern form, which needs exactly one star in each level:
        // two stars, none, and none in the second level. The fourth has five faces where six are
        // required.
        const char* message;
    } cases[] = {
        {"a*b*c.png", "Not a valid TextureCube descriptor"},
        {"sky.png", "Not a valid TextureCube descriptor"},
        {"sky*.png;sky.png", "Not a valid TextureCube descriptor"},
        {"1#2#3#4#5", "Invalid number of faces specified in the descriptor. (Must be 6 faces)"},
        {"wide.png#2#3#4#5#6", "Invalid resolutions in bitmap: wide.png (Width and height must be equal)"},
        {"skypx.png#small.png#3#4#5#6",
         "Invalid resolutions in bitmap: small.png (All bitmaps must have equal resolutions)"},
        {"skypx.png#skypy.png;skypz.png#3#4#5#6",
         "Invalid resolutions in bitmap: skypz.png (Mip level 1 must be 4x4)"},
        {"skypx.png#grey.png#3#4#5#6",
         "Invalid pixel format in bitmap: grey.png (All bitmaps must have the same pixel format)"},
        {"skypx.png##skypz.png#skynx.png#skyny.png#skynz.png",
         "Descriptor '' could not be converted to an object: \nBitmapTable: no bitmap \n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.descriptor);
        EXPECT_EQ("Descriptor '" + std::string(c.descriptor) + "' could not be converted to an object: \n" +
                      "TextureCubeLoader: " + c.message + "\n",
                  LoadError(ResourceTypeTextureCube, c.descriptor));
    }
}

// The general loader tries each texture type in turn with the same descriptor and takes the first
// that loads.
TEST_F(TextureLoaders, TheGeneralTypeTriesTwoDimensionsThenACubeThenAVolume)
{
    table->bitmaps["a.png"] = {8, 4, Graphics::PixelFormatRGBA8};
    Resource<Graphics::Texture, ResourceTypeTexture> flat(&proxy, String("a.png"));
    EXPECT_EQ(Graphics::TextureType2D, flat.Get()->GetType());
    // The table has no bitmap literally called "sky*.png", so the 2D attempt fails and the cube
    // loader gets its turn.
    Resource<Graphics::Texture, ResourceTypeTexture> sky(&proxy, String("sky*.png"));
    EXPECT_EQ(Graphics::TextureTypeCube, sky.Get()->GetType());
    // The cube is the one cached under its own type.
    Resource<Graphics::TextureCube, ResourceTypeTextureCube> cube(&proxy, String("sky*.png"));
    // Both sides are cast to Object so that pointers of different static types can be compared for
    // identity.
    EXPECT_EQ(static_cast<Object*>(cube.Get()), static_cast<Object*>(sky.Get()));

    // When all attempts fail, each error is listed under its type. No service for volume textures
    // is registered in SetUp, which explains the last section.
    EXPECT_EQ("Descriptor 'gone.png' could not be converted to an object: \n"
              "TextureLoader: Could not be loaded as a texture: \n"
              "Texture2D: \n"
              "Descriptor 'gone.png' could not be converted to an object: \n"
              "Texture2DLoader: Descriptor 'gone.png' could not be converted to an object: \n"
              "BitmapTable: no bitmap gone.png\n\n"
              "TextureCube: \n"
              "Descriptor 'gone.png' could not be converted to an object: \n"
              "TextureCubeLoader: Not a valid TextureCube descriptor\n"
              "Texture3D: \n"
              "No service could load the given type\n",
              LoadError(ResourceTypeTexture, "gone.png"));
}

TEST_F(TextureLoaders, WithoutADeviceNothingIsMade)
{
    // The pictures requested below are all in the table, so the absent device is the only thing
    // that can stop either loader.
    proxy.SetGraphicsDevice(nullptr);
    EXPECT_EQ("Descriptor 'sky*.png' could not be converted to an object: \n"
              "TextureCubeLoader: ResoruceProxy: No GraphicsDevice set\n",
              LoadError(ResourceTypeTextureCube, "sky*.png"));
    EXPECT_EQ("Descriptor 'skypx.png' could not be converted to an object: \n"
              "Texture2DLoader: ResoruceProxy: No GraphicsDevice set\n",
              LoadError(ResourceTypeTexture2D, "skypx.png"));
}

} // namespace
