// 2D, cube and volume textures of the Direct3D 9 backend against the recording device: creation by format,
// uploads into locked levels with their pitch, mipmaps, level surfaces and the failures of each.
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"
#include "korvan/graphics/d3d9/D3D9Texture2D.h"
#include "korvan/graphics/d3d9/D3D9Texture3D.h"
#include "korvan/graphics/d3d9/D3D9TextureCube.h"
#include "tests/korvan/graphics/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;
using Strings = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

namespace
{
// Both checks are EXPECT macros, so a wrong text does not hide a wrong code: the two are reported
// together.
void ExpectError(const Exception& e, const char* message, int code)
{
    EXPECT_STREQ(message, e.GetMessage().GetCString());
    EXPECT_EQ(code, e.GetCode());
}

// Calls f and passes only if a Korvan Exception with this text and code leaves it. The failure
// after f() is reached only when f returns normally. An exception of another type is not caught
// here and goes on to the test framework, which reports it as a failure of the test.
template <typename F> void ExpectThrows(F f, const char* message, int code)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception, expected " << message;
    }
    catch (const Exception& e)
    {
        ExpectError(e, message, code);
    }
}

// The bytes of a locked level row by row, without the padding after each row.
Bytes Rows(const Testing::LockedMemory& memory, int rows, int rowBytes)
{
    Bytes out;
    // Row y starts at y * pitch, not at y * rowBytes. With a pitch of 12 and rows of 8 bytes, row
    // 1 is bytes 12 to 19 and bytes 8 to 11 are skipped. Nothing checks the range, so the memory
    // must hold at least (rows - 1) * pitch + rowBytes bytes.
    for (int y = 0; y < rows; ++y)
        out.insert(out.end(), memory.bytes.begin() + y * memory.pitch,
                   memory.bytes.begin() + y * memory.pitch + rowBytes);
    return out;
}

// Gives 1, 2, 3 and so on, so a row that is shifted, swapped or left out changes the comparison.
// The values are distinct up to 256 bytes (i = 255 wraps to 0); the tests here ask for 64 at most.
Bytes Counting(size_t count)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(i + 1);
    return bytes;
}
} // namespace

