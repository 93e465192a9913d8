// Device creation results, locks of buffers and textures, automatic mipmaps, constants that persist
// across shader changes, vertex-stage samplers, blending and the scissor test.
#include "compat/d3d9/Texture9.h"
#include "tests/compat/d3d9/DeviceFixture.h"
#include "tests/compat/d3d9/GlSampleCounts.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace
{
// Checks the Direct3D 9 device against real GL rendering: what it creates or refuses, what locks
// return, and what ends up in the back buffer. The drawing tests share one pattern: bind a
// program, vertices and a texture, clear to a colour the draw cannot produce, draw a strip of two
// triangles and compare pixels read back. Later tests destroy the window or bring in a second
// device, to show that work still reaches the right GL context. The fixture's device, window and
// vertex declaration are shared state, so a test that ends one of them early also sets its pointer
// to null.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
} // namespace

TEST_F(DeviceFixture, CreationRefusesWhatItCannotMake)
{
    // One call of CreateDevice: the arguments that vary and the result it must give. A false
    // window passes a null handle.
    struct Case
    {
        const char* what;
        UINT adapter;
        D3DDEVTYPE type;
        bool window;
        D3DMULTISAMPLE_TYPE samples;
        D3DFORMAT depth;
        HRESULT expected;
    };
    // The sample counts come from what GL makes of the back buffer's (X8R8G8B8) and the depth format: the
    // most of both is made, every count above it refused (2 and up where the driver has no multisampling).
    const GLint mostD24S8 =
        std::min(GlSampleCounts::Most(GL_RGBA8), GlSampleCounts::Most(GL_DEPTH24_STENCIL8));
    // Both counts are asked while the fixture's device still lives, because the query needs a
    // current GL context. The smaller of the two counts decides, as colour and depth buffers of
    // one framebuffer are made with the same samples.
    const GLint mostD16 =
        std::min(GlSampleCounts::Most(GL_RGBA8), GlSampleCounts::Most(GL_DEPTH_COMPONENT16));
    // The expected result for 16 samples follows the driver: a driver whose most is 4 must refuse
    // it, one that reaches 16 must make it.
    std::vector<Case> cases = {
        {"reference device", 0, D3DDEVTYPE_REF, true, D3DMULTISAMPLE_NONE, D3DFMT_D24S8, D3DERR_NOTAVAILABLE},
        {"second adapter", 1, D3DDEVTYPE_HAL, true, D3DMULTISAMPLE_NONE, D3DFMT_D24S8, D3DERR_INVALIDCALL},
        {"no window", 0, D3DDEVTYPE_HAL, false, D3DMULTISAMPLE_NONE, D3DFMT_D24S8, D3DERR_INVALIDCALL},
        {"16 samples", 0, D3DDEVTYPE_HAL, true, D3DMULTISAMPLE_16_SAMPLES, D3DFMT_D24S8,
         mostD24S8 >= 16 ? D3D_OK : D3DERR_INVALIDCALL},
        {"colour format as depth", 0, D3DDEVTYPE_HAL, true, D3DMULTISAMPLE_NONE, D3DFMT_A8R8G8B8,
         D3DERR_INVALIDCALL},
        {"the most samples and D16", 0, D3DDEVTYPE_HAL, true, GlSampleCounts::MostType(mostD16), D3DFMT_D16,
         D3D_OK},
        {"lockable D32F", 0, D3DDEVTYPE_HAL, true, D3DMULTISAMPLE_NONE, D3DFMT_D32F_LOCKABLE, D3D_OK},
    };
    const struct
    {
        const char* what;
        D3DFORMAT depth;
        GLint most;
    } beyond[] = {{"a sample more than the driver makes, D24S8", D3DFMT_D24S8, mostD24S8},
                  {"a sample more than the driver makes, D16", D3DFMT_D16, mostD16}};
    // With a most of 4 this adds a case for 5 samples, and without multisampling one for 2. A
    // driver that makes 16 gives 17, which Direct3D has no type for, so no case is added.
    for (const auto& b : beyond)
        if (GlSampleCounts::FirstLacking(b.most) <= 16)
            cases.push_back({b.what, 0, D3DDEVTYPE_HAL, true,
                             static_cast<D3DMULTISAMPLE_TYPE>(GlSampleCounts::FirstLacking(b.most)), b.depth,
                             D3DERR_INVALIDCALL});
    // One device per window at a time: the fixture's device goes first.
    declaration->Release();
    // Set to null, like the device below, so that nothing releases it a second time.
    declaration = nullptr;
    // A count of zero proves that the device is really gone and the window free for the devices
    // made below.
    EXPECT_EQ(0u, device->Release());
    device = nullptr;
    for (const Case& c : cases)
    {
        // The back buffer's width and height stay 0, which in windowed mode asks for the window's
        // client size. CreateDevice writes the size it chose back into the structure, and the
        // check below reads it there.
        D3DPRESENT_PARAMETERS p{};
        p.Windowed = TRUE;
        p.SwapEffect = D3DSWAPEFFECT_FLIP;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.MultiSampleType = c.samples;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = c.depth;
        IDirect3DDevice9* made = nullptr;
        HWND handle = c.window ? window : nullptr;
        EXPECT_EQ(c.expected, d3d->CreateDevice(c.adapter, c.type, handle, 0, &p, &made)) << c.what;
        // The pointer must be set exactly when creation succeeds; a refused call leaves it null.
        EXPECT_EQ(c.expected == D3D_OK, made != nullptr) << c.what;
        if (made)
        {
            EXPECT_EQ(kWidth, p.BackBufferWidth) << "the parameters are filled in";
            IDirect3DSurface9* back = nullptr;
            ASSERT_EQ(D3D_OK, made->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
            D3DSURFACE_DESC desc{};
            back->GetDesc(&desc);
            EXPECT_EQ(kWidth, desc.Width) << "the back buffer takes the window's client size";
            EXPECT_EQ(c.samples, desc.MultiSampleType) << c.what;
            // GetBackBuffer added a reference. Kept, it would stop the device's own count from
            // reaching zero below.
            back->Release();
            EXPECT_EQ(D3D_OK,
                      made->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0));
            EXPECT_EQ(D3D_OK, made->Present(nullptr, nullptr, nullptr, nullptr)) << c.what;
            // Each device has to go completely before the next case uses the same window.
            EXPECT_EQ(0u, made->Release());
        }
    }
    D3DDISPLAYMODE mode{};
    // The adapter answers from the Direct3D object alone, as no device exists at this point.
    EXPECT_EQ(D3D_OK, d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode));
    EXPECT_EQ(D3DFMT_X8R8G8B8, mode.Format);
    EXPECT_GT(mode.Width, 0u);
}

