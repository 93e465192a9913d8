// Programs of the Direct3D 9 backend on the real stand-in device: matrices and vectors set by name reach
// the shaders as the engine means them, vertex shaders fetch textures through their own samplers, and a
// source that does not compile fails with the compiler's text.
#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9SamplerState.h"
#include "korvan/graphics/d3d9/D3D9Texture2D.h"
#include "korvan/math/Matrix4.h"
#include "tests/korvan/graphics/d3d9/gpu/GpuFixture.h"

#include <cstring>

using namespace Korvan;
using namespace Korvan::Graphics;
using Bytes = std::vector<unsigned char>;

namespace
{
class ProgramGpuTest : public gpu::GpuFixture
{
protected:
    void Clear() { device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0); }
};
} // namespace

TEST_F(ProgramGpuTest, MatricesAndVectorsSetByNameActAsTheEngineMeansThem)
{
    MakeProgram(R"(
float4x4 Transform;
float4x4 Bones[2];
float4 Tint;
struct VsIn { float4 position : K_POSITION; };
float4 vsMain(VsIn i) : POSITION { return mul(Bones[1], mul(Transform, i.position)); }
float4 psMain() : COLOR { return Tint; }
)");
    // The quad's x from -1..1 to 0..0.5: scaled by a quarter, then moved right by a quarter. The second
    // bone lifts it by half a screen; the first is all zeros, which would hide the quad.
    const Math::Matrix4 transform =
        Math::Matrix4::CreateTranslation(0.25f, 0, 0) * Math::Matrix4::CreateScale(0.25f, 1, 1);
    Math::Matrix4 bones[2];
    for (int i = 0; i < 16; ++i)
        bones[0][i] = 0;
    bones[1] = Math::Matrix4::CreateTranslation(0, 0.5f, 0);
    const Math::Vector4t<float> tint(0.25f, 0.5f, 1.0f, 1.0f);
    program->GetParameter(String("Transform"))->SetMatrix4Array(1, &transform);
    program->GetParameter(String("Bones"))->SetMatrix4Array(2, bones);
    program->GetParameter(String("Tint"))->SetFloat4Array(1, &tint);
    Clear();
    DrawQuad();
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    // Columns 4 and 5 of 8 are inside (x from 0 to 0.5); the quad now covers the upper three quarters.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            const bool inside = x >= 4 && x < 6 && y < 6;
            if (inside)
                gpu::ExpectColour(pixels[y * kSize + x], 64, 128, 255);
            else
                gpu::ExpectColour(pixels[y * kSize + x], 0, 0, 0);
        }
}

TEST_F(ProgramGpuTest, VertexShadersFetchTexturesThroughTheirOwnSamplers)
{
    MakeProgram(R"(
sampler2D HeightMap;
sampler2D Image;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float4 fetched : TEXCOORD0; float2 uv : TEXCOORD1; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = i.position;
    o.fetched = tex2Dlod(HeightMap, float4(0.5, 0.5, 0, 0));
    o.uv = i.uv;
    return o;
}
float4 psMain(VsOut i) : COLOR { return float4(i.fetched.r, tex2D(Image, i.uv).g, i.fetched.b, 1); }
)");
    // Both samplers are number 0 of their stage's table.
    Managed<D3D9Texture2D> height(new D3D9Texture2D(device, 1, 1, PixelFormatRGBA8, false));
    Managed<D3D9Texture2D> image(new D3D9Texture2D(device, 1, 1, PixelFormatRGBA8, false));
    const Bytes heightPixel = {191, 0, 32, 255};
    const Bytes imagePixel = {0, 64, 0, 255};
    height->SetData(0, heightPixel.data(), false);
    image->SetData(0, imagePixel.data(), false);
    SamplerStateDescriptor point;
    point.magFilter = point.minFilter = FilterModePoint;
    point.mipFilter = FilterModeNone;
    Managed<D3D9SamplerState> state(new D3D9SamplerState(point));
    program->GetParameter(String("HeightMap"))->SetTexture(height.operator->(), state.operator->());
    program->GetParameter(String("Image"))->SetTexture(image.operator->(), state.operator->());
    Clear();
    DrawQuad();
    gpu::ExpectColour(Pixel(3, 3), 191, 64, 32);
}

TEST_F(ProgramGpuTest, ASyntaxErrorFailsWithCode5AndTheCompilersText)
{
    try
    {
        D3D9Shader shader(device, ShaderTypePixel, "psMain",
                          "float4 psMain() : COLOR { return float4(1, 2; }", semantics.operator->());
        ADD_FAILURE() << "compiled";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(5, e.GetCode());
        EXPECT_NE(nullptr, std::strstr(e.GetMessage().GetCString(), "error"));
    }
}
