// The texture, shader and program services on the engine's Direct3D 9 device (headless): texture levels and
// cube faces read back from the device hold the bitmaps they were loaded from, programs compile from
// descriptors, and the device's own refusals reach the caller.
#include "korvan2utils/loaders/PNGLoader.h"
#include "korvan2utils/loaders/ProgramLoader.h"
#include "korvan2utils/loaders/ShaderLoader.h"
#include "korvan2utils/loaders/TextLoader.h"
#include "korvan2utils/loaders/Texture2DLoader.h"
#include "korvan2utils/loaders/TextureCubeLoader.h"
#include "korvan2utils/loaders/TextureLoader.h"

#include "../../korvan/graphics/EngineDrawing.h"
#include "../../korvan/graphics/TestWindows.h"
#include "ImageFixtures.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/resources/FileOpener.h"
#include "korvan2utils/resources/Resource.h"

#include <gtest/gtest.h>

using namespace KorvanTest;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Loaders;

namespace
{

// A picture whose every pixel differs from the others and from those of other seeds.
Bytes Picture(int width, int height, int seed)
{
    // Each channel value is seed * 50 + x * 13 + y * 7 + c * 3, so with seed 1 the pixel (0,0) is
    // 50, 53, 56 and its right neighbour 63, 66, 69. The cast keeps the low eight bits: seed 8
    // starts at 400, stored as 144.
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y)
    {
        Bytes row;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row.push_back(static_cast<unsigned char>(seed * 50 + x * 13 + y * 7 + c * 3));
        rows.push_back(row);
    }
    return WritePng({width, height, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
}

// The fixture wires the loaders as services of one ResourceProxy over an in-memory file system and
// a real device, so a test only has to ask the proxy for a descriptor and compare what comes back.
class LoadersOnDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = TestWindows::Make(8, 8);
        // A fatal failure here leaves SetUp at once. GoogleTest then skips the test body but still
        // runs TearDown, which is why window and proxy start as null and are checked there.
        ASSERT_NE(nullptr, window);
        Managed<Graphics::Device::Factory> factory(Graphics::DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, Graphics::DepthStencilFormatD24S8, 0, 0);
        proxy = new ResourceProxy();
        proxy->SetGraphicsDevice(device.Get());
        files = new MemoryFileSystem();
        proxy->SetFileSystem(files);
        // The test gives up its own reference but goes on using the raw pointer below, so from
        // here on the files live only as long as the proxy holds them.
        files->Release();
        // One request can pass through several services: a program descriptor reaches
        // ProgramLoader, which asks the proxy for shaders from ShaderLoader. The list names its
        // element type because the pointers are of different classes and could not be deduced.
        for (ResourceProxy::Service* service : std::initializer_list<ResourceProxy::Service*>{
                 new FileOpener(), new PNGLoader(), new ProgramLoader(), new ShaderLoader(), new TextLoader(),
                 new TextureLoader(), new Texture2DLoader(), new TextureCubeLoader()})
        {
            proxy->AddService(service);
            service->Release();
        }
        files->files["a.png"] = Picture(4, 2, 1);
        // Half of a.png in both directions, the size of its mip level 1, so a list of the two is
        // well formed in its dimensions.
        files->files["b.png"] = Picture(2, 1, 2);
        int seed = 3;
        // Seeds 3 to 8 give the six faces different contents, so a face loaded into the wrong slot
        // fails the comparison.
        for (const char* face : {"px", "py", "pz", "nx", "ny", "nz"})
            files->files[std::string("sky") + face + ".png"] = Picture(4, 4, seed++);
        files->files["prog.cg"] =
            Bytes(EngineDrawing::kSource, EngineDrawing::kSource + std::strlen(EngineDrawing::kSource));
        files->files["broken.cg"] = Text("float4 psMain() : COLOR { return undefined; }");
    }

    void TearDown() override
    {
        if (proxy)
            proxy->Release();
        // The handle would otherwise let go only when the fixture is destroyed, after the window
        // has been released below.
        device = nullptr;
        if (window)
            window->Release();
    }

    static Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

