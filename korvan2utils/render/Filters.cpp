// The full-screen filters and their programs.
#include "korvan2utils/render/Filters.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/core/Stack.h"
#include "korvan/graphics/Parameter.h"
#include "korvan/graphics/SamplerStateDescriptor.h"
#include "korvan/graphics/Shader.h"

#include <string>
#include <utility>

namespace Korvan
{
namespace Utils
{
namespace Effects
{

namespace
{

// The vertex stage every program shares places the quad without a matrix: the factor flips y where the
// device needs it, the offset shifts by half a pixel of the target where the device needs it. The texture
// coordinate passes through, plus the shift a program names (the blur's TexcoordOffset).
std::string VertexStage(const char* texcoordShift)
{
    return std::string(R"(
float4 ScreenSpaceConformOffset;
float4 ViewportConformFactor;

struct VertexInput
{
    float4 position : K_POSITION;
    float2 texcoord : K_TEXCOORD0;
};

struct VertexOutput
{
    float4 position : POSITION;
    float2 texcoord : TEXCOORD0;
};

VertexOutput vsMain(VertexInput input)
{
    VertexOutput output;
    output.position = input.position * ViewportConformFactor + ScreenSpaceConformOffset;
    output.texcoord = input.texcoord)") +
           texcoordShift + R"(;
    return output;
}
)";
}

const char* const CopyPixelStage = R"(
sampler2D DiffuseMap;

float4 psMain(VertexOutput input) : COLOR
{
    return tex2D(DiffuseMap, input.texcoord);
}
)";

// Four taps along Direction, weighted 1/3, 1/3, 1/6, 1/6.
const char* const BlurDeclarations = R"(
sampler2D DiffuseMap;
float2 Direction;
float2 TexcoordOffset;
)";

const char* const BlurPixelStage = R"(
float4 psMain(VertexOutput input) : COLOR
{
    float2 t = input.texcoord;
    float2 d = Direction;
    float4 sum = tex2D(DiffuseMap, t + d) + tex2D(DiffuseMap, t - d);
    sum += 0.5 * tex2D(DiffuseMap, t + 3.0 * d) + 0.5 * tex2D(DiffuseMap, t - 3.0 * d);
    return sum * 0.3333333333;
}
)";

// The weighted sum (psMain) and the product (psMainMul) of two pictures.
const char* const AddPixelStage = R"(
sampler2D DiffuseMap;
sampler2D SpecularMap;
float4 aFactor;
float4 bFactor;

float4 psMain(VertexOutput input) : COLOR
{
    return tex2D(DiffuseMap, input.texcoord) * aFactor + tex2D(SpecularMap, input.texcoord) * bFactor;
}

float4 psMainMul(VertexOutput input) : COLOR
{
    return tex2D(DiffuseMap, input.texcoord) * tex2D(SpecularMap, input.texcoord) * aFactor;
}
)";

Graphics::Program* Compile(Graphics::Device* device, const std::string& source, const char* pixelEntry)
{
    Managed<Graphics::Shader> vertex(
        device->CreateShader(Graphics::ShaderTypeVertex, 0, "vsMain", 0, source.c_str()));
    Managed<Graphics::Shader> pixel(
        device->CreateShader(Graphics::ShaderTypePixel, 0, pixelEntry, 0, source.c_str()));
    return device->CreateProgram(vertex.Get(), pixel.Get());
}

// A program of the filters, held by the handle alone.
Resource<Graphics::Program, ResourceTypeProgram> Hold(Graphics::Program* program)
{
    Managed<Graphics::Program> made(program);
    return Resource<Graphics::Program, ResourceTypeProgram>(made.Get());
}

void ClampEdges(Graphics::SamplerStateDescriptor& sampler)
{
    sampler.addressU = Graphics::AddressModeClamp;
    sampler.addressV = Graphics::AddressModeClamp;
    sampler.addressW = Graphics::AddressModeClamp;
}

// A value pushed for the time of a pass, when asked to be.
template <class T> class Pushed
{
public:
    Pushed(Stack<T>& stack, T value, bool push = true) : stack(push ? &stack : nullptr)
    {
        if (push)
            stack.Push(std::move(value));
    }
    ~Pushed()
    {
        if (stack)
            stack->Pop();
    }

    Pushed(const Pushed&) = delete;
    Pushed& operator=(const Pushed&) = delete;

private:
    Stack<T>* stack;
};