// Every case creates one texture of each kind on a fresh device and compares the recorded calls
// with three texts. A text holds the sizes, then the level count, usage, format and pool. The
// renderable RGBA8 texture gives "8 4 0 1025 21 0": usage 1024 + 1, format 21 and pool 0. A cube
// has one size, a volume three.
TEST(TextureTest, CreationChoosesFormatUsageAndPoolForEveryKind)
{
    struct Case
    {
        PixelFormat format;
        bool renderable;
        const char* texture2D;
        const char* cube;
        const char* volume;
    };
    // Usage 1024 is automatic mipmaps, 1 render target; pool 1 managed, 0 default. Level count 0: the chain.
    const Case cases[] = {
        {PixelFormatRGBA8, false, "CreateTexture 8 4 0 1024 21 1", "CreateCubeTexture 8 0 1024 21 1",
         "CreateVolumeTexture 8 4 2 0 1024 21 1"},
        {PixelFormatRGBA8, true, "CreateTexture 8 4 0 1025 21 0", "CreateCubeTexture 8 0 1025 21 0",
         "CreateVolumeTexture 8 4 2 0 1025 21 0"},
        {PixelFormatR16F, false, "CreateTexture 8 4 0 1024 111 1", "CreateCubeTexture 8 0 1024 111 1",
         "CreateVolumeTexture 8 4 2 0 1024 111 1"},
        {PixelFormatR32F, false, "CreateTexture 8 4 0 1024 114 1", "CreateCubeTexture 8 0 1024 114 1",
         "CreateVolumeTexture 8 4 2 0 1024 114 1"},
        {PixelFormatRGBA16F, true, "CreateTexture 8 4 0 1025 113 0", "CreateCubeTexture 8 0 1025 113 0",
         "CreateVolumeTexture 8 4 2 0 1025 113 0"},
        {PixelFormatRGBA32F, false, "CreateTexture 8 4 0 1024 116 1", "CreateCubeTexture 8 0 1024 116 1",
         "CreateVolumeTexture 8 4 2 0 1024 116 1"},
        {PixelFormatLuminance8, false, "CreateTexture 8 4 0 1024 50 1", "CreateCubeTexture 8 0 1024 50 1",
         "CreateVolumeTexture 8 4 2 0 1024 50 1"},
        // Depth formats get no automatic mipmaps.
        {PixelFormatDepth24Stencil8, false, "CreateTexture 8 4 0 0 75 1", "CreateCubeTexture 8 0 0 75 1",
         "CreateVolumeTexture 8 4 2 0 0 75 1"},
        {PixelFormatDepth16, true, "CreateTexture 8 4 0 1 80 0", "CreateCubeTexture 8 0 1 80 0",
         "CreateVolumeTexture 8 4 2 0 1 80 0"},
        {PixelFormatDXT1, false, "CreateTexture 8 4 0 1024 827611204 1",
         "CreateCubeTexture 8 0 1024 827611204 1", "CreateVolumeTexture 8 4 2 0 1024 827611204 1"},
        {PixelFormatDXT3, false, "CreateTexture 8 4 0 1024 861165636 1",
         "CreateCubeTexture 8 0 1024 861165636 1", "CreateVolumeTexture 8 4 2 0 1024 861165636 1"},
        {PixelFormatDXT5, false, "CreateTexture 8 4 0 1024 894720068 1",
         "CreateCubeTexture 8 0 1024 894720068 1", "CreateVolumeTexture 8 4 2 0 1024 894720068 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.texture2D);
        // A new device for each case starts with an empty call list, so the comparison below needs
        // no filtering.
        Testing::RecordingDevice device;
        // The three holders are declared after the device and are therefore destroyed before it,
        // in reverse order. Keep that order, because the textures were made through a pointer to
        // the device.
        Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 8, 4, c.format, c.renderable));
        Managed<D3D9TextureCube> cube(new D3D9TextureCube(&device, 8, c.format, c.renderable));
        Managed<D3D9Texture3D> volume(new D3D9Texture3D(&device, 8, 4, 2, c.format, c.renderable));
        // Comparing the whole list also shows that no constructor makes a further recorded call,
        // and that the calls come in the order of construction.
        EXPECT_EQ((Strings{c.texture2D, c.cube, c.volume}), device.calls);
        EXPECT_EQ(c.format, texture->GetFormat());
        EXPECT_EQ(c.format, cube->GetFormat());
        EXPECT_EQ(c.format, volume->GetFormat());
    }
}

// The sizes of one texture differ from each other (16 and 8; 4, 5 and 6), so a getter that returns
// the wrong dimension is caught.
TEST(TextureTest, SizesAndTypesAreThoseOfCreation)
{
    Testing::RecordingDevice device;
    Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 16, 8, PixelFormatRGBA8, false));
    Managed<D3D9TextureCube> cube(new D3D9TextureCube(&device, 32, PixelFormatRGBA8, false));
    Managed<D3D9Texture3D> volume(new D3D9Texture3D(&device, 4, 5, 6, PixelFormatRGBA8, false));
    EXPECT_EQ(16, texture->GetWidth());
    EXPECT_EQ(8, texture->GetHeight());
    EXPECT_EQ(TextureType2D, texture->GetType());
    EXPECT_EQ(32, cube->GetSize());
    EXPECT_EQ(TextureTypeCube, cube->GetType());
    EXPECT_EQ(4, volume->GetWidth());
    EXPECT_EQ(5, volume->GetHeight());
    EXPECT_EQ(6, volume->GetDepth());
    EXPECT_EQ(TextureType3D, volume->GetType());
}

