// Pixel read-back tests of the device: clears, a textured indexed quad through an HLSL program into the
// back buffer and into a render-target texture, depth, culling, multisampling and cube textures.
#include "compat/d3d9/VertexBuffer9.h"
#include "tests/compat/d3d9/DeviceFixture.h"
#include "tests/compat/d3d9/GlSampleCounts.h"

#include <cstring>

namespace
{
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kWhite[4] = {1, 1, 1, 1};

// A texel colour that differs at every position of an 8x8 image.
uint32_t TexelAt(UINT x, UINT y)
{
    return 0xFF000000u | (x * 32u) << 16 | (y * 32u) << 8 | ((x + y) * 16u);
}

std::vector<uint32_t> Pattern(UINT width, UINT height)
{
    std::vector<uint32_t> texels;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            texels.push_back(TexelAt(x, y));
    return texels;
}
} // namespace

class Draw : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseProgram(kTexturedSource, &vsTable, &psTable));
        SetTransform(kIdentity);
        SetTint(kWhite);
        BindIndices({0, 1, 2, 2, 1, 3});
        // Linear filtering: any texel that is not exactly on its pixel blends with its neighbours.
        device->SetSamplerState(ImageSampler(), D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(ImageSampler(), D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(ImageSampler(), D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(ImageSampler(), D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    void SetTransform(const float* m)
    {
        ASSERT_EQ(D3D_OK,
                  vsTable->SetFloatArray(device, vsTable->GetConstantByName(nullptr, "Transform"), m, 16));
    }
    void SetTint(const float* c)
    {
        ASSERT_EQ(D3D_OK, psTable->SetFloatArray(device, psTable->GetConstantByName(nullptr, "Tint"), c, 4));
    }
    DWORD ImageSampler() { return psTable->GetSamplerIndex(psTable->GetConstantByName(nullptr, "Image")); }
    void DrawQuad() { ASSERT_EQ(D3D_OK, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2)); }

    LPD3DXCONSTANTTABLE vsTable = nullptr;
    LPD3DXCONSTANTTABLE psTable = nullptr;
};

TEST_F(Draw, ClearFillsTheViewportAndTheRectanglesWithinIt)
{
    ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0));
    for (uint32_t p : ReadBackBuffer())
        ASSERT_EQ(0xFF336699u, p);

    D3DVIEWPORT9 viewport{2, 2, 4, 4, 0, 1};
    device->SetViewport(&viewport);
    const RECT rects[] = {{0, 0, 3, 3}, {5, 5, 8, 8}};
    ASSERT_EQ(D3D_OK, device->Clear(2, rects, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0));
    std::vector<uint32_t> pixels = ReadBackBuffer();
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
        {
            const bool inside = (x >= 2 && x < 3 && y >= 2 && y < 3) || (x >= 5 && x < 6 && y >= 5 && y < 6);
            EXPECT_EQ(inside ? 0xFF00FF00u : 0xFF336699u, pixels[y * kWidth + x]) << x << "," << y;
        }
    // A depth clear needs a depth buffer.
    device->SetDepthStencilSurface(nullptr);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
}

TEST_F(Draw, TexturedQuadLandsTexelForPixelTheRightWayUp)
{
    IDirect3DTexture9* texture = MakeTexture(kWidth, kHeight, Pattern(kWidth, kHeight));
    device->SetTexture(ImageSampler(), texture);
    BindVertices(FullQuad(kWidth, kHeight));
    const float halfRed[4] = {0.5f, 1, 1, 1};
    SetTint(halfRed);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    DrawQuad();
    std::vector<uint32_t> pixels = ReadBackBuffer();
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
        {
            uint32_t t = TexelAt(x, y);
            uint32_t red = (((t >> 16) & 0xFF) * 128 + 127) / 255; // the tint halves red, rounding to nearest
            uint32_t expected = (t & 0xFF00FFFFu) | red << 16;
            uint32_t got = pixels[y * kWidth + x];
            EXPECT_NEAR(static_cast<int>(expected >> 16 & 0xFF), static_cast<int>(got >> 16 & 0xFF), 1)
                << x << "," << y;
            EXPECT_EQ(expected & 0xFF00FFFFu, got & 0xFF00FFFFu) << x << "," << y;
        }
}