// A framebuffer bound as texture for the time of a pass.
class BoundTexture
{
public:
    explicit BoundTexture(Framebuffer* framebuffer)
        : framebuffer(framebuffer), texture(framebuffer->BindAsTexture())
    {
    }
    ~BoundTexture()
    {
        // It was bound here, so unbinding it cannot fail.
        try
        {
            framebuffer->UnbindAsTexture();
        }
        catch (const Exception&)
        {
        }
    }

    BoundTexture(const BoundTexture&) = delete;
    BoundTexture& operator=(const BoundTexture&) = delete;

    Framebuffer* framebuffer;
    Graphics::Texture2D* texture;
};

// Ends a begun state when the pass fails before it ends it itself.
class Begun
{
public:
    explicit Begun(State& state) : state(&state) { state.Begin(); }
    ~Begun()
    {
        if (!state)
            return;
        try
        {
            state->End();
        }
        catch (const Exception&)
        {
        }
    }
    void End()
    {
        State* begun = state;
        state = nullptr;
        begun->End();
    }

    Begun(const Begun&) = delete;
    Begun& operator=(const Begun&) = delete;

private:
    State* state;
};

// What Filters::SampleForPass says.
void SamplePass(Graphics::SamplerStateDescriptor& sampler, const Framebuffer* source, const Framebuffer* target,
                bool ownTexels)
{
    if (source->GetWidth() <= target->GetWidth() && source->GetHeight() <= target->GetHeight())
        sampler.mipFilter = Graphics::FilterModeNone;
    if (ownTexels && source->GetWidth() == target->GetWidth() && source->GetHeight() == target->GetHeight())
    {
        sampler.magFilter = Graphics::FilterModePoint;
        sampler.minFilter = Graphics::FilterModePoint;
    }
}

// A sampler top duplicated for a pass, sampling as Filters::SampleForPass says.
class PassSampler
{
public:
    PassSampler(Stack<Graphics::SamplerStateDescriptor>& stack, const Framebuffer* source,
                const Framebuffer* target, bool ownTexels)
        : stack(stack)
    {
        stack.Duplicate();
        SamplePass(stack.Peek(), source, target, ownTexels);
    }
    ~PassSampler() { stack.Pop(); }

    PassSampler(const PassSampler&) = delete;
    PassSampler& operator=(const PassSampler&) = delete;

    Graphics::SamplerStateDescriptor& Top() { return stack.Peek(); }

private:
    Stack<Graphics::SamplerStateDescriptor>& stack;
};

void SetFloat2(Graphics::Program* program, const char* name, const Math::Vector2t<float>& value)
{
    program->GetParameter(name)->SetFloat2Array(1, &value);
}

void SetFloat4(Graphics::Program* program, const char* name, const Math::Vector4t<float>& value)
{
    program->GetParameter(name)->SetFloat4Array(1, &value);
}

} // namespace

Filters::Filters(Graphics::Device* device)
    : quad(nullptr), copyProgram(), blurProgram(), addProgram(), multiplyProgram(), state()
{
    if (!device->SupportsShaderLanguage(Graphics::ShaderLanguageCg) &&
        !device->SupportsShaderLanguage(Graphics::ShaderLanguageHLSL))
        throw Exception("Effects::Filters requires a graphics device with CG/HLSL support (for now)");

    const std::string copy = VertexStage("") + CopyPixelStage;
    const std::string blur = BlurDeclarations + VertexStage(" + TexcoordOffset") + BlurPixelStage;
    const std::string add = VertexStage("") + AddPixelStage;
    copyProgram = Hold(Compile(device, copy, "psMain"));
    blurProgram = Hold(Compile(device, blur, "psMain"));
    addProgram = Hold(Compile(device, add, "psMain"));
    multiplyProgram = Hold(Compile(device, add, "psMainMul"));

    state.GraphicsDevice.Push(device);
    ClampEdges(state.DiffuseMapSampler.Peek());
    ClampEdges(state.SpecularMapSampler.Peek());

    // (position x, y, texture u, v): (0, 0) at the top left of the picture.
    static const float corners[6][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0},
                                        {-1, -1, 0, 1}, {1, 1, 1, 0},  {-1, 1, 0, 0}};
    quad = new GeoStream(device, 6);
    quad->Begin(Graphics::PrimitiveTypeTriangles);
    for (const float* corner : corners)
    {
        quad->TexCoord(Math::Vector4t<float>(corner[2], corner[3], 0, 0));
        quad->Vertex(corner[0], corner[1], 0, 1);
    }
    quad->End(false);
}

Filters::~Filters()
{
    if (quad)
        quad->Release();
}