TEST_F(DeviceFixture, BufferLocksReadBackTheirContents)
{
    struct Case
    {
        DWORD usage;
        D3DPOOL pool;
    };
    // A managed static buffer and a dynamic write-only one in the default pool must behave alike
    // here, even when the write-only one is locked for reading.
    for (const Case& c :
         {Case{0, D3DPOOL_MANAGED}, Case{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT}})
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(64, c.usage, 0, c.pool, &buffer, nullptr));
        void* data = nullptr;
        // Offset 0 and size 0 lock the whole buffer, all 64 bytes.
        ASSERT_EQ(D3D_OK, buffer->Lock(0, 0, &data, 0));
        for (int i = 0; i < 64; ++i)
            static_cast<unsigned char*>(data)[i] = static_cast<unsigned char>(i);
        buffer->Unlock();
        // The pointer returned is that of the locked range, not of the buffer: with offset 16,
        // index 0 is byte 16 and index 7 is byte 23.
        ASSERT_EQ(D3D_OK, buffer->Lock(16, 8, &data, D3DLOCK_READONLY));
        EXPECT_EQ(16, static_cast<unsigned char*>(data)[0]);
        EXPECT_EQ(23, static_cast<unsigned char*>(data)[7]);
        buffer->Unlock();
        // 60 + 8 is 68, past the 64 bytes of the buffer. The lock is refused as a whole and not
        // cut to the 4 bytes that remain.
        EXPECT_EQ(D3DERR_INVALIDCALL, buffer->Lock(60, 8, &data, 0)) << "a lock past the end";
        D3DVERTEXBUFFER_DESC desc{};
        buffer->GetDesc(&desc);
        EXPECT_EQ(64u, desc.Size);
        EXPECT_EQ(c.pool, desc.Pool);
        buffer->Release();
    }
    IDirect3DIndexBuffer9* indices = nullptr;
    // Indices are 16 or 32 bits wide, so a colour format is no index format.
    EXPECT_EQ(D3DERR_INVALIDCALL,
              device->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &indices, nullptr));
}

