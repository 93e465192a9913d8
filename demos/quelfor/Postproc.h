// Postproc: the demo's post-effect chain on the full-screen filters. The picture is desaturated and tinted,
// distorted over time and, when the sync data asks for it, given a glow: a blurred tenth-size copy, which
// can first be multiplied with a texture of lines. Five probes control it. Its programs leave the picture as
// it is at Saturation, Value and Amount 0: the chain then leaves their passes out, and with no glow either
// a picture post-processed in place is not touched at all.
#pragma once

#include "korvan/graphics/Device.h"
#include "korvan/graphics/Program.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/Filters.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/resources/Resource.h"

class Postproc : public Korvan::Utils::Effects::Filters
{
public:
    // Full-size framebuffers of width x height and tenth-size ones, the sizes truncated toward zero.
    Postproc(Korvan::Graphics::Device* device, float width, float height);
    virtual ~Postproc();

    Postproc(const Postproc&) = delete;
    Postproc& operator=(const Postproc&) = delete;

    // The source is locked by the caller and may be the target.
    void Apply(Korvan::Utils::Framebuffer* source, Korvan::Utils::Framebuffer* target, float time);
    void Desaturate(Korvan::Utils::Framebuffer* source, Korvan::Utils::Framebuffer* target, float saturation,
                    float value);
    void Distort(Korvan::Utils::Framebuffer* source, Korvan::Utils::Framebuffer* target, float time,
                 float amount);

private:
    typedef Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram> Program;

    // What a pass's program reads of its source.
    enum Sampling
    {
        // Each pixel's own texel: level 0 of a source no larger than the target, the nearest texel of one of
        // the target's size.
        SamplingOwnTexels,
        // Anywhere, filtered linearly, from level 0 alone (its program says so).
        SamplingLevelZero,
    };

    // One pass of the program from source to target with linear filtering; the callback sets the program's
    // own parameters once the state has begun.
    template <class SetParameters>
    void FullscreenPass(Korvan::Graphics::Program* program, Korvan::Utils::Framebuffer* source,
                        Korvan::Utils::Framebuffer* target, Sampling sampling, SetParameters setParameters);

    Program distortProgram;
    Program desaturateProgram;
    Korvan::Utils::Framebuffer* fullA;
    Korvan::Utils::Framebuffer* fullB;
    Korvan::Utils::Framebuffer* smallC;
    Korvan::Utils::Framebuffer* smallD;
    Korvan::Utils::Resource<Korvan::Graphics::Texture2D, Korvan::Utils::ResourceTypeTexture2D> lineTexture;
    // Loaded with the rest and held; no pass draws with it.
    Program blitProgram;
};
