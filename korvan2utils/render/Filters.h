// Full-screen image operations between framebuffers: copy, a separable blur, a weighted sum and a product
// of two images. Each pass draws one full-screen quad with one of four programs compiled from the HLSL text
// below, on a render state of its own, so the caller's state is never disturbed: blending, depth testing and
// culling stay off and the samplers of the two texture slots clamp at the edges. The post-processing of
// the demo derives from it and draws passes of its own on the inherited state.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/Program.h"
#include "korvan/graphics/Texture.h"
#include "korvan/math/Vector2t.h"
#include "korvan/math/Vector4t.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/ResourceType.h"

namespace Korvan
{
namespace Utils
{
namespace Effects
{

class Filters : public Object
{
public:
    // Throws when the device takes neither Cg nor HLSL, and with the device's message when a program does
    // not compile.
    explicit Filters(Graphics::Device* device);
    virtual ~Filters();

    Filters(const Filters&) = delete;
    Filters& operator=(const Filters&) = delete;

    // Every framebuffer passed is locked. Except for Blur, the target differs from every source: a
    // framebuffer is never bound as texture and as render target at once, and the framebuffer's message
    // tells so. A failed pass leaves the filters' state and the framebuffers' bindings as they were.
    void Copy(Framebuffer* source, Framebuffer* target);
    // Blurred horizontally passes times, then vertically passes times, the taps radius pixels apart,
    // through two temporary framebuffers of the pool. The source may be the target. With 0 passes nothing
    // is drawn.
    void Blur(Framebuffer* source, Framebuffer* target, float radius, int passes);
    // target = a * aFactor + b * bFactor, channel by channel.
    void Add(Framebuffer* a, Framebuffer* b, Framebuffer* target, Math::Vector4t<float> aFactor,
             Math::Vector4t<float> bFactor);
    // target = a * b * factor, channel by channel.
    void Multiply(Graphics::Texture* a, Framebuffer* b, Framebuffer* target, Math::Vector4t<float> factor);
    // One pass of the blur; the direction is in texture coordinates.
    void BlurPass(Framebuffer* source, Framebuffer* target, Math::Vector2t<float> direction);

protected:
    typedef Resource<Graphics::Program, ResourceTypeProgram> ProgramResource;

    // Two triangles over clip space, texture coordinate (0, 0) at the top left of the picture, uploaded once.
    GeoStream* quad;
    ProgramResource copyProgram;
    ProgramResource blurProgram;
    ProgramResource addProgram;
    ProgramResource multiplyProgram;
    State state;

    // The sampling of a pass that reads source into target. A source no larger than the target is read at
    // its own size or magnified, where no mip level below level 0 is read: the pass reads level 0 alone, and
    // the levels need not be made for it. A pass that reads each pixel's own texel of a source of the
    // target's size (ownTexels) samples it at texel centres, where the nearest texel is what the linear
    // filter gives: it takes that one. Other settings stay as they are.
    static void SampleForPass(Graphics::SamplerStateDescriptor& sampler, const Framebuffer* source,
                              const Framebuffer* target, bool ownTexels);

private:
    // The shape of every pass: the target and the textures pushed, the program begun, its own parameters
    // set by the callback, the quad drawn, and everything popped again, also when a step fails.
    template <class SetParameters>
    void Pass(Graphics::Program* program, Framebuffer* target, Graphics::Texture* diffuse,
              Graphics::Texture* specular, SetParameters setParameters);
    // A pass of one picture, the source: its sampler top duplicated for the pass (u and v clamped at the
    // edges when asked), the source bound as texture around it.
    template <class SetParameters>
    void PassFrom(Graphics::Program* program, Framebuffer* source, Framebuffer* target, bool ownTexels,
                  SetParameters setParameters);
};

} // namespace Effects
} // namespace Utils
} // namespace Korvan