// Makes the three create calls fail with the same result and checks how each constructor turns it
// into text. Only the invalid call has a longer text for 2D textures. E_FAIL takes the general
// text without a cause, and the code is 0 in every case.
TEST(TextureTest, FailedCreationsReportTheirCauseAndLeaveNothing)
{
    struct Case
    {
        HRESULT result;
        const char* texture2D;
        // Cubes and volumes share their texts, so one field serves both.
        const char* others;
    };
    const Case cases[] = {
        {D3DERR_INVALIDCALL, "Error creating texture (invalid call, format might be unsupported)",
         "Error creating texture (invalid call)"},
        {D3DERR_OUTOFVIDEOMEMORY, "Error creating texture (out of video memory)",
         "Error creating texture (out of video memory)"},
        {E_OUTOFMEMORY, "Error creating texture (out of memory)", "Error creating texture (out of memory)"},
        {E_FAIL, "Error creating texture", "Error creating texture"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.texture2D);
        Testing::RecordingDevice device;
        const int before = device.liveObjects;
        // An entry in failures names a device call and the result it is to return; calls without
        // an entry go on working.
        device.failures["CreateTexture"] = c.result;
        device.failures["CreateCubeTexture"] = c.result;
        device.failures["CreateVolumeTexture"] = c.result;
        // When a constructor throws, the new expression frees the memory itself, so the test has
        // no pointer to delete.
        ExpectThrows([&] { new D3D9Texture2D(&device, 4, 4, PixelFormatRGBA8, false); }, c.texture2D, 0);
        ExpectThrows([&] { new D3D9TextureCube(&device, 4, PixelFormatRGBA8, false); }, c.others, 0);
        ExpectThrows([&] { new D3D9Texture3D(&device, 4, 4, 4, PixelFormatRGBA8, false); }, c.others, 0);
        // The count is compared with the one taken before the attempts, not with zero, so whatever
        // the device counted at its start does not matter.
        EXPECT_EQ(before, device.liveObjects);
    }
}

// Values past either end of the enumeration are refused with code 4. Both 11 and -1 are tried,
// because a check of the upper end alone would let a negative value through.
TEST(TextureTest, PixelFormatsOutsideTheEnumerationAreRefusedBeforeCreation)
{
    Testing::RecordingDevice device;
    const PixelFormat bad = static_cast<PixelFormat>(11);
    ExpectThrows([&] { new D3D9Texture2D(&device, 4, 4, bad, false); }, "Unsupported pixel format", 4);
    ExpectThrows([&] { new D3D9TextureCube(&device, 4, static_cast<PixelFormat>(-1), false); },
                 "Unsupported pixel format", 4);
    ExpectThrows([&] { new D3D9Texture3D(&device, 4, 4, 4, bad, false); }, "Unsupported pixel format", 4);
    // The empty list shows that the format is looked up before Direct3D is asked for anything.
    EXPECT_TRUE(device.calls.empty());
    // Depth16 has a Direct3D format but no size per pixel.
    ExpectThrows([] { D3D9Texture2D::GetBytesPerPixel(PixelFormatDepth16); }, "Unsupported pixel format", 4);
    EXPECT_EQ(16, D3D9Texture2D::GetBytesPerPixel(PixelFormatRGBA32F));
    // For DXT1 the result is the size of a block of 4 x 4 pixels, not of one pixel. A row of an 8
    // pixel wide DXT1 level is therefore 2 blocks * 8 = 16 bytes.
    EXPECT_EQ(8, D3D9Texture2D::GetBytesPerPixel(PixelFormatDXT1));
}

// The engine's order is red, green, blue, alpha, and the locked level has blue first. The pixel
// 10, 20, 30, 40 is thus stored as 30, 20, 10, 40, with green and alpha in place.
TEST(TextureTest, RGBA8UploadsSwapRedAndBlueWithoutTouchingTheCallersPixels)
{
    Testing::RecordingDevice device;
    Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 2, 2, PixelFormatRGBA8, false));
    const Bytes pixels = {10, 20, 30, 40, 50, 60, 70, 80, 1, 2, 3, 4, 5, 6, 7, 8};
    // SetData gets the copy, and pixels stays as the reference. If the swap were done in the
    // caller's memory, the comparison below would fail.
    Bytes copy = pixels;
    texture->SetData(0, copy.data(), false);
    EXPECT_EQ(pixels, copy);
    EXPECT_EQ((Bytes{30, 20, 10, 40, 70, 60, 50, 80, 3, 2, 1, 4, 7, 6, 5, 8}),
              Rows(device.locked["0"], 2, 8));
    // The padding after each row is the device's: nothing is written past the row.
    EXPECT_EQ(0xEE, device.locked["0"].bytes[8]);
    EXPECT_EQ((Strings{"texture LockRect 0", "texture UnlockRect 0"}), device.Calls("texture"));
}