TEST_F(Draw, RenderTargetTextureKeepsItsRowsWhenSampled)
{
    // Render the pattern into a texture, then draw that texture into the back buffer.
    IDirect3DTexture9* source = MakeTexture(kWidth, kHeight, Pattern(kWidth, kHeight));
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                            D3DPOOL_DEFAULT, &target, nullptr));
    owned.push_back(target);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, &surface));
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);

    D3DVIEWPORT9 small{0, 0, 2, 2, 0, 1};
    device->SetViewport(&small);
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, surface));
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(kWidth, viewport.Width); // a new target 0 resets the viewport to its size
    EXPECT_EQ(kHeight, viewport.Height);

    BindVertices(FullQuad(kWidth, kHeight));
    device->SetTexture(ImageSampler(), source);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawQuad();
    EXPECT_EQ(Pattern(kWidth, kHeight), Read(surface));

    device->SetRenderTarget(0, back);
    device->SetTexture(ImageSampler(), target);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    DrawQuad();
    EXPECT_EQ(Pattern(kWidth, kHeight), ReadBackBuffer());
    // A render-target texture cannot be locked.
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3DERR_INVALIDCALL, target->LockRect(0, &locked, nullptr, 0));
    back->Release();
    surface->Release();
}

TEST_F(Draw, NearerDepthWinsWithClipSpaceDepthFromZeroToOne)
{
    IDirect3DTexture9* white = MakeTexture(1, 1, {0xFFFFFFFF});
    device->SetTexture(ImageSampler(), white);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    struct Case
    {
        const char* what;
        float firstZ, secondZ;
        uint32_t expected; // first drawn red, second green, cleared blue
    };
    const Case cases[] = {
        {"second nearer", 0.6f, 0.3f, 0xFF00FF00},
        {"first nearer", 0.3f, 0.6f, 0xFFFF0000},
        {"z = 0 is drawn", 0.5f, 0.0f, 0xFF00FF00},
        {"z below 0 is clipped", 0.5f, -0.001f, 0xFFFF0000},
        {"z above 1 is clipped", 1.001f, 1.5f, 0xFF0000FF},
    };
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    for (const Case& c : cases)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
        BindVertices(FullQuad(kWidth, kHeight, c.firstZ));
        SetTint(red);
        DrawQuad();
        BindVertices(FullQuad(kWidth, kHeight, c.secondZ));
        SetTint(green);
        DrawQuad();
        std::vector<uint32_t> pixels = ReadBackBuffer();
        EXPECT_EQ(c.expected, pixels[3 * kWidth + 4]) << c.what;
        EXPECT_EQ(c.expected, pixels[0]) << c.what;
    }
}

TEST_F(Draw, CullModesFollowTheWindingOnScreen)
{
    IDirect3DTexture9* white = MakeTexture(1, 1, {0xFFFFFFFF});
    device->SetTexture(ImageSampler(), white);
    // Two triangles: the left one clockwise on screen (y down), the right one counter-clockwise.
    const std::vector<Vertex> vertices = {
        {-1, 1, 0.5f, 1, 0, 0},  {0, 1, 0.5f, 1, 0, 0},
        {-1, -1, 0.5f, 1, 0, 0}, // left: top-left, top-right, bottom-left
        {0, 1, 0.5f, 1, 0, 0},   {0, -1, 0.5f, 1, 0, 0},
        {1, 1, 0.5f, 1, 0, 0}, // right: top-left, bottom-left, top-right
    };
    BindVertices(vertices);
    struct Case
    {
        D3DCULL mode;
        bool left, right;
    };
    const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    for (const Case& c : cases)
    {
        device->SetRenderState(D3DRS_CULLMODE, c.mode);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2));
        std::vector<uint32_t> pixels = ReadBackBuffer();
        EXPECT_EQ(c.left ? 0xFFFFFFFFu : 0u, pixels[1 * kWidth + 1] & 0xFFFFFFFFu) << "mode " << c.mode;
        EXPECT_EQ(c.right ? 0xFFFFFFFFu : 0u, pixels[1 * kWidth + 6]) << "mode " << c.mode;
    }
}