void Filters::SampleForPass(Graphics::SamplerStateDescriptor& sampler, const Framebuffer* source,
                            const Framebuffer* target, bool ownTexels)
{
    SamplePass(sampler, source, target, ownTexels);
}

template <class SetParameters>
void Filters::Pass(Graphics::Program* program, Framebuffer* target, Graphics::Texture* diffuse,
                   Graphics::Texture* specular, SetParameters setParameters)
{
    Pushed<Framebuffer*> pushedTarget(state.Framebuffer, target);
    Pushed<Graphics::Texture*> pushedDiffuse(state.DiffuseMap, diffuse);
    // The second slot is pushed only by the passes of two pictures.
    Pushed<Graphics::Texture*> pushedSpecular(state.SpecularMap, specular, specular != nullptr);
    Pushed<Graphics::Program*> pushedProgram(state.GraphicsProgram, program);
    Begun begun(state);
    setParameters(program);
    quad->Draw();
    begun.End();
}

template <class SetParameters>
void Filters::PassFrom(Graphics::Program* program, Framebuffer* source, Framebuffer* target,
                       bool ownTexels, SetParameters setParameters)
{
    // A copy reads each pixel's own texel, clamped at the edges; the blur's taps lie between texels and are
    // filtered.
    PassSampler sampler(state.DiffuseMapSampler, source, target, ownTexels);
    if (ownTexels)
    {
        sampler.Top().addressU = Graphics::AddressModeClamp;
        sampler.Top().addressV = Graphics::AddressModeClamp;
    }
    BoundTexture bound(source);
    Pass(program, target, bound.texture, nullptr, setParameters);
}

void Filters::Copy(Framebuffer* source, Framebuffer* target)
{
    PassFrom(copyProgram.Get(), source, target, true, [](Graphics::Program*) {});
}

void Filters::BlurPass(Framebuffer* source, Framebuffer* target, Math::Vector2t<float> direction)
{
    PassFrom(blurProgram.Get(), source, target, false,
             [&](Graphics::Program* program)
             {
                 SetFloat2(program, "Direction", direction);
                 // No shift of the taps: with the half-pixel conform offset of the target, texture
                 // coordinates already fall on texel centres, and any shift here would move the picture by it
                 // in every pass.
                 SetFloat2(program, "TexcoordOffset", Math::Vector2t<float>(0, 0));
             });
}

void Filters::Blur(Framebuffer* source, Framebuffer* target, float radius, int passes)
{
    const int width = target->GetWidth();
    const int height = target->GetHeight();
    Framebuffer a(width, height, 0, Graphics::PixelFormatRGBA8, false, false);
    Framebuffer b(width, height, 0, Graphics::PixelFormatRGBA8, false, false);
    // A failure on the way gives both back to the pool as they are destroyed.
    a.Lock();
    b.Lock();

    Framebuffer* from = source;
    Framebuffer* to = &a;
    for (int i = 0; i < passes; i++)
    {
        BlurPass(from, to, Math::Vector2t<float>(radius / width, 0));
        if (i == 0)
            from = &b;
        std::swap(from, to);
    }
    for (int i = 0; i < passes; i++)
    {
        if (i == passes - 1)
            to = target;
        BlurPass(from, to, Math::Vector2t<float>(0, radius / height));
        std::swap(from, to);
    }

    a.Unlock();
    b.Unlock();
}

void Filters::Add(Framebuffer* a, Framebuffer* b, Framebuffer* target, Math::Vector4t<float> aFactor,
                  Math::Vector4t<float> bFactor)
{
    PassSampler samplerA(state.DiffuseMapSampler, a, target, true);
    PassSampler samplerB(state.SpecularMapSampler, b, target, true);
    BoundTexture boundB(b);
    BoundTexture boundA(a);
    Pass(addProgram.Get(), target, boundA.texture, boundB.texture,
         [&](Graphics::Program* program)
         {
             SetFloat4(program, "aFactor", aFactor);
             SetFloat4(program, "bFactor", bFactor);
         });
}

void Filters::Multiply(Graphics::Texture* a, Framebuffer* b, Framebuffer* target,
                       Math::Vector4t<float> factor)
{
    PassSampler samplerB(state.SpecularMapSampler, b, target, true);
    BoundTexture boundB(b);
    Pass(multiplyProgram.Get(), target, a, boundB.texture,
         [&](Graphics::Program* program) { SetFloat4(program, "aFactor", factor); });
}

} // namespace Effects
} // namespace Utils
} // namespace Korvan
