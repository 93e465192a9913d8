// Cubes: the shadow pass from the light and the lit pass from the camera over one scene.
#include "demos/quelfor/Cubes.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/Parameter.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/render/Drawable.h"
#include "korvan2utils/render/State.h"

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{

typedef Resource<Graphics::Texture2D, ResourceTypeTexture2D> Texture;

// Only the direction from the eye to this point counts: (46.5, 22.1, 236.9) minus (48.5, 22.1,
// 237.5) is (-2, 0, -0.6), so moving the point along that line changes nothing.
const Math::Vector3t<float> kLightCentre(46.5f, 22.1f, 236.9f);

// Sets the three filters and leaves the sampler's other fields as they were.
void PointSampling(Graphics::SamplerStateDescriptor& sampler)
{
    sampler.magFilter = Graphics::FilterModePoint;
    sampler.minFilter = Graphics::FilterModePoint;
    sampler.mipFilter = Graphics::FilterModeNone;
}

} // namespace

Cubes::Cubes(Application* demo, Graphics::PixelFormat format)
    : camera(String("Camera")), lightCamera(String("Light")), effectTime("EffectTime"), shadowFormat(format),
      lightPosition(GetLightEye()), demo(demo), shadowPass(false)
{
    // The trial lock brings a format that can be created but not locked to the handler here, not
    // in the middle of a frame. The handler also changes shadowFormat, so GetShadowFormat names
    // the format really in use. A failure of the second creation leaves the constructor.
    try
    {
        shadowMap = std::make_unique<Framebuffer>(1024, 1024, 0, format, true, false);
        shadowMap->Lock();
        shadowMap->Unlock();
    }
    catch (const Exception&)
    {
        shadowFormat = Graphics::PixelFormatRGBA8;
        shadowMap = std::make_unique<Framebuffer>(1024, 1024, 0, Graphics::PixelFormatRGBA8, true, false);
    }
    scene = "cubestuff.wynml";
    mainProgram = "cubes.cg";
    specularProgram = "cubesSpec.cg";
    roomProgram = "cuberoom.cg";
    shadowProgram = "shadowmap.cg";
}

Cubes::~Cubes() {}

// Draws one drawable for whichever pass Render has under way, told by shadowPass: with the shadow
// program on top in the light's pass, or with the finished map bound in the camera's pass.
void Cubes::ApplyToDrawable(Drawable* drawable, State* state)
{
    if (shadowPass)
        state->GraphicsProgram.Push(shadowProgram.Get());
    else
        state->ReflectionMap.Push(shadowMap->BindAsTexture());
    // Tests shadowPass again to reverse the matching branch above, so the flag must not change
    // during a draw; Render switches it only around a whole traversal.
    auto undo = [&]()
    {
        if (shadowPass)
            state->GraphicsProgram.Pop();
        else
        {
            state->ReflectionMap.Pop();
            shadowMap->UnbindAsTexture();
        }
    };
    try
    {
        // Begin is paired with End even when the draw throws, and the pushed levels stay in place
        // until End has run.
        state->Begin();
        try
        {
            Graphics::Program* program = state->GraphicsProgram.Peek();
            // The product applies World first, then the light's view and projection, taking a
            // vertex from object space to the light's clip space.
            const Math::Matrix4 matrix = shadowMatrix * state->World.Peek();
            Graphics::Parameter* shadow = program->GetParameter(String("ShadowMatrix"));
            // A program without this parameter is still drawn; the value is just not set.
            if (shadow && shadow->IsValid())
                shadow->SetMatrix4Array(1, &matrix);
            Graphics::Parameter* light = program->GetParameter(String("LightPosition"));
            if (light && light->IsValid())
                light->SetFloat3Array(1, &lightPosition);
            drawable->Draw();
        }
        catch (...)
        {
            state->End();
            throw;
        }
        state->End();
    }
    catch (...)
    {
        undo();
        throw;
    }
    undo();
}