TEST_F(Draw, MultisampledTargetResolvesThroughStretchRect)
{
    // What the driver makes of A8R8G8B8: every count beyond it is refused, by the Direct3D object and by
    // the device. A driver without multisampling refuses them all and leaves only the single-sampled
    // target below to draw into.
    const GLint most = GlSampleCounts::Most(GL_RGBA8);
    DWORD quality = 0;
    for (int samples = GlSampleCounts::FirstLacking(most); samples <= 16; ++samples)
    {
        const auto type = static_cast<D3DMULTISAMPLE_TYPE>(samples);
        EXPECT_EQ(D3DERR_NOTAVAILABLE,
                  d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, type, &quality))
            << samples << " samples, GL offers " << most;
        IDirect3DSurface9* tooMany = nullptr;
        EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateRenderTarget(kWidth, kHeight, D3DFMT_A8R8G8B8, type, 0,
                                                                 FALSE, &tooMany, nullptr))
            << samples << " samples, GL offers " << most;
        EXPECT_EQ(nullptr, tooMany);
    }

    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    IDirect3DTexture9* white = MakeTexture(1, 1, {0xFFFFFFFF});
    device->SetTexture(ImageSampler(), white);
    // A triangle over the upper-left half: pixels on the diagonal are partly covered.
    std::vector<Vertex> quad = FullQuad(kWidth, kHeight);
    BindVertices({quad[0], quad[1], quad[2]});
    IDirect3DTexture9* resolved = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                            D3DPOOL_DEFAULT, &resolved, nullptr));
    owned.push_back(resolved);
    IDirect3DSurface9* level = nullptr;
    resolved->GetSurfaceLevel(0, &level);
    // The most samples the driver makes, and a single-sampled target beside them, whose hard edges show
    // that the blended pixels of the first come from its samples.
    std::vector<D3DMULTISAMPLE_TYPE> targets = {D3DMULTISAMPLE_NONE};
    if (GlSampleCounts::Multisampled(most))
    {
        EXPECT_EQ(D3D_OK, d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE,
                                                          GlSampleCounts::MostType(most), &quality));
        targets.push_back(GlSampleCounts::MostType(most));
    }
    for (D3DMULTISAMPLE_TYPE samples : targets)
    {
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(D3D_OK, device->CreateRenderTarget(kWidth, kHeight, D3DFMT_A8R8G8B8, samples, 0, FALSE,
                                                     &target, nullptr))
            << samples << " samples";
        owned.push_back(target);
        device->SetRenderTarget(0, target);
        device->SetDepthStencilSurface(nullptr);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));

        ASSERT_EQ(D3D_OK, device->StretchRect(target, nullptr, level, nullptr, D3DTEXF_NONE));
        std::vector<uint32_t> pixels = Read(level);
        EXPECT_EQ(0xFFFFFFFFu, pixels[0]) << samples << " samples: fully covered";
        EXPECT_EQ(0xFFFFFFFFu, pixels[3 * kWidth + 3]) << samples << " samples: fully covered";
        EXPECT_EQ(0xFF000000u, pixels[kWidth * kHeight - 1]) << samples << " samples: not covered";
        int partial = 0;
        for (uint32_t p : pixels)
            partial += p != 0xFFFFFFFFu && p != 0xFF000000u;
        if (samples == D3DMULTISAMPLE_NONE)
            EXPECT_EQ(0, partial) << "a single-sampled target blends pixels";
        else
            EXPECT_GT(partial, 0) << "no pixel blends " << samples << " samples";
        // The resolve can also stretch: the lower right, not covered, comes to lie at (3, 3).
        RECT half{0, 0, 4, 4};
        ASSERT_EQ(D3D_OK, device->StretchRect(target, nullptr, level, &half, D3DTEXF_LINEAR));
        pixels = Read(level);
        EXPECT_EQ(0xFFFFFFFFu, pixels[0]) << samples << " samples, stretched";
        EXPECT_EQ(0xFF000000u, pixels[3 * kWidth + 3]) << samples << " samples, stretched";
        RECT outside{0, 0, 9, 9};
        EXPECT_EQ(D3DERR_INVALIDCALL, device->StretchRect(target, &outside, level, nullptr, D3DTEXF_NONE))
            << samples << " samples";
    }
    level->Release();
    device->SetRenderTarget(0, back);
    back->Release();
}