// Uploads one level per case from tightly packed pixels and checks both the rows and the padding
// between them. The source has no padding, so SetData must step through it by the row size and
// through the locked memory by the pitch.
TEST(TextureTest, UploadsCopyWholeRowsOfPixelsOrBlocksPerFormatAndLevel)
{
    struct Case
    {
        PixelFormat format;
        int width, height, level;
        // The expected layout of the level. For plain formats these are the pixel rows and width *
        // bytes per pixel: R32F of 3 x 2 gives 2 rows of 12. For DXT formats they count blocks,
        // with sizes rounded up to 4: DXT1 of 6 x 6 is 2 x 2 blocks, so 2 rows of 16. Level 2 of
        // an 8 x 8 DXT1 texture is 2 x 2 pixels and still one block of 8 bytes.
        int rows, rowBytes;
    };
    const Case cases[] = {
        {PixelFormatR16F, 3, 2, 0, 2, 6},
        {PixelFormatR32F, 3, 2, 0, 2, 12},
        {PixelFormatRGBA16F, 2, 2, 0, 2, 16},
        {PixelFormatRGBA32F, 2, 1, 0, 1, 32},
        {PixelFormatLuminance8, 5, 3, 0, 3, 5},
        {PixelFormatLuminance8, 8, 8, 2, 2, 2},
        {PixelFormatDXT1, 8, 8, 0, 2, 16},
        {PixelFormatDXT3, 8, 8, 0, 2, 32},
        {PixelFormatDXT5, 8, 8, 0, 2, 32},
        // Levels smaller than a block, and partial blocks, still hold whole blocks.
        {PixelFormatDXT1, 8, 8, 2, 1, 8},
        {PixelFormatDXT5, 8, 8, 3, 1, 16},
        {PixelFormatDXT1, 6, 6, 0, 2, 16},
        {PixelFormatDXT3, 2, 1, 0, 1, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.format << " " << c.width << "x" << c.height << " level " << c.level);
        Testing::RecordingDevice device;
        Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, c.width, c.height, c.format, false));
        const Bytes pixels = Counting(static_cast<size_t>(c.rows * c.rowBytes));
        texture->SetData(c.level, pixels.data(), false);
        // The locked memory of a 2D texture is found by its level as text; for cubes the key is
        // the face and the level.
        const Testing::LockedMemory& memory = device.locked[std::to_string(c.level)];
        // This has to be an ASSERT: Rows and the padding loop index the memory by pitch and row
        // without a check of their own. It also proves that the device and the case agree on the
        // number of rows.
        ASSERT_EQ(static_cast<size_t>(memory.pitch) * c.rows, memory.bytes.size());
        EXPECT_EQ(pixels, Rows(memory, c.rows, c.rowBytes));
        // Every locked byte outside the rows stays as the device left it.
        for (int y = 0; y < c.rows; ++y)
            for (int x = c.rowBytes; x < memory.pitch; ++x)
                ASSERT_EQ(0xEE, memory.bytes[y * memory.pitch + x]);
    }
}

// Three steps give six calls: an upload with regeneration makes three, one without makes two and
// the explicit request makes one. The order matters, since the device may build the smaller levels
// only from a level 0 that is no longer locked.
TEST(TextureTest, SetDataRegeneratesMipsOnlyWhenAskedAndAfterTheUnlock)
{
    Testing::RecordingDevice device;
    Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 4, 4, PixelFormatRGBA8, false));
    const Bytes pixels(64, 1);
    texture->SetData(0, pixels.data(), true);
    texture->SetData(0, pixels.data(), false);
    texture->GenerateMips();
    EXPECT_EQ((Strings{"texture LockRect 0", "texture UnlockRect 0", "texture GenerateMipSubLevels",
                       "texture LockRect 0", "texture UnlockRect 0", "texture GenerateMipSubLevels"}),
              device.Calls("texture"));
}

