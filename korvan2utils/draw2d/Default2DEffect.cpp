// Effects::Default2DEffect: the built-in 2D program and the draw wrapped in the render state.
#include "korvan2utils/draw2d/Default2DEffect.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/render/Drawable.h"
#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace Effects
{

// Clip space from window pixels: (0, 0) is the top-left corner, y grows downwards. The clip rectangle
// (left, top, right, bottom) clamps the position only, so a partly clipped quad shows its whole image
// squeezed into what is visible.
const char* const Default2DEffect::Source = R"(
float4 ScreenSpaceConformOffset;
float4 ViewportConformFactor;
float2 Resolution;
sampler2D DiffuseMap;

struct VSInput
{
    float4 Position : K_POSITION;
    float2 Texcoord : K_TEXCOORD0;
    float4 ClipRect : K_TEXCOORD1;
    float4 Color : K_COLOR;
};

struct VSOutput
{
    float4 Position : POSITION;
    float2 Texcoord : TEXCOORD0;
    float4 Color : TEXCOORD1;
};

VSOutput vsMain(VSInput input)
{
    VSOutput output;
    float4 p = input.Position;
    p.xy = max(p.xy, input.ClipRect.xy);
    p.xy = min(p.xy, input.ClipRect.zw);
    p = p / float4(Resolution.x / 2, -Resolution.y / 2, 1, 1) + float4(-1, 1, 0, 0);
    output.Position = p * ViewportConformFactor + ScreenSpaceConformOffset;
    output.Texcoord = input.Texcoord;
    output.Color = input.Color;
    return output;
}

float4 psMain(VSOutput input) : COLOR
{
    return tex2D(DiffuseMap, input.Texcoord) * input.Color;
}
)";

Default2DEffect::Default2DEffect(Graphics::Device* device) : device(device)
{
    if (!device->SupportsShaderLanguage(Graphics::ShaderLanguageCg) &&
        !device->SupportsShaderLanguage(Graphics::ShaderLanguageHLSL))
        throw Exception("Draw2D::Default2DEffect requires a graphics device with CG/HLSL support (for now)");
    Managed<Graphics::Shader> vertex(
        device->CreateShader(Graphics::ShaderTypeVertex, 0, "vsMain", 0, Source));
    Managed<Graphics::Shader> pixel(device->CreateShader(Graphics::ShaderTypePixel, 0, "psMain", 0, Source));
    program = device->CreateProgram(vertex.Get(), pixel.Get());
}

Default2DEffect::~Default2DEffect() {}

void Default2DEffect::ApplyToDrawable(Drawable* drawable, State* state)
{
    state->GraphicsProgram.Push(program.Get());
    try
    {
        state->Begin();
    }
    catch (...)
    {
        state->GraphicsProgram.Pop();
        throw;
    }
    try
    {
        drawable->Draw();
    }
    catch (...)
    {
        state->End();
        state->GraphicsProgram.Pop();
        throw;
    }
    state->End();
    state->GraphicsProgram.Pop();
}

} // namespace Effects
} // namespace Utils
} // namespace Korvan