TEST_F(DeviceFixture, TextureLocksKeepDirect3DByteOrderAndLevels)
{
    // A8R8G8B8 in memory is blue, green, red, alpha; reading back gives the same bytes.
    IDirect3DTexture9* texture = MakeTexture(2, 1, {0x40302010, 0x80706050});
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    // The texel 0x40302010 is stored lowest byte first: 0x10 is blue, 0x20 green, 0x30 red and
    // 0x40 alpha.
    const unsigned char expected[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    EXPECT_EQ(0, std::memcmp(expected, locked.pBits, 8));
    texture->UnlockRect(0);

    // The levels asked for and the levels the application may then see. Asking for 0 means the
    // full chain, which for 8x8 is 8, 4, 2 and 1: four levels.
    struct Case
    {
        const char* what;
        D3DFORMAT format;
        DWORD usage;
        UINT levels;
        UINT visible;
    };
    const Case cases[] = {
        {"automatic mipmaps show level 0 only", D3DFMT_A8R8G8B8, D3DUSAGE_AUTOGENMIPMAP, 0, 1},
        {"full chain", D3DFMT_A8R8G8B8, 0, 0, 4},
        {"two levels", D3DFMT_L8, 0, 2, 2},
        {"compressed formats make no mipmaps, so all levels show", D3DFMT_DXT1, D3DUSAGE_AUTOGENMIPMAP, 0, 4},
        {"half floats", D3DFMT_A16B16G16R16F, D3DUSAGE_AUTOGENMIPMAP, 0, 1},
    };
    for (const Case& c : cases)
    {
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(D3D_OK,
                  device->CreateTexture(8, 8, c.levels, c.usage, c.format, D3DPOOL_MANAGED, &t, nullptr))
            << c.what;
        EXPECT_EQ(c.visible, t->GetLevelCount()) << c.what;
        // Levels count from 0, so the number of visible levels is itself the first index out of
        // range. The last visible level, one below it, must still lock.
        EXPECT_EQ(D3DERR_INVALIDCALL, t->LockRect(c.visible, &locked, nullptr, 0)) << c.what;
        ASSERT_EQ(D3D_OK, t->LockRect(c.visible - 1, &locked, nullptr, 0)) << c.what;
        t->UnlockRect(c.visible - 1);
        t->Release();
    }
    // A DXT1 level of 8x8 has two rows of two 8-byte blocks.
    IDirect3DTexture9* dxt = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt, nullptr));
    ASSERT_EQ(D3D_OK, dxt->LockRect(0, &locked, nullptr, 0));
    // For a compressed format the pitch is the length of a row of blocks: two blocks of 8 bytes
    // make 16.
    EXPECT_EQ(16, locked.Pitch);
    dxt->UnlockRect(0);
    dxt->Release();
    IDirect3DTexture9* bad = nullptr;
    // Neither texture can be a render target: the first because its format is compressed, the
    // second because render targets belong in the default pool.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT5,
                                                        D3DPOOL_DEFAULT, &bad, nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                        D3DPOOL_MANAGED, &bad, nullptr));
}

// Supplies a program whose output is Image times Tint plus a colour that the vertex shader fetched
// from Heights. One pixel therefore shows whether the constants, the pixel sampler and the vertex
// sampler all arrived.
class Sampling : public DeviceFixture
{
protected:
    // A pixel shader that samples Image at the centre with a level-of-detail bias, and a vertex shader
    // that reads its colour from a vertex-stage sampler.
    const char* source = R"(
float4x4 Transform;
float4 Tint;
sampler2D Image;
sampler2D Heights;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float4 colour : COLOR0; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = mul(Transform, i.position);
    o.colour = tex2Dlod(Heights, float4(0.5, 0.5, 0, 0));
    o.uv = i.uv;
    return o;
}
float4 psMain(VsOut i) : COLOR { return tex2D(Image, i.uv) * Tint + i.colour; }
)";
};