TEST_F(Draw, CubeTextureShowsEachFaceTheRightWayUp)
{
    const char* source = R"(
samplerCUBE Cube;
float4 Direction;
struct VsIn { float4 position : K_POSITION; };
float4 vsMain(VsIn i) : POSITION { return i.position; }
float4 psMain() : COLOR { return texCUBE(Cube, Direction.xyz); }
)";
    LPD3DXCONSTANTTABLE table = nullptr, unused = nullptr;
    ASSERT_NO_FATAL_FAILURE(UseProgram(source, &unused, &table));
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr));
    owned.push_back(cube);
    // Each face: its top row is the face's colour, its bottom row that colour at half strength.
    const uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    for (UINT face = 0; face < 6; ++face)
    {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(D3D_OK, cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0));
        uint32_t half = (colours[face] >> 1) & 0x7F7F7F7F;
        uint32_t rows[2][2] = {{colours[face], colours[face]}, {half | 0xFF000000, half | 0xFF000000}};
        for (int y = 0; y < 2; ++y)
            std::memcpy(static_cast<char*>(locked.pBits) + y * locked.Pitch, rows[y], 8);
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    device->SetTexture(table->GetSamplerIndex(table->GetConstantByName(nullptr, "Cube")), cube);
    BindVertices(FullQuad(kWidth, kHeight));
    // Directions towards the upper half of each face as its image is seen (Direct3D's cube layout).
    const float directions[6][4] = {{1, 0.5f, 0, 0},  {-1, 0.5f, 0, 0}, {0, 1, -0.5f, 0},
                                    {0, -1, 0.5f, 0}, {0, 0.5f, 1, 0},  {0, 0.5f, -1, 0}};
    D3DXHANDLE direction = table->GetConstantByName(nullptr, "Direction");
    for (UINT face = 0; face < 6; ++face)
    {
        ASSERT_EQ(D3D_OK, table->SetFloatArray(device, direction, directions[face], 4));
        DrawQuad();
        EXPECT_EQ(colours[face], ReadBackBuffer()[0]) << "face " << face;
    }
}

// The range of an indexed draw is checked in 64 bits: a first index or a primitive count whose sum with
// the rest wraps in 32 bits is refused, not drawn from outside the buffer.
TEST_F(Draw, IndexedDrawOutsideTheIndicesIsRefused)
{
    struct Case
    {
        UINT startIndex;
        UINT primitives;
        HRESULT expected;
    };
    const Case cases[] = {{0, 2, D3D_OK},
                          {3, 1, D3D_OK},
                          {4, 1, D3DERR_INVALIDCALL},
                          {0xFFFFFFFEu, 1, D3DERR_INVALIDCALL},  // 0xFFFFFFFE + 3 wraps to 1
                          {0, 0x55555556u, D3DERR_INVALIDCALL}}; // 3 x 0x55555556 wraps to 2
    std::vector<Vertex> quad = FullQuad(kWidth, kHeight);
    BindVertices(quad);
    for (const Case& c : cases)
        EXPECT_EQ(c.expected,
                  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, c.startIndex, c.primitives))
            << "first index " << c.startIndex << ", " << c.primitives << " primitives";
}