TEST(TextureTest, SetDataFailures)
{
    // 256 bytes are enough for the largest level used below, a volume of 4 x 4 x 4 pixels of 4
    // bytes.
    const Bytes pixels(256, 1);
    {
        SCOPED_TRACE("renderable: refused before any lock");
        Testing::RecordingDevice device;
        Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 4, 4, PixelFormatRGBA8, true));
        Managed<D3D9TextureCube> cube(new D3D9TextureCube(&device, 4, PixelFormatRGBA8, true));
        // The refusal has code 3 and comes before the device is touched, as the two empty lists
        // below show.
        ExpectThrows([&] { texture->SetData(0, pixels.data(), false); },
                     "SetData() not allowed on renderable textures", 3);
        ExpectThrows([&] { cube->SetData(CubeFacePositiveX, 0, pixels.data(), false); },
                     "SetData() not allowed on renderable textures", 3);
        EXPECT_TRUE(device.Calls("texture LockRect").empty());
        EXPECT_TRUE(device.Calls("cube LockRect").empty());
    }
    {
        SCOPED_TRACE("failed lock");
        Testing::RecordingDevice device;
        // Creating the textures still works, because the entries name only the lock calls.
        device.failures["texture LockRect"] = D3DERR_INVALIDCALL;
        device.failures["cube LockRect"] = D3DERR_INVALIDCALL;
        Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 4, 4, PixelFormatRGBA8, false));
        Managed<D3D9TextureCube> cube(new D3D9TextureCube(&device, 4, PixelFormatRGBA8, false));
        // Regeneration is asked for here, so that the checks below can show it is skipped along
        // with the copy.
        ExpectThrows([&] { texture->SetData(1, pixels.data(), true); }, "Error locking the texture", 0);
        ExpectThrows([&] { cube->SetData(CubeFaceNegativeZ, 0, pixels.data(), true); },
                     "Error locking the texture", 0);
        // A failed lock leaves nothing to unlock, and an unlock after it would not be balanced.
        EXPECT_TRUE(device.Calls("texture UnlockRect").empty());
        EXPECT_TRUE(device.Calls("texture GenerateMipSubLevels").empty());
    }
    {
        SCOPED_TRACE("depth formats: nothing copied, the level unlocked again");
        Testing::RecordingDevice device;
        Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 4, 4, PixelFormatDepth24Stencil8, false));
        // A depth texture can be created but not filled. The format is refused only after the
        // lock, so SetData has to unlock the level before the exception leaves; otherwise the
        // level would stay locked. The call list also shows no regeneration, although it was asked
        // for.
        ExpectThrows([&] { texture->SetData(0, pixels.data(), true); },
                     "Texture2D::SetData(): Unsupported pixel format", 0);
        EXPECT_EQ((Strings{"texture LockRect 0", "texture UnlockRect 0"}), device.Calls("texture"));
        for (unsigned char b : device.locked["0"].bytes)
            ASSERT_EQ(0xEE, b);
    }
    {
        SCOPED_TRACE("volumes");
        Testing::RecordingDevice device;
        Managed<D3D9Texture3D> volume(new D3D9Texture3D(&device, 4, 4, 4, PixelFormatRGBA8, false));
        Managed<D3D9Texture3D> target(new D3D9Texture3D(&device, 4, 4, 4, PixelFormatRGBA8, true));
        ExpectThrows([&] { volume->SetData(0, pixels.data(), false); }, "3d textures SetData not implemented",
                     2);
        // A renderable volume fails with code 3 and not with the code 2 of the plain one, so the
        // check for renderable textures comes first.
        ExpectThrows([&] { target->SetData(0, pixels.data(), false); },
                     "SetData() not allowed on renderable textures", 3);
        ExpectThrows([&] { volume->GetSurface(0, 0); }, "Can not get surfaces from 3d-textures", 2);
        volume->GenerateMips();
        // This is the complete list for both volumes: the refused uploads and the refused surface
        // asked the device for nothing.
        EXPECT_EQ((Strings{"volume GenerateMipSubLevels"}), device.Calls("volume"));
    }
}

