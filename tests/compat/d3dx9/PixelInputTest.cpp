// Pixel read-back tests of the pixel shader inputs VPOS and VFACE: Direct3D's pixel coordinates and facing
// sign, with and without culling, on the back buffer and on a render target of another size.
#include "tests/compat/d3d9/DeviceFixture.h"

#include <string>

namespace
{
const char* const kVertexSource = R"(
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = i.position;
    o.uv = i.uv;
    return o;
}
)";

// The position as a whole vector, beside an ordinary varying.
const char* const kPositionSource = R"(
struct PsIn { float2 uv : TEXCOORD0; float2 p : VPOS; };
float4 psMain(PsIn i) : COLOR { return float4(i.p / 255, i.uv.x * 0, 1); }
)";

// The position read component by component, from a four-component declaration.
const char* const kPositionComponentsSource = R"(
float4 psMain(float4 p : VPOS) : COLOR { return float4(p.x / 255, p.y / 255, p.z + p.w, 1); }
)";

const char* const kFaceSource = R"(
float4 psMain(float face : VFACE) : COLOR { return face > 0 ? float4(1, 0, 0, 1) : float4(0, 1, 0, 1); }
)";

const uint32_t kFront = 0xFFFF0000u, kBack = 0xFF00FF00u;
} // namespace

class PixelInput : public DeviceFixture
{
protected:
    static constexpr UINT kTargetWidth = 16, kTargetHeight = 12;

    void Use(const char* pixelSource)
    {
        const std::string source = std::string(kVertexSource) + pixelSource;
        IDirect3DVertexShader9* vs = nullptr;
        IDirect3DPixelShader9* ps = nullptr;
        ASSERT_NO_FATAL_FAILURE(Program(source.c_str(), &vs, &ps));
        device->SetVertexShader(vs);
        device->SetPixelShader(ps);
    }
    // Renders into the back buffer (false) or into a render-target texture of another size (true).
    void Target(bool texture)
    {
        if (!texture)
        {
            IDirect3DSurface9* back = nullptr;
            ASSERT_EQ(D3D_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
            owned.push_back(back);
            surface = back;
            width = kWidth;
            height = kHeight;
        }
        else
        {
            IDirect3DTexture9* target = nullptr;
            ASSERT_EQ(D3D_OK, device->CreateTexture(kTargetWidth, kTargetHeight, 1, D3DUSAGE_RENDERTARGET,
                                                    D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr));
            owned.push_back(target);
            ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, &surface));
            owned.push_back(surface);
            width = kTargetWidth;
            height = kTargetHeight;
        }
        ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, surface));
        // The back buffer's depth surface is smaller than the other target; Direct3D needs it at least as
        // large, so the other target draws without one.
        if (texture)
        {
            if (!depth)
            {
                ASSERT_EQ(D3D_OK, device->GetDepthStencilSurface(&depth));
                owned.push_back(depth);
            }
            device->SetDepthStencilSurface(nullptr);
        }
        else if (depth)
            device->SetDepthStencilSurface(depth);
    }
    void Draw(const std::vector<Vertex>& vertices, UINT triangles)
    {
        BindVertices(vertices);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles));
    }
    // The fixture's quad over the whole target as two triangles, clockwise on screen or reversed.
    std::vector<Vertex> Quad(bool clockwise) const
    {
        std::vector<Vertex> corners = FullQuad(width, height);
        std::vector<Vertex> out;
        for (int index : {0, 1, 2, 2, 1, 3})
            out.push_back(corners[index]);
        if (!clockwise)
            for (size_t i = 0; i < out.size(); i += 3)
                std::swap(out[i + 1], out[i + 2]);
        return out;
    }

    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* depth = nullptr;
    UINT width = 0, height = 0;
};

TEST_F(PixelInput, PositionGivesPixelCoordinatesWithRowZeroAtTheTop)
{
    struct Case
    {
        const char* source;
        bool texture;
        D3DCULL cull;
        bool clockwise;
    };
    const Case cases[] = {
        {kPositionSource, false, D3DCULL_NONE, false},
        {kPositionSource, false, D3DCULL_CCW, true},
        {kPositionSource, true, D3DCULL_NONE, false},
        {kPositionSource, true, D3DCULL_CCW, true},
        {kPositionComponentsSource, false, D3DCULL_CW, false},
        {kPositionComponentsSource, true, D3DCULL_NONE, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.source == kPositionSource ? "whole vector" : "components")
                     << (c.texture ? ", render target" : ", back buffer") << ", cull " << c.cull);
        ASSERT_NO_FATAL_FAILURE(Use(c.source));
        ASSERT_NO_FATAL_FAILURE(Target(c.texture));
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        ASSERT_NO_FATAL_FAILURE(Draw(Quad(c.clockwise), 2));
        std::vector<uint32_t> pixels = Read(surface);
        int wrong = 0;
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x)
                if (pixels[y * width + x] != (0xFF000000u | x << 16 | y << 8) && wrong++ < 4)
                    ADD_FAILURE() << "pixel " << x << "," << y << " holds " << std::hex
                                  << pixels[y * width + x];
        EXPECT_EQ(0, wrong);
    }
}

TEST_F(PixelInput, FaceIsPositiveForClockwiseTrianglesOnScreen)
{
    ASSERT_NO_FATAL_FAILURE(Use(kFaceSource));
    struct Case
    {
        D3DCULL cull;
        uint32_t left, right;
    };
    // The left triangle is clockwise on screen (y down), the right one counter-clockwise.
    const Case cases[] = {{D3DCULL_NONE, kFront, kBack}, {D3DCULL_CCW, kFront, 0}, {D3DCULL_CW, 0, kBack}};
    for (bool texture : {false, true})
    {
        ASSERT_NO_FATAL_FAILURE(Target(texture));
        const std::vector<Vertex> vertices = {
            {-1, 1, 0.5f, 1, 0, 0}, {0, 1, 0.5f, 1, 0, 0},  {-1, -1, 0.5f, 1, 0, 0},
            {0, 1, 0.5f, 1, 0, 0},  {0, -1, 0.5f, 1, 0, 0}, {1, 1, 0.5f, 1, 0, 0},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message()
                         << (texture ? "render target" : "back buffer") << ", cull " << c.cull);
            device->SetRenderState(D3DRS_CULLMODE, c.cull);
            ASSERT_NO_FATAL_FAILURE(Draw(vertices, 2));
            std::vector<uint32_t> pixels = Read(surface);
            EXPECT_EQ(c.left, pixels[1 * width + width / 8]);
            EXPECT_EQ(c.right, pixels[1 * width + width / 2 + width / 8]);
            EXPECT_EQ(0u, pixels[(height - 1) * width + width - 1]); // covered by neither
        }
    }
}
