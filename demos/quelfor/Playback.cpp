// Playback: the picture's place in the window and one frame of the show.
#include "demos/quelfor/Playback.h"

#include "korvan/graphics/Enumerations.h"
#include "korvan/graphics/SamplerStateDescriptor.h"
#include "korvan/math/Vector4t.h"
#include "korvan2utils/probes/ProbeVector.h"

using namespace Korvan;
using namespace Korvan::Utils;

Playback::Picture Playback::FitPicture(Math::Vector2t<int> resolution, float physicalAspectRatio)
{
    const int w = resolution.x;
    const int h = resolution.y;
    const float e = 16.0f / (physicalAspectRatio * 9.0f);
    Picture picture;
    if (e > 1)
    {
        picture.width = w;
        picture.height = static_cast<int>(static_cast<float>(h) / e);
    }
    else
    {
        picture.width = static_cast<int>(static_cast<float>(w) * e);
        picture.height = h;
    }
    picture.x = (w - picture.width) / 2;
    picture.y = (h - picture.height) / 2;
    return picture;
}

GeoStream* Playback::MakePictureQuad(Graphics::Device* device, Math::Vector2t<int> resolution,
                                     const Picture& picture)
{
    const float w = static_cast<float>(resolution.x);
    const float h = static_cast<float>(resolution.y);
    const float x1 = static_cast<float>(picture.x) / w;
    const float x2 = static_cast<float>(picture.x + picture.width) / w;
    const float y1 = static_cast<float>(picture.y) / h;
    const float y2 = static_cast<float>(picture.y + picture.height) / h;
    const float corners[6][4] = {{x1, y1, 0, 1}, {x2, y1, 1, 1}, {x2, y2, 1, 0},
                                 {x1, y1, 0, 1}, {x2, y2, 1, 0}, {x1, y2, 0, 0}};
    Managed<GeoStream> quad(new GeoStream(device, 6));
    quad->Begin(Graphics::PrimitiveTypeTriangles);
    for (const float* corner : corners)
    {
        quad->TexCoord(corner[2], corner[3], 0, 0);
        quad->Vertex(corner[0], corner[1], 0, 1);
    }
    quad->End(false);
    GeoStream* made = quad.Get();
    made->AddRef();
    return made;
}

void Playback::RenderFrame(State* state, Framebuffer* framebuffer, const HashMap<int, Part*>& parts,
                           const ProbeValue<int>& partProbe, const Managed<Postproc>& postproc,
                           const Managed<Typewriter>& typewriter, GeoStream* quad,
                           const Resource<Graphics::Program, ResourceTypeProgram>& program, double time)
{
    const int all = Graphics::ClearFlagColor | Graphics::ClearFlagDepth | Graphics::ClearFlagStencil;
    {
        const Math::Vector4t<float> clear = ProbeVector<Math::Vector4t<float>, 4>("ClearColor").GetValue();
        framebuffer->Clear(all, clear.x, clear.y, clear.z, clear.w, 1.0f, 0);
    }

    state->Framebuffer.Push(framebuffer);
    state->Time.SetTop(time);
    Part* part = nullptr;
    if (parts.TryGetValue(partProbe.GetValue(), part))
        part->Render(state);
    postproc->Apply(framebuffer, framebuffer, static_cast<float>(time));
    typewriter->Render(state);
    state->Framebuffer.Pop();

    // The back buffer, the device's render target again, is cleared just before the picture goes on it:
    // nothing else draws there in between, and a software rasteriser then fills it in one go.
    state->GraphicsDevice.Peek()->Clear(all, 0, 0, 0, 0, 1.0f, 0);
    state->DiffuseMap.Push(framebuffer->BindAsTexture());
    state->DiffuseMapSampler.Duplicate();
    state->DiffuseMapSampler.Peek().addressU = Graphics::AddressModeClamp;
    state->DiffuseMapSampler.Peek().addressV = Graphics::AddressModeClamp;
    // The picture goes on at its own size, each pixel onto its own texel's centre: the nearest texel is what
    // the linear filter gives there, and no level below level 0 is read.
    state->DiffuseMapSampler.Peek().mipFilter = Graphics::FilterModeNone;
    state->DiffuseMapSampler.Peek().magFilter = Graphics::FilterModePoint;
    state->DiffuseMapSampler.Peek().minFilter = Graphics::FilterModePoint;
    state->GraphicsProgram.Push(program.Get());
    state->Begin();
    try
    {
        quad->Draw();
    }
    catch (const Exception&)
    {
        state->End();
        throw;
    }
    state->End();
    state->GraphicsProgram.Pop();
    state->DiffuseMap.Pop();
    state->DiffuseMapSampler.Pop();
    framebuffer->UnbindAsTexture();
}
