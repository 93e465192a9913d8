// The four picture services behind the resource proxy, registered in the engine's order (so the Radiance
// decoder is asked first and JPEG last): each file reaches its own decoder through the one cached stream.
#include "korvan2utils/loaders/HDRLoader.h"
#include "korvan2utils/loaders/JPEGLoader.h"
#include "korvan2utils/loaders/PNGLoader.h"
#include "korvan2utils/loaders/TGALoader.h"

#include "ImageFixtures.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/resources/FileOpener.h"
#include "korvan2utils/resources/Resource.h"

#include <gtest/gtest.h>

using namespace KorvanTest;
using namespace Korvan::Utils::Loaders;

namespace
{

// Gives each test a fresh proxy with the services registered and an empty in-memory file system. A
// test puts its bytes into files->files under a name and then loads that name through the proxy.
class ImageServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files = new MemoryFileSystem();
        proxy.SetFileSystem(files);
        files->Release(); // the proxy holds its own reference
        // The list's type is spelled out because pointers to different classes give no common type
        // to deduce. A service added later is asked earlier, so reordering the list changes which
        // decoder sees a file first.
        for (ResourceProxy::Service* service : std::initializer_list<ResourceProxy::Service*>{
                 new FileOpener(), new JPEGLoader(), new PNGLoader(), new TGALoader(), new HDRLoader()})
        {
            proxy.AddService(service);
            service->Release();
        }
    }

    // Constructing the resource is enough to load it, so the message is caught here. An empty
    // string means that the load succeeded.
    std::string LoadError(const char* name)
    {
        try
        {
            Resource<Bitmap2D, ResourceTypeBitmap2D> bitmap(&proxy, String(name));
        }
        catch (Exception& e)
        {
            return e.GetMessage().GetCString();
        }
        return "";
    }

    ResourceProxy proxy;
    // Not an owning pointer once SetUp has released it: it stays valid only while the proxy keeps
    // its reference.
    MemoryFileSystem* files;
};

} // namespace

TEST_F(ImageServices, EveryFormatReachesItsDecoderFromTheStartOfTheCachedStream)
{
    files->files["a.png"] = WritePng({1, 1, PNG_COLOR_TYPE_RGB, 8, false, {{10, 20, 30}}, {}, {}});
    files->files["b.jpg"] = WriteJpeg(8, 8, 3, std::vector<Bytes>(8, Bytes(24, 128)));
    // TGA stores blue first, so the bytes 3 2 1 are expected back as red 1, green 2, blue 3, with
    // an opaque alpha added.
    files->files["c.tga"] = Join(TgaHeader(2, 1, 1, 24), {3, 2, 1});
    files->files["d.hdr"] = WriteHdr(1, 1, {{5, 6, 7, 8}});
    files->files["e.jpg"] = WriteJpeg(8, 8, 1, std::vector<Bytes>(8, Bytes(8, 90)));
    struct Case
    {
        const char* name;
        int width;
        std::vector<int> pixel;
        // Zero for the formats that keep samples exactly; JPEG is lossy and may be off by up to 3.
        int tolerance;
    } cases[] = {
        {"a.png", 1, {10, 20, 30, 255}, 0}, {"b.jpg", 8, {128, 128, 128, 255}, 3},
        {"c.tga", 1, {1, 2, 3, 255}, 0},    {"d.hdr", 1, {5, 6, 7, 8}, 0},
        {"e.jpg", 8, {90, 90, 90, 255}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Resource<Bitmap2D, ResourceTypeBitmap2D> bitmap(&proxy, String(c.name));
        ASSERT_EQ(c.width, bitmap.Get()->GetWidth());
        // Each picture has a single colour, so the first pixel in memory will do whichever row a
        // decoder stores first.
        std::vector<int> pixel = PixelAt(bitmap.Get(), 0, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.pixel[i], pixel[i], c.tolerance);
    }
}

TEST_F(ImageServices, AFileNoDecoderTakesListsEveryServicesReason)
{
    files->files["x.bin"] = {'n', 'o', 't',  ' ', 'a', 'n', ' ', 'i', 'm', 'a',
                             'g', 'e', '\n', 0,   0,   0,   0,   0,   0,   0};
    // The whole text is compared, so a changed message or registration order in SetUp fails here.
    // FileOpener adds no line of its own.
    EXPECT_EQ("Descriptor 'x.bin' could not be converted to an object: \n"
              "HDRLoader: Not a valid #?RADIANCE HDR file\n"
              "TGALoader: Not a TGA file\n"
              "PNGLoader: Not a PNG file\n"
              "JPEGLoader: Not a JPG file\n",
              LoadError("x.bin"));
}