TEST_F(Sampling, ConstantsAndSamplersFollowDirect3DRules)
{
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    LPD3DXCONSTANTTABLE vsTable = nullptr, psTable = nullptr;
    // The constant tables come from this first build of the source. They also serve the shaders
    // built from it again below, because the same source puts its constants and samplers in the
    // same registers.
    ASSERT_NO_FATAL_FAILURE(Program(source, &vs, &ps, &vsTable, &psTable));
    ASSERT_NO_FATAL_FAILURE(Program(kTexturedSource, &vs, &ps, nullptr, nullptr));
    // Kept aside because the next call of Program overwrites vs and ps.
    IDirect3DVertexShader9* otherVs = vs;
    IDirect3DPixelShader9* otherPs = ps;
    ASSERT_NO_FATAL_FAILURE(Program(source, &vs, &ps, nullptr, nullptr));

    // Constants set once stay in the device's registers while other shaders come and go.
    vsTable->SetFloatArray(device, vsTable->GetConstantByName(nullptr, "Transform"), kIdentity, 16);
    const float tint[4] = {0.5f, 0.5f, 0.5f, 1};
    // Written before the other shaders are set and not repeated for them, so the draw below can
    // only get its tint from the device's registers.
    psTable->SetFloatArray(device, psTable->GetConstantByName(nullptr, "Tint"), tint, 4);
    device->SetVertexShader(otherVs);
    device->SetPixelShader(otherPs);
    BindVertices(FullQuad(kWidth, kHeight));
    device->SetTexture(0, MakeTexture(1, 1, {0xFFFFFFFF}));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    // White times 0.5 is 127.5, which may round to 0x7F or 0x80, hence the tolerance of 1.
    EXPECT_NEAR(0x80, static_cast<int>(ReadBackBuffer()[0] & 0xFF), 1) << "the tint set for another shader";

    // Image has automatic mipmaps: white at level 0 becomes mid-grey below once the texture changes.
    IDirect3DTexture9* image = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                            &image, nullptr));
    owned.push_back(image);
    D3DLOCKED_RECT locked{};
    image->LockRect(0, &locked, nullptr, 0);
    // A checkerboard of eight black and eight white texels, so each smaller level averages to
    // mid-grey. Rows are stepped by the pitch, which may be longer than 16 bytes.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<char*>(locked.pBits) + y * locked.Pitch)[x] =
                (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
    image->UnlockRect(0);
    // The vertex stage's sampler is a vertex-texture sampler slot.
    IDirect3DTexture9* heights = MakeTexture(1, 1, {0xFF000040});
    // Vertex samplers are numbered from D3DVERTEXTEXTURESAMPLER0 on, apart from the pixel
    // samplers. The index from the table alone would name a pixel sampler.
    const DWORD vertexSampler =
        D3DVERTEXTEXTURESAMPLER0 + vsTable->GetSamplerIndex(vsTable->GetConstantByName(nullptr, "Heights"));
    const DWORD pixelSampler = psTable->GetSamplerIndex(psTable->GetConstantByName(nullptr, "Image"));
    device->SetTexture(vertexSampler, heights);
    device->SetTexture(pixelSampler, image);
    device->SetSamplerState(pixelSampler, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    // In Direct3D this is the finest level the sampler may use, not the coarsest. The levels are
    // 4x4, 2x2 and 1x1, so 2 leaves just the last.
    device->SetSamplerState(pixelSampler, D3DSAMP_MAXMIPLEVEL, 2); // level 2 is one texel: the average
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    // grey 0x80 halved by the tint, plus blue 0x40 from the vertex stage
    uint32_t p = ReadBackBuffer()[9];
    // Red and green are 0x80 times 0.5, which is 0x40. Blue gets 0x40 more from Heights and comes
    // to 0x80.
    EXPECT_NEAR(0x40, static_cast<int>(p >> 16 & 0xFF), 1);
    EXPECT_NEAR(0x40, static_cast<int>(p >> 8 & 0xFF), 1);
    EXPECT_NEAR(0x80, static_cast<int>(p & 0xFF), 1);

    // Without the mip filter the sampler reads level 0 whatever the maximum level.
    device->SetSamplerState(pixelSampler, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // With no texture on the vertex sampler the blue it added is gone, so the black texel below
    // can read as exactly 0.
    device->SetTexture(vertexSampler, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_NEAR(0x7F, static_cast<int>(pixels[2] & 0xFF), 1) << "texel (1, 0) is white";
    EXPECT_EQ(0u, pixels[0] & 0xFF) << "texel (0, 0) is black";
}

TEST_F(DeviceFixture, BlendingAndScissorApplyAtTheDraw)
{
    // The tint is green at half alpha. Over a white texture it is also the colour that goes into
    // blending.
    const float halfGreen[4] = {0, 1, 0, 0.5f};
    ASSERT_NO_FATAL_FAILURE(UseTexturedProgram(halfGreen));
    device->SetTexture(0, MakeTexture(1, 1, {0xFFFFFFFF}));
    BindVertices(FullQuad(kWidth, kHeight));

    // The clear comes before the scissor test is switched on, because Direct3D limits Clear to the
    // scissor rectangle as well. The pixels outside could not be checked against red otherwise.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    // Left, top, right and bottom, with right and bottom outside: columns 2 to 4 and rows 1 to 2,
    // six pixels in all.
    RECT scissor{2, 1, 5, 3};
    device->SetScissorRect(&scissor);
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    std::vector<uint32_t> pixels = ReadBackBuffer();
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
        {
            const uint32_t p = pixels[y * kWidth + x];
            if (x >= 2 && x < 5 && y >= 1 && y < 3)
            {
                // The source's alpha of 0.5 halves both sides: red is 0 + 1 * 0.5 and green 1 *
                // 0.5 + 0, so each is near 0x80.
                EXPECT_NEAR(0x80, static_cast<int>(p >> 16 & 0xFF), 1) << x << "," << y;
                EXPECT_NEAR(0x80, static_cast<int>(p >> 8 & 0xFF), 1) << x << "," << y;
            }
            else
                EXPECT_EQ(0xFFFF0000u, p) << x << "," << y;
        }
    // A draw without shaders fails.
    device->SetPixelShader(nullptr);
    // The vertex shader is still set, so the lack of a pixel shader alone must make the draw fail.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
}

TEST_F(DeviceFixture, DeviceGoesOnAfterItsWindowIsDestroyed)
{
    // A close request destroys the window through the default procedure while the device still lives.
    ASSERT_TRUE(DestroyWindow(window));
    // The handle is dead from here on, and null keeps later code from destroying it again.
    window = nullptr;
    EXPECT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_EQ(0xFF336699u, pixels[0]) << "the context is current again, on a window of the device's own";
    EXPECT_EQ(D3D_OK, device->EndScene());
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr)) << "nothing to show it in";
    // After a Present with no window to show it in, the next frame must still be able to start.
    EXPECT_EQ(D3D_OK, device->BeginScene());
}

// A close request destroys the window through the default procedure while the device and what it made
// still live. Its objects are written and released afterwards, before any call of the device itself, and
// that work must reach the device's context: else the draw shows the old contents and the objects stay.
TEST_F(DeviceFixture, ObjectsAreWrittenAndReleasedInTheDevicesContextAfterTheWindowClosed)
{
    // Tint white, so the texel's colour reaches the back buffer unchanged.
    const float white[4] = {1, 1, 1, 1};
    ASSERT_NO_FATAL_FAILURE(UseTexturedProgram(white));
    // Three colours tell the outcomes apart at the end: red means the old texel was drawn, blue
    // that the quad was never written and only the clear shows, green that both writes arrived.
    IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFFFF0000});
    ASSERT_NE(nullptr, texture);
    device->SetTexture(0, texture);
    // All four corners on one point: nothing is drawn until the quad is written.
    BindVertices(std::vector<Vertex>(4, Vertex{0, 0, 0.5f, 1, 0, 0}));
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0, stride = 0;
    ASSERT_EQ(D3D_OK, device->GetStreamSource(0, &buffer, &offset, &stride));
    // GetStreamSource added a reference, which is given back at once. The pointer stays usable
    // below because the buffer remains bound to the device's stream.
    buffer->Release();
    IDirect3DTexture9* spare = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &spare, nullptr));
    // The GL name is taken while the texture lives, since the object cannot be asked for it after
    // its release.
    const GLuint spareName = static_cast<compat::Texture9*>(spare)->storage.Texture();

    // The default procedure answers WM_CLOSE by destroying the window, which the next line
    // confirms.
    EXPECT_EQ(0, DefWindowProcA(window, WM_CLOSE, 0, 0));
    ASSERT_FALSE(IsWindow(window));
    window = nullptr;

    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    *static_cast<uint32_t*>(locked.pBits) = 0xFF00FF00;
    EXPECT_EQ(D3D_OK, texture->UnlockRect(0));
    const std::vector<Vertex> quad = FullQuad(kWidth, kHeight);
    void* data = nullptr;
    ASSERT_EQ(D3D_OK, buffer->Lock(0, 0, &data, 0));
    // The buffer was made for four vertices, as many as the strip's two triangles need, so the
    // quad replaces them all and fills it.
    std::memcpy(data, quad.data(), quad.size() * sizeof(Vertex));
    EXPECT_EQ(D3D_OK, buffer->Unlock());
    // This was the last reference, so the GL texture has to be deleted now, with no call of the
    // device before it to make its context current.
    EXPECT_EQ(0u, spare->Release());

    // The device's first call since: its context is current from here on.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    // glIsTexture asks the current context, so the question means something only after the Clear
    // above has brought the device's own context back.
    EXPECT_EQ(GL_FALSE, glIsTexture(spareName)) << "the texture released after the close is gone";
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_EQ(0xFF00FF00u, pixels[0]) << "the quad and the texel written after the close";
    // The last pixel lies in the corner opposite the first, so the two together show that the quad
    // covers the whole target.
    EXPECT_EQ(0xFF00FF00u, pixels[kWidth * kHeight - 1]);
}