// A dynamic buffer filled as a ring: DISCARD starts it afresh, NOOVERWRITE appends behind what earlier
// draws read. Every draw shows what its own lock wrote, and the buffer reads back the last writes.
TEST_F(Draw, DiscardAndNoOverwriteLocksDrawWhatTheyWrote)
{
    IDirect3DVertexBuffer9* ring = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(64 * 1024, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                                 D3DPOOL_DEFAULT, &ring, nullptr));
    owned.push_back(ring);
    device->SetStreamSource(0, ring, 0, sizeof(Vertex));
    device->SetTexture(ImageSampler(), MakeTexture(1, 1, {0xFFFFFFFF}));
    // A strip over the pixel columns [first, last).
    auto columns = [](UINT first, UINT last)
    {
        const float dx = 1.0f / kWidth, dy = 1.0f / kHeight;
        const float left = 2.0f * first / kWidth - 1 - dx, right = 2.0f * last / kWidth - 1 - dx;
        return std::vector<Vertex>{{left, 1 + dy, 0.5f, 1, 0, 0},
                                   {right, 1 + dy, 0.5f, 1, 1, 0},
                                   {left, -1 + dy, 0.5f, 1, 0, 1},
                                   {right, -1 + dy, 0.5f, 1, 1, 1}};
    };
    const UINT quadBytes = 4 * sizeof(Vertex);
    auto write = [&](UINT offset, DWORD flags, const std::vector<Vertex>& quad)
    {
        void* data = nullptr;
        ASSERT_EQ(D3D_OK, ring->Lock(offset, quadBytes, &data, flags));
        std::memcpy(data, quad.data(), quadBytes);
        ASSERT_EQ(D3D_OK, ring->Unlock());
        ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, offset / sizeof(Vertex), 2));
    };
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    write(0, D3DLOCK_DISCARD, columns(0, 2));
    write(quadBytes, D3DLOCK_NOOVERWRITE, columns(2, 4));
    write(2 * quadBytes, D3DLOCK_NOOVERWRITE, columns(4, 5));
    write(0, D3DLOCK_DISCARD, columns(6, 8));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    const bool lit[kWidth] = {true, true, true, true, true, false, true, true};
    for (UINT x = 0; x < kWidth; ++x)
        EXPECT_EQ(lit[x] ? 0xFFFFFFFFu : 0xFF000000u, pixels[3 * kWidth + x]) << "column " << x;

    // The store in use holds the last DISCARD's quad; a lock reads it back from the copy in memory.
    const std::vector<Vertex> last = columns(6, 8);
    std::vector<Vertex> stored(4);
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<compat::VertexBuffer9*>(ring)->storage.Buffer());
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, quadBytes, stored.data());
    EXPECT_EQ(0, std::memcmp(last.data(), stored.data(), quadBytes));
    void* data = nullptr;
    ASSERT_EQ(D3D_OK, ring->Lock(0, quadBytes, &data, D3DLOCK_READONLY));
    EXPECT_EQ(0, std::memcmp(last.data(), data, quadBytes));
    ring->Unlock();
}

// A draw that tests neither depth nor stencil runs without the depth-stencil surface; the depth written
// before it is still there for the draws after it, and a stencil test alone still reaches the surface.
TEST_F(Draw, DepthSurvivesDrawsThatDoNotTestIt)
{
    device->SetTexture(ImageSampler(), MakeTexture(1, 1, {0xFFFFFFFF}));
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    BindVertices(FullQuad(kWidth, kHeight, 0.3f));
    SetTint(red);
    DrawQuad(); // depth 0.3 everywhere
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    BindVertices(FullQuad(kWidth, kHeight, 0.9f));
    SetTint(green);
    DrawQuad(); // drawn over all, depth untouched
    EXPECT_EQ(0xFF00FF00u, ReadBackBuffer()[0]);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0); // colour only
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    SetTint(blue);
    DrawQuad(); // at 0.9, behind the depth of 0.3
    EXPECT_EQ(0xFF000000u, ReadBackBuffer()[0]) << "the depth of the first draw was lost";

    // Stencil alone: the first draw marks the stencil, the second is drawn only where it is marked.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    std::vector<Vertex> quad = FullQuad(kWidth, kHeight);
    BindVertices({quad[0], quad[1], quad[2]}); // the upper-left half
    SetTint(red);
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    BindVertices(quad);
    SetTint(green);
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_EQ(0xFF00FF00u, pixels[0]) << "marked";
    EXPECT_EQ(0xFF000000u, pixels[kWidth * kHeight - 1]) << "not marked";
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
}

