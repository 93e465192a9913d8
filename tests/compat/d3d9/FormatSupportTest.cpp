// What the Direct3D object says of formats: CheckDeviceFormat with and without S3TC in the driver, and
// multisampling per format as GL offers it.
#include "tests/compat/d3d9/DeviceFixture.h"
#include "tests/compat/d3d9/GlSampleCounts.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
const D3DFORMAT kCompressed[] = {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5};

// The checks of a driver without S3TC; the number of the first that fails, 0 when all pass. It runs in
// a process of its own, where nothing can report through the test framework.
int CheckWithoutS3tc()
{
    HWND window = MakeTestWindow(8, 8);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!window || !d3d)
        return 1;
    for (D3DFORMAT f : kCompressed)
        if (d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, f) !=
            D3DERR_NOTAVAILABLE)
            return 2;
    if (d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8) !=
        D3D_OK)
        return 3;
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &p, &device) != D3D_OK)
        return 4;
    // The driver really lacks S3TC here: else this process checks nothing.
    if (epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc"))
        return 5;
    IDirect3DTexture9* texture = nullptr;
    if (device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr) == D3D_OK ||
        texture)
        return 6;
    if (device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK)
        return 7;
    texture->Release();
    device->Release();
    d3d->Release();
    return 0;
}
} // namespace

// Mesa reads its extension override once per process, so the driver without S3TC lives in a child
// process that starts afresh.
TEST(FormatSupport, DeviceStartsWithoutS3tcAndRefusesOnlyTheCompressedFormats)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_compression_s3tc", 1);
            const int failed = CheckWithoutS3tc();
            std::fprintf(stderr, "check %d failed\n", failed);
            std::fflush(stderr);
            _exit(failed);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DeviceFixture, CheckDeviceFormatFollowsUsageAndResourceType)
{
    struct Case
    {
        D3DFORMAT format;
        DWORD usage;
        D3DRESOURCETYPE type;
        HRESULT expected;
    };
    const Case cases[] = {
        {D3DFMT_DXT1, 0, D3DRTYPE_TEXTURE, D3D_OK}, // this driver has S3TC
        {D3DFMT_DXT5, 0, D3DRTYPE_CUBETEXTURE, D3D_OK},
        {D3DFMT_DXT1, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DERR_NOTAVAILABLE},
        {D3DFMT_DXT1, 0, D3DRTYPE_VOLUMETEXTURE, D3DERR_NOTAVAILABLE},
        {D3DFMT_R32F, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3D_OK},
        {D3DFMT_L8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DERR_NOTAVAILABLE},
        {D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3D_OK},
        {D3DFMT_A8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DERR_NOTAVAILABLE},
        {D3DFMT_UNKNOWN, 0, D3DRTYPE_TEXTURE, D3DERR_NOTAVAILABLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected,
                  d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format))
            << "format " << c.format << " usage " << c.usage;
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3D_OK, device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr));
    if (texture)
        texture->Release();
}

TEST_F(DeviceFixture, MultisamplingIsAnsweredPerFormatAsGlOffersIt)
{
    struct Case
    {
        D3DFORMAT format;
        GLenum internalFormat; // GL_NONE: GL renders nothing of the format
    };
    const Case cases[] = {{D3DFMT_A8R8G8B8, GL_RGBA8},
                          {D3DFMT_R32F, GL_R32F},
                          {D3DFMT_A32B32G32R32F, GL_RGBA32F},
                          {D3DFMT_A16B16G16R16F, GL_RGBA16F},
                          {D3DFMT_D24S8, GL_DEPTH24_STENCIL8},
                          {D3DFMT_D16, GL_DEPTH_COMPONENT16},
                          {D3DFMT_D32F_LOCKABLE, GL_DEPTH_COMPONENT32F},
                          {D3DFMT_L8, GL_NONE},
                          {D3DFMT_DXT1, GL_NONE}};
    for (const Case& c : cases)
    {
        const GLint most = c.internalFormat == GL_NONE ? 0 : GlSampleCounts::Most(c.internalFormat);
        DWORD quality = 0;
        EXPECT_EQ(D3D_OK, d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, c.format, TRUE,
                                                          D3DMULTISAMPLE_NONE, &quality))
            << "format " << c.format;
        for (int samples = 2; samples <= 16; ++samples)
            EXPECT_EQ(samples <= most ? D3D_OK : D3DERR_NOTAVAILABLE,
                      d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, c.format, TRUE,
                                                      static_cast<D3DMULTISAMPLE_TYPE>(samples), &quality))
                << "format " << c.format << ", " << samples << " samples, GL offers " << most;
    }
    // Surfaces follow the same answer: the most samples are made (a single-sampled surface where the driver
    // offers no multisampling), and every count beyond is refused without a surface.
    struct Made
    {
        D3DFORMAT format;
        GLenum internalFormat;
        bool depth;
    };
    for (const Made& m : {Made{D3DFMT_R32F, GL_R32F, false}, Made{D3DFMT_D24S8, GL_DEPTH24_STENCIL8, true}})
    {
        const GLint most = GlSampleCounts::Most(m.internalFormat);
        const auto create = [&](D3DMULTISAMPLE_TYPE samples, IDirect3DSurface9** surface)
        {
            return m.depth ? device->CreateDepthStencilSurface(8, 8, m.format, samples, 0, FALSE, surface,
                                                               nullptr)
                           : device->CreateRenderTarget(8, 8, m.format, samples, 0, FALSE, surface, nullptr);
        };
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(D3D_OK, create(GlSampleCounts::MostType(most), &surface)) << "format " << m.format;
        if (surface)
        {
            D3DSURFACE_DESC desc{};
            surface->GetDesc(&desc);
            EXPECT_EQ(GlSampleCounts::MostType(most), desc.MultiSampleType) << "format " << m.format;
            surface->Release();
        }
        for (int samples = GlSampleCounts::FirstLacking(most); samples <= 16; ++samples)
        {
            surface = nullptr;
            EXPECT_EQ(D3DERR_INVALIDCALL, create(static_cast<D3DMULTISAMPLE_TYPE>(samples), &surface))
                << "format " << m.format << ", " << samples << " samples, GL offers " << most;
            EXPECT_EQ(nullptr, surface);
        }
    }
}