// An object of another device is refused by the setters: kept bound, it would outlive its own device's
// notice of its destruction, and the next draw here would read freed memory.
TEST_F(DeviceFixture, SettersRefuseObjectsOfAnotherDevice)
{
    const float tint[4] = {1, 1, 1, 1};
    ASSERT_NO_FATAL_FAILURE(UseTexturedProgram(tint));
    // Green appears nowhere else in this test, so green pixels at the end prove that this texture
    // was still bound.
    IDirect3DTexture9* own = MakeTexture(1, 1, {0xFF00FF00});
    ASSERT_NE(nullptr, own);
    ASSERT_EQ(D3D_OK, device->SetTexture(0, own));
    BindVertices(FullQuad(kWidth, kHeight));

    // The second device needs a window of its own, as a window carries one device at a time.
    HWND otherWindow = MakeTestWindow(kWidth, kHeight);
    ASSERT_NE(nullptr, otherWindow) << SDL_GetError();
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    IDirect3DDevice9* other = nullptr;
    ASSERT_EQ(D3D_OK, d3d->CreateDevice(0, D3DDEVTYPE_HAL, otherWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                        &p, &other));
    // The other device makes one object for each setter tried below: a texture, a render target's
    // surface and a vertex buffer.
    IDirect3DTexture9* foreign = nullptr;
    ASSERT_EQ(D3D_OK, other->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &foreign, nullptr));
    IDirect3DTexture9* foreignTarget = nullptr;
    ASSERT_EQ(D3D_OK, other->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                           D3DPOOL_DEFAULT, &foreignTarget, nullptr));
    IDirect3DSurface9* foreignSurface = nullptr;
    ASSERT_EQ(D3D_OK, foreignTarget->GetSurfaceLevel(0, &foreignSurface));
    IDirect3DVertexBuffer9* foreignBuffer = nullptr;
    ASSERT_EQ(D3D_OK, other->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &foreignBuffer, nullptr));

    // Stage 0 already holds this device's own texture. The refusal must leave that binding alone
    // and not clear it, as GetTexture shows below.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTexture(0, foreign));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetRenderTarget(1, foreignSurface));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetStreamSource(1, foreignBuffer, 0, 16));
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(D3D_OK, device->GetTexture(0, &bound));
    EXPECT_EQ(own, bound);
    if (bound)
        bound->Release();

    // The other device and all it made go; this one draws on with what it had.
    foreignBuffer->Release();
    foreignSurface->Release();
    foreignTarget->Release();
    foreign->Release();
    // Everything the other device made was released first, so its count must reach zero. A
    // reference still held by this device's bindings would show here.
    EXPECT_EQ(0u, other->Release());
    DestroyWindow(otherWindow);
    // The calls before this one went to the other device, so the draw must also find its way back
    // to this device's context.
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_EQ(0xFF00FF00u, pixels[0]);
    EXPECT_EQ(0xFF00FF00u, pixels[kWidth * kHeight - 1]);
}