// The light's pass has to come first, because the camera's pass reads both the map and the
// shadowMatrix it leaves behind.
void Cubes::Render(State* state)
{
    camera.Update();
    shadowMap->Lock();
    // Texels that no geometry covers keep 1 in every channel.
    shadowMap->Clear(Graphics::ClearFlagColor | Graphics::ClearFlagDepth, 1, 1, 1, 1, 1.0f, 0);
    Texture floor("corridor/floor.jpg");
    Texture specular("dock-diffuse.hdr");
    Graphics::Device* device = state->GraphicsDevice.Peek();

    // What is pushed, in order, so that a failure pops exactly that.
    int pushed = 0;
    // The framebuffer level is popped halfway through, before later levels are pushed, so it has
    // this flag of its own and pushed goes from 6 to 8.
    bool inShadowMap = false;
    // Works from the newest level down. A throw in the light's traversal finds pushed at 6 and the
    // flag set: the framebuffer goes first, then both samplers, the program, the effect, the time
    // and the diffuse map.
    auto unwind = [&]()
    {
        if (pushed >= 10)
            state->RasterizerState.Pop();
        if (pushed >= 9)
            state->SpecularMapSampler.Pop();
        if (pushed >= 8)
            state->SpecularMap.Pop();
        if (inShadowMap)
            state->Framebuffer.Pop();
        if (pushed >= 6)
            state->SpecularMapSampler.Pop();
        if (pushed >= 5)
            state->ReflectionMapSampler.Pop();
        if (pushed >= 4)
            state->GraphicsProgram.Pop();
        if (pushed >= 3)
            state->TargetEffect.Pop();
        if (pushed >= 2)
            state->Time.Pop();
        if (pushed >= 1)
            state->DiffuseMap.Pop();
        shadowPass = false;
        shadowMap->Unlock();
    };
    try
    {
        state->DiffuseMap.Push(floor.Get());
        pushed = 1;
        state->Time.Push(effectTime.GetValue());
        pushed = 2;
        state->TargetEffect.Push(this);
        pushed = 3;
        state->DepthStencilState.Peek().depthTest = true;
        state->DepthStencilState.Peek().depthWrite = true;
        // The program stack gets a level of its own, so that the caller's depth is kept.
        state->GraphicsProgram.Push(shadowProgram.Get());
        pushed = 4;
        // The copy takes the filter change, so the caller's sampler keeps its own. Point filtering
        // matters for the shadow map because a blend of neighbouring depths belongs to no surface.
        state->ReflectionMapSampler.Duplicate();
        PointSampling(state->ReflectionMapSampler.Peek());
        pushed = 5;
        state->SpecularMapSampler.Duplicate();
        PointSampling(state->SpecularMapSampler.Peek());
        pushed = 6;

        // From the light into the shadow map.
        lightPosition = GetLightEye();
        state->View.SetTop(
            Math::Matrix4::CreateLookAt(GetLightEye(), kLightCentre, Math::Vector3t<float>(0, 0, 1)));
        // The aspect of 1 fits the square map. Geometry nearer to the light than 40 along its view
        // direction, or beyond 900, is clipped and leaves nothing in the map.
        state->Projection.SetTop(
            Math::Matrix4::CreatePerspective(device->GetClipSpaceConvention(), 120.0f, 1.0f, 40.0f, 900.0f));
        state->Framebuffer.Push(shadowMap.get());
        inShadowMap = true;
        shadowPass = true;
        scene.Get()->Traverse(state);
        shadowPass = false;
        // The map must stop being the render target before the camera's pass samples it.
        state->Framebuffer.Pop();
        inShadowMap = false;
        // Taken while the light's matrices are still on top; the camera's replace them below.
        shadowMatrix = state->Projection.Peek() * state->View.Peek();

        // From the camera, with the map.
        state->GraphicsProgram.SetTop(mainProgram.Get());
        state->SpecularMap.Push(specular.Get());
        pushed = 8;
        state->SpecularMapSampler.Duplicate();
        PointSampling(state->SpecularMapSampler.Peek());
        pushed = 9;
        state->View.SetTop(camera.GetViewMatrix());
        state->Projection.SetTop(camera.GetProjectionMatrix(device, 16.0f / 9.0f, 1.0f, 1000.0f));
        // The room is seen from inside and the cubes from outside, so the faces turned away from the camera
        // are always behind others: leaving them out saves their shading. (The light stands outside the
        // room, so the shadow pass keeps every face.)
        state->RasterizerState.Duplicate();
        pushed = 10;
        state->RasterizerState.Peek().cullFace = Graphics::CullFaceBack;
        scene.Get()->Traverse(state);
        state->RasterizerState.Pop();
        // Back to 9, so that a later unwind would not pop the rasterizer level twice.
        pushed = 9;
    }
    catch (...)
    {
        unwind();
        throw;
    }
    // Each stack is separate, so the order between them is free; SpecularMapSampler is popped
    // twice because it was duplicated twice.
    state->ReflectionMapSampler.Pop();
    state->SpecularMapSampler.Pop();
    state->GraphicsProgram.Pop();
    state->TargetEffect.Pop();
    shadowMap->Unlock();
    state->DiffuseMap.Pop();
    state->SpecularMap.Pop();
    state->SpecularMapSampler.Pop();
    state->Time.Pop();
}