// A texture keeps one surface per level, made at the first request. The raw pointers returned
// belong to the texture, so the test does not release them and does not use them after the inner
// scope.
TEST(TextureTest, LevelSurfacesAreMadeOnceAndReleasedWithTheTexture)
{
    Testing::RecordingDevice device;
    const int before = device.liveObjects;
    {
        Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 8, 8, PixelFormatRGBA8, true));
        Surface* level0 = texture->GetSurface(0);
        EXPECT_EQ(level0, texture->GetSurface(0));
        Surface* level2 = texture->GetSurface(2);
        EXPECT_NE(level0, level2);
        // Three requests made two calls, because the second one for level 0 was answered with the
        // surface already kept.
        EXPECT_EQ((Strings{"texture GetSurfaceLevel 0", "texture GetSurfaceLevel 2"}),
                  device.Calls("texture GetSurfaceLevel"));
        EXPECT_EQ(8, level0->GetWidth());
        // Sizes are those of the level: 8 halved twice is 2.
        EXPECT_EQ(2, level2->GetHeight());
        // Renderable exactly when the texture is.
        EXPECT_TRUE(static_cast<D3D9Surface*>(level0)->IsRenderable());
    }
    // The texture has gone with the inner scope, and the count is back at its start only if both
    // level surfaces went with it.
    EXPECT_EQ(before, device.liveObjects);

    Managed<D3D9Texture2D> plain(new D3D9Texture2D(&device, 8, 8, PixelFormatRGBA8, false));
    EXPECT_FALSE(static_cast<D3D9Surface*>(plain->GetSurface(0))->IsRenderable());
}

TEST(TextureTest, LevelSurfaceFailures)
{
    Testing::RecordingDevice device;
    Managed<D3D9Texture2D> luminance(new D3D9Texture2D(&device, 8, 8, PixelFormatLuminance8, false));
    // Luminance8 textures can be created and filled but give no surfaces; this refusal has code 0,
    // unlike the code 2 of the failures below.
    ExpectThrows([&] { luminance->GetSurface(0); }, "Can't get surfaces from PixelFormatLuminance8 textures",
                 0);

    Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 8, 8, PixelFormatRGBA8, false));
    // Levels the cache has no place for are refused without asking Direct3D.
    ExpectThrows([&] { texture->GetSurface(16); }, "GetSurface(): unable to create surface", 2);
    // The lower bound needs its own check, since a negative level would index before the start of
    // the cache.
    ExpectThrows([&] { texture->GetSurface(-1); }, "GetSurface(): unable to create surface", 2);
    EXPECT_TRUE(device.Calls("texture GetSurfaceLevel").empty());

    // A failure caches nothing: the next request asks again.
    device.failures["texture GetSurfaceLevel"] = D3DERR_INVALIDCALL;
    ExpectThrows([&] { texture->GetSurface(1); }, "GetSurface(): unable to create surface", 2);
    // With the entry removed the device answers normally again, so the next request can succeed.
    device.failures.clear();
    EXPECT_NE(nullptr, texture->GetSurface(1));
    // Two calls are expected, the failed one and the successful one. If the failure had been
    // remembered, the second request would not have reached the device.
    EXPECT_EQ(2u, device.Calls("texture GetSurfaceLevel 1").size());
}