    // The surface's pixels against the bitmap's rows, memory row 0 first on both.
    void ExpectSameAs(Graphics::Surface* surface, const char* bitmapName)
    {
        SCOPED_TRACE(bitmapName);
        // The expected pixels come from the same proxy under the same file name, so the surface is
        // compared with the decoded bitmap and not with the formula in Picture.
        Resource<Bitmap2D, ResourceTypeBitmap2D> bitmap(proxy, String(bitmapName));
        std::vector<uint32_t> pixels = EngineDrawing::Read(device.Get(), surface);
        int width = bitmap.Get()->GetWidth();
        // Guards the indexing below. A fatal assertion in a helper returns from the helper alone,
        // and the calling test carries on with its next surface.
        ASSERT_EQ(static_cast<size_t>(width * bitmap.Get()->GetHeight()), pixels.size());
        for (int y = 0; y < bitmap.Get()->GetHeight(); ++y)
            for (int x = 0; x < width; ++x)
            {
                std::vector<int> p = PixelAt(bitmap.Get(), x, y);
                // PixelAt gives red, green, blue, alpha, while the device's pixel has alpha in the
                // top byte. For a.png at x 0 in memory row 0, the picture's bottom row, 57, 60,
                // 63, 255 becomes 0xFF393C3F. Alpha is cast first because 255 shifted by 24 does
                // not fit a signed int.
                uint32_t expected = (static_cast<uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
                ASSERT_EQ(expected, pixels[static_cast<size_t>(y) * width + x]) << x << "," << y;
            }
    }

    // Returns the exception's text, or an empty string when the object loads, so an unexpected
    // success fails the caller's comparison.
    std::string LoadError(ResourceType type, const char* descriptor)
    {
        try
        {
            Managed<Object> object(proxy->Get(type, String(descriptor)));
        }
        catch (Exception& e)
        {
            return e.GetMessage().GetCString();
        }
        return "";
    }

    Window* window = nullptr;
    Managed<Graphics::Device> device;
    // Destroyed before the device and its window, as the application does, so that cached shaders and
    // textures go while their context exists.
    ResourceProxy* proxy = nullptr;
    MemoryFileSystem* files;
};

TEST_F(LoadersOnDevice, ATextureHoldsItsBitmapAndTheDeviceRefusesUploadedMipLevels)
{
    Resource<Graphics::Texture2D, ResourceTypeTexture2D> single(proxy, String("a.png"));
    EXPECT_EQ(4, single.Get()->GetWidth());
    EXPECT_EQ(2, single.Get()->GetHeight());
    EXPECT_EQ(Graphics::PixelFormatRGBA8, single.Get()->GetFormat());
    ExpectSameAs(single.Get()->GetSurface(0), "a.png");

    // This device generates every texture's mip chain itself and exposes level 0 alone: a list of level
    // bitmaps fails at the first level above 0.
    EXPECT_EQ("Descriptor 'a.png;b.png' could not be converted to an object: \n"
              "Texture2DLoader: Error locking the texture\n",
              LoadError(ResourceTypeTexture2D, "a.png;b.png"));
}

TEST_F(LoadersOnDevice, CubeFacesHoldTheirBitmapsInBothDescriptorForms)
{
    const char* faces[] = {"skypx.png", "skypy.png", "skypz.png", "skynx.png", "skyny.png", "skynz.png"};
    Resource<Graphics::Texture, ResourceTypeTexture> pattern(proxy, String("sky*.png"));
    // Must hold before the cast below, since the general texture type does not say which kind the
    // pattern produced.
    ASSERT_EQ(Graphics::TextureTypeCube, pattern.Get()->GetType());
    Graphics::TextureCube* cube = static_cast<Graphics::TextureCube*>(pattern.Get());
    EXPECT_EQ(4, cube->GetSize());
    for (int f = 0; f < 6; ++f)
        ExpectSameAs(cube->GetSurface(static_cast<Graphics::CubeFace>(f), 0), faces[f]);

    // The list is written in reverse, so face 0 must hold skynz.png, which is faces[5]. This
    // proves that the position in the list, not the file name, picks the face.
    Resource<Graphics::TextureCube, ResourceTypeTextureCube> listed(
        proxy, String("skynz.png#skyny.png#skynx.png#skypz.png#skypy.png#skypx.png"));
    for (int f = 0; f < 6; ++f)
        ExpectSameAs(listed.Get()->GetSurface(static_cast<Graphics::CubeFace>(f), 0), faces[5 - f]);
}

TEST_F(LoadersOnDevice, ProgramsCompileFromDescriptorsAndTheDeviceRefusalsPassOn)
{
    Resource<Graphics::Program, ResourceTypeProgram> textured(proxy, String("prog.cg"));
    EXPECT_GT(textured.Get()->GetParameterCount(), 0);
    Resource<Graphics::Program, ResourceTypeProgram> solid(proxy, String("prog.cg;prog.cg:psSolid"));
    // Both handles are still alive, so different pointers mean two separate programs, although
    // both descriptors use the same file.
    EXPECT_NE(textured.Get(), solid.Get());

    // The device has no geometry stage: a descriptor that names one fails with the device's error.
    std::string geometry = LoadError(ResourceTypeProgram, "prog.cg;prog.cg;prog.cg:gsMain");
    EXPECT_EQ(0u,
              geometry.find("Descriptor 'prog.cg;prog.cg;prog.cg:gsMain' could not be converted to an "
                            "object: \nProgramLoader: Descriptor 'prog.cg:gsMain' could not be converted to "
                            "an object: \nShaderLoader: "))
        << geometry;
    std::string broken = LoadError(ResourceTypePixelShader, "broken.cg");
    EXPECT_EQ(0u, broken.find("Descriptor 'broken.cg' could not be converted to an object: \nShaderLoader: "))
        << broken;
    // The prefix checked above is 75 characters long, so a size over 80 needs further text after
    // it.
    EXPECT_GT(broken.size(), 80u) << "the compiler's message comes with it";
}

} // namespace