// Draws and clears land in the target set at that moment, through switches back and forth, a target set
// twice, and surfaces made where others went (the allocator often hands a new one the old one's place).
TEST_F(Draw, EachDrawLandsInTheTargetSetThen)
{
    device->SetTexture(ImageSampler(), MakeTexture(1, 1, {0xFFFFFFFF}));
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    owned.push_back(back);
    BindVertices(FullQuad(kWidth, kHeight));
    for (uint32_t round = 0; round < 6; ++round)
    {
        SCOPED_TRACE(round);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3D_OK, device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                D3DPOOL_DEFAULT, &texture, nullptr));
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(D3D_OK, texture->GetSurfaceLevel(0, &target));
        const uint32_t mark = 0xFF000000u | (round * 0x20u + 0x10u);
        device->SetRenderTarget(0, target);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, mark, 1.0f, 0);
        device->SetRenderTarget(0, back);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | (round << 16), 1.0f, 0);
        device->SetRenderTarget(0, target);
        device->SetRenderTarget(0, target);
        const float green[4] = {0, 1, 0, 1};
        SetTint(green);
        D3DVIEWPORT9 corner{0, 0, 2, 2, 0, 1};
        device->SetViewport(&corner);
        DrawQuad();
        const std::vector<uint32_t> drawn = Read(target);
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x)
                ASSERT_EQ(x < 2 && y < 2 ? 0xFF00FF00u : mark, drawn[y * kWidth + x]) << x << "," << y;
        device->SetRenderTarget(0, back);
        for (uint32_t p : ReadBackBuffer())
            ASSERT_EQ(0xFF000000u | (round << 16), p);
        target->Release();
        texture->Release();
    }
}

// Lists of more primitives than the device hands the rasteriser at a time are drawn in parts; every
// primitive of every part is drawn, in order, from the first vertex or index asked for. Triangle k covers
// the centre of pixel k mod 64 alone, in the colour of texel k, so each pixel shows the last triangle
// drawn over it.
TEST_F(Draw, ListsOfManyPrimitivesDrawEveryPrimitiveInOrder)
{
    const UINT kTriangles = 3 * 8192 + 100, kTexWidth = 256, kTexHeight = 128;
    ASSERT_LE(kTriangles, kTexWidth * kTexHeight);
    std::vector<uint32_t> texels(kTexWidth * kTexHeight);
    for (UINT k = 0; k < texels.size(); ++k)
        texels[k] = 0xFF000000u | k;
    device->SetTexture(ImageSampler(), MakeTexture(kTexWidth, kTexHeight, texels));
    device->SetSamplerState(ImageSampler(), D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(ImageSampler(), D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    auto triangle = [&](UINT k, Vertex* corners)
    {
        const UINT pixel = k % (kWidth * kHeight);
        // Direct3D's pixel centres lie on whole pixel coordinates.
        const float x = 2.0f * (pixel % kWidth) / kWidth - 1, y = 1 - 2.0f * (pixel / kWidth) / kHeight;
        const float u = (k % kTexWidth + 0.5f) / kTexWidth, v = (k / kTexWidth + 0.5f) / kTexHeight;
        const float offsets[3][2] = {{-0.1f, -0.1f}, {0.2f, -0.1f}, {-0.1f, 0.2f}};
        for (int c = 0; c < 3; ++c)
            corners[c] = {x + offsets[c][0], y + offsets[c][1], 0.5f, 1, u, v};
    };
    std::vector<uint32_t> expected(kWidth * kHeight);
    for (UINT k = 0; k < kTriangles; ++k)
        expected[k % expected.size()] = texels[k];

    // Unindexed, from a first vertex past some that are not drawn.
    const UINT lead = 7;
    std::vector<Vertex> vertices(lead + 3 * kTriangles, Vertex{0, 0, 0.5f, 1, 0, 0});
    for (UINT k = 0; k < kTriangles; ++k)
        triangle(k, &vertices[lead + 3 * k]);
    BindVertices(vertices);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, lead, kTriangles));
    EXPECT_EQ(expected, ReadBackBuffer()) << "DrawPrimitive";

    // Indexed, the triangles' corners stored last first behind a base vertex, from a first index past some
    // that are not drawn.
    const UINT base = 3, firstIndex = 5;
    std::vector<Vertex> stored(base + 3 * kTriangles, Vertex{0, 0, 0.5f, 1, 0, 0});
    std::vector<uint32_t> indices(firstIndex + 3 * kTriangles, 0);
    for (UINT k = 0; k < kTriangles; ++k)
    {
        const UINT slot = kTriangles - 1 - k;
        triangle(k, &stored[base + 3 * slot]);
        for (UINT c = 0; c < 3; ++c)
            indices[firstIndex + 3 * k + c] = 3 * slot + c;
    }
    BindVertices(stored);
    BindIndices32(indices);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
    ASSERT_EQ(D3D_OK, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, base, 0, 3 * kTriangles, firstIndex,
                                                   kTriangles));
    EXPECT_EQ(expected, ReadBackBuffer()) << "DrawIndexedPrimitive";
}
