// Postproc: desaturation, distortion, glow and lines.
#include "demos/quelfor/Postproc.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/Parameter.h"
#include "korvan/graphics/SamplerStateDescriptor.h"

#include <memory>

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{

// A value pushed on a stack for the time of a pass.
template <class T> class Pushed
{
public:
    Pushed(Stack<T>& stack, T value) : stack(stack) { stack.Push(value); }
    ~Pushed() { stack.Pop(); }
    Pushed(const Pushed&) = delete;
    Pushed& operator=(const Pushed&) = delete;

private:
    Stack<T>& stack;
};

// The sampler top duplicated for the time of a pass.
class DuplicatedSampler
{
public:
    explicit DuplicatedSampler(Stack<Graphics::SamplerStateDescriptor>& stack) : stack(stack)
    {
        stack.Duplicate();
    }
    ~DuplicatedSampler() { stack.Pop(); }
    DuplicatedSampler(const DuplicatedSampler&) = delete;
    DuplicatedSampler& operator=(const DuplicatedSampler&) = delete;

private:
    Stack<Graphics::SamplerStateDescriptor>& stack;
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

// The four framebuffers locked for the time of one Apply.
class Locked
{
public:
    Locked(Framebuffer* a, Framebuffer* b, Framebuffer* c, Framebuffer* d) : framebuffers{a, b, c, d}
    {
        for (Framebuffer* framebuffer : framebuffers)
        {
            framebuffer->Lock();
            ++locked;
        }
    }
    ~Locked()
    {
        for (int i = locked - 1; i >= 0; --i)
        {
            try
            {
                framebuffers[i]->Unlock();
            }
            catch (const Exception&)
            {
            }
        }
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    Framebuffer* framebuffers[4];
    int locked = 0;
};

void SetFloat(Graphics::Program* program, const char* name, float value)
{
    program->GetParameter(String(name))->SetFloatArray(1, &value);
}

} // namespace

Postproc::Postproc(Graphics::Device* device, float width, float height)
    : Filters(device), fullA(nullptr), fullB(nullptr), smallC(nullptr), smallD(nullptr)
{
    distortProgram = "distort.cg";
    desaturateProgram = "desaturate.cg";
    lineTexture = "lines.png";

    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const int sw = static_cast<int>(width / 10);
    const int sh = static_cast<int>(height / 10);
    // Built one by one, so that a failure gives back those already made.
    std::unique_ptr<Framebuffer> a(new Framebuffer(w, h, 0, Graphics::PixelFormatRGBA8, true, true));
    std::unique_ptr<Framebuffer> b(new Framebuffer(w, h, 0, Graphics::PixelFormatRGBA8, true, true));
    std::unique_ptr<Framebuffer> c(new Framebuffer(sw, sh, 0, Graphics::PixelFormatRGBA8, false, true));
    std::unique_ptr<Framebuffer> d(new Framebuffer(sw, sh, 0, Graphics::PixelFormatRGBA8, false, true));

    blitProgram = "blit.cg";

    fullA = a.release();
    fullB = b.release();
    smallC = c.release();
    smallD = d.release();
}

Postproc::~Postproc()
{
    delete smallD;
    delete smallC;
    delete fullB;
    delete fullA;
}

template <class SetParameters>
void Postproc::FullscreenPass(Graphics::Program* program, Framebuffer* source, Framebuffer* target,
                              Sampling sampling, SetParameters setParameters)
{
    Pushed<Framebuffer*> pushedTarget(state.Framebuffer, target);
    BoundTexture bound(source);
    Pushed<Graphics::Texture*> pushedTexture(state.DiffuseMap, bound.texture);
    DuplicatedSampler duplicated(state.DiffuseMapSampler);
    Graphics::SamplerStateDescriptor& top = state.DiffuseMapSampler.Peek();
    top.magFilter = Graphics::FilterModeLinear;
    top.minFilter = Graphics::FilterModeLinear;
    // A program that reads level 0 itself needs no mip levels made for its pass.
    top.mipFilter = sampling == SamplingLevelZero ? Graphics::FilterModeNone : Graphics::FilterModeLinear;
    SampleForPass(top, source, target, sampling == SamplingOwnTexels);
    Pushed<Graphics::Program*> pushedProgram(state.GraphicsProgram, program);
    state.Begin();
    try
    {
        setParameters(program);
        quad->Draw();
    }
    catch (const Exception&)
    {
        state.End();
        throw;
    }
    state.End();
}

void Postproc::Desaturate(Framebuffer* source, Framebuffer* target, float saturation, float value)
{
    FullscreenPass(desaturateProgram.Get(), source, target, SamplingOwnTexels,
                   [&](Graphics::Program* program)
                   {
                       SetFloat(program, "Saturation", saturation);
                       SetFloat(program, "Value", value);
                   });
}

void Postproc::Distort(Framebuffer* source, Framebuffer* target, float time, float amount)
{
    FullscreenPass(distortProgram.Get(), source, target, SamplingLevelZero,
                   [&](Graphics::Program* program)
                   {
                       SetFloat(program, "Time", time * 0.1f);
                       SetFloat(program, "Amount", amount);
                   });
}

void Postproc::Apply(Framebuffer* source, Framebuffer* target, float time)
{
    const float fuckup = ProbeValue<float>("Postproc.Fuckup").GetValue();
    const float glow = ProbeValue<float>("Postproc.Glow").GetValue();
    const float lines = ProbeValue<float>("Postproc.Lines").GetValue();
    const float saturation = ProbeValue<float>("Saturation").GetValue();
    const float value = ProbeValue<float>("Value").GetValue();

    // The chain's programs leave the picture as it is at Saturation, Value and Amount 0, so such a pass is
    // left out, and the picture goes on as it was. The last pass draws straight into the target when the
    // target is of the full size and format and is not what the pass reads: the copy into the target would
    // give it the same picture.
    const bool desaturating = saturation != 0 || value != 0;
    const bool distorting = fuckup != 0;
    const bool glowing = glow > 0;
    const bool targetTakesPasses = target->GetWidth() == fullA->GetWidth() &&
                                   target->GetHeight() == fullA->GetHeight() &&
                                   target->GetFormat() == Graphics::PixelFormatRGBA8;

    Locked locked(fullA, fullB, smallC, smallD);
    Framebuffer* result = source;
    // Where a pass that reads the result so far draws.
    auto next = [&](bool last)
    {
        if (last && targetTakesPasses && result != target)
            return target;
        return result == fullB ? fullA : fullB;
    };
    if (desaturating)
    {
        Framebuffer* to = next(!distorting && !glowing);
        Desaturate(result, to, saturation, value);
        result = to;
    }
    if (distorting)
    {
        Framebuffer* to = next(!glowing);
        Distort(result, to, time, fuckup);
        result = to;
    }
    if (glowing)
    {
        Copy(result, smallC);
        Blur(smallC, smallC, 0.5f, 4);
        Framebuffer* glowImage = smallC;
        if (lines > 0)
        {
            const float weight = 3.5f * lines;
            Multiply(lineTexture.Get(), smallC, smallD,
                     Math::Vector4t<float>(weight, weight, weight, weight));
            glowImage = smallD;
        }
        Framebuffer* to = next(true);
        Add(result, glowImage, to, Math::Vector4t<float>(1, 1, 1, 1),
            Math::Vector4t<float>(glow, glow, glow, glow));
        result = to;
    }
    if (result != target)
        Copy(result, target);
}