// Takes all six faces through the conversion, an upload and a surface request. Engine face 3, the
// negative X face, is Direct3D face 1, so its upload to level 1 is recorded under the key "1 1".
TEST(TextureTest, CubeFacesMapToDirect3DFacesForUploadsAndSurfaces)
{
    // The engine numbers the positive faces first; Direct3D alternates.
    const int d3dFace[] = {0, 2, 4, 1, 3, 5};
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        EXPECT_EQ(d3dFace[face], D3D9TextureCube::ToD3DCubeFace(static_cast<CubeFace>(face)));
        Testing::RecordingDevice device;
        Managed<D3D9TextureCube> cube(new D3D9TextureCube(&device, 8, PixelFormatRGBA8, false));
        // Level 1 of a cube of size 8 has 4 x 4 pixels of 4 bytes, which makes 64 bytes in 4 rows
        // of 16.
        const Bytes pixels = Counting(4 * 4 * 4);
        // Only the last face asks for regeneration, so the loop covers both values of the flag.
        cube->SetData(static_cast<CubeFace>(face), 1, pixels.data(), face == 5);
        const std::string key = std::to_string(d3dFace[face]) + " 1";
        Strings expected = {"cube LockRect " + key, "cube UnlockRect " + key};
        if (face == 5)
            expected.push_back("cube GenerateMipSubLevels");
        EXPECT_EQ(expected, device.Calls("cube"));
        // A level of 4 x 4 pixels; red and blue swapped as in 2D textures.
        Bytes swapped = pixels;
        for (size_t i = 0; i < swapped.size(); i += 4)
            std::swap(swapped[i], swapped[i + 2]);
        EXPECT_EQ(swapped, Rows(device.locked[key], 4, 16));

        Surface* surface = cube->GetSurface(static_cast<CubeFace>(face), 0);
        // The second request returns the same pointer, and the list below holds just one call:
        // surfaces are kept per face and level.
        EXPECT_EQ(surface, cube->GetSurface(static_cast<CubeFace>(face), 0));
        EXPECT_EQ((Strings{"cube GetCubeMapSurface " + std::to_string(d3dFace[face]) + " 0"}),
                  device.Calls("cube GetCubeMapSurface"));
    }
}

// Goes through the refusals of a cube on one device. The call list at the end tells which of them
// reached Direct3D.
TEST(TextureTest, CubeFaceFailures)
{
    Testing::RecordingDevice device;
    const int before = device.liveObjects;
    {
        Managed<D3D9TextureCube> cube(new D3D9TextureCube(&device, 8, PixelFormatDXT1, false));
        const Bytes pixels(64, 0);
        for (int face : {6, -1})
        {
            // The face is checked with code 4 before it is used to pick a Direct3D face. The final
            // list has no lock, so the check also comes before that.
            ExpectThrows([&] { cube->SetData(static_cast<CubeFace>(face), 0, pixels.data(), false); },
                         "Invalid cube face enum", 4);
            ExpectThrows([&] { cube->GetSurface(static_cast<CubeFace>(face), 0); }, "Invalid cube face enum",
                         4);
        }
        // Level 16 has no place in the cache. The text and code are those of a failed device call,
        // but the device is not asked.
        ExpectThrows([&] { cube->GetSurface(CubeFacePositiveY, 16); },
                     "GetSurface(): unable to get cube face surface", 2);
        device.failures["cube GetCubeMapSurface"] = D3DERR_INVALIDCALL;
        ExpectThrows([&] { cube->GetSurface(CubeFacePositiveY, 0); },
                     "GetSurface(): unable to get cube face surface", 2);
        device.failures.clear();
        // Two levels of one face are two separate entries, so each makes its own call.
        cube->GetSurface(CubeFaceNegativeX, 0);
        cube->GetSurface(CubeFaceNegativeX, 1);
        cube->GenerateMips();
        // The first entry, face 2 level 0, is the request that the device refused for the positive
        // Y face. The invalid faces and level 16 left no entry.
        EXPECT_EQ((Strings{"cube GetCubeMapSurface 2 0", "cube GetCubeMapSurface 1 0",
                           "cube GetCubeMapSurface 1 1", "cube GenerateMipSubLevels"}),
                  device.Calls("cube"));
    }
    EXPECT_EQ(before, device.liveObjects);
}
