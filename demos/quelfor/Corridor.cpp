// Corridor: the lights collected on the way through the scene and handed to the program per drawable.
#include "demos/quelfor/Corridor.h"

#include "korvan/graphics/Enumerations.h"
#include "korvan/graphics/Parameter.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan/math/Matrix4.h"
#include "korvan/math/Vector4t.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/Drawable.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/Light.h"

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{

// Draws the scene in a single walk: Render pushes textures, blending and program, then calls
// Traverse, and the walk comes back through ApplyToLight and ApplyToDrawable because this part is
// on top of TargetEffect. The lights live in three parallel arrays that share one index and are
// kept from frame to frame. So a drawable reached before a light in the walk gets nothing from it
// in the first frame, and the previous frame's values after that.
typedef Resource<Graphics::Texture2D, ResourceTypeTexture2D> Texture;

} // namespace

Corridor::Corridor() : camera(String("Camera"))
{
    scene = "corridor/corridor.dae{Path=corridor}";
    program = "corridor/corridor.cg";
    // Loaded now, behind the loading bar; the cache keeps them for the frames.
    Texture("corridor/gra.png").Get();
    Texture("corridor/lamp-nm.jpg").Get();
}

Corridor::~Corridor() {}

void Corridor::ApplyToLight(Target* light, State* state)
{
    // Lights are recognised by pointer, so one met again updates its own entry instead of adding a
    // second. All three arrays grow together here, else the shared index would point at the wrong
    // position or colour.
    int i = lights.IndexOf(light);
    if (i < 0)
    {
        i = lights.Add(light);
        lightPositions.Add(Math::Vector3t<float>(0, 0, 0));
        lightColours.Add(Math::Vector3t<float>(0, 0, 0));
    }
    // The light's own origin, with w = 1 so that the matrix's translation counts, gives its place
    // in the world.
    const Math::Vector4t<float> p = state->World.Peek().Transform(Math::Vector4t<float>(0, 0, 0, 1));
    lightPositions[i] = Math::Vector3t<float>(p.x, p.y, p.z);
    SceneGraph::Light* sceneLight = static_cast<SceneGraph::Light*>(light);
    if (SceneGraph::Controller* colour = sceneLight->GetColor())
    {
        // Evaluation starts from the stored colour, so a component the controller leaves untouched
        // keeps its last value. A light that never had a colour controller stays at the black it
        // was added with.
        float rgb[3] = {lightColours[i].x, lightColours[i].y, lightColours[i].z};
        colour->Evaluate(state, 3, rgb);
        lightColours[i] = Math::Vector3t<float>(rgb[0], rgb[1], rgb[2]);
    }
}

void Corridor::ApplyToDrawable(Drawable* drawable, State* state)
{
    state->Begin();
    try
    {
        if (lights.GetCount() > 0)
        {
            // Always two entries: those beyond the lights met are zero.
            Math::Vector3t<float> positions[2] = {Math::Vector3t<float>(0, 0, 0),
                                                  Math::Vector3t<float>(0, 0, 0)};
            Math::Vector3t<float> colours[2] = {Math::Vector3t<float>(0, 0, 0),
                                                Math::Vector3t<float>(0, 0, 0)};
            // The order of first meeting decides which lights count: with three met, entries 0 and
            // 1 are sent and the third is ignored; with one met, entry 1 stays zero.
            for (int i = 0; i < 2 && i < lights.GetCount(); ++i)
            {
                positions[i] = lightPositions[i];
                colours[i] = lightColours[i];
            }
            // The program is taken from the top of the stack at this moment, and a parameter it
            // lacks is skipped.
            Graphics::Program* current = state->GraphicsProgram.Peek();
            Graphics::Parameter* p = current->GetParameter(String("LightPositions"));
            if (p && p->IsValid())
                p->SetFloat3Array(2, positions);
            Graphics::Parameter* c = current->GetParameter(String("LightColors"));
            if (c && c->IsValid())
                c->SetFloat3Array(2, colours);
        }
        drawable->Draw();
    }
    catch (...)
    {
        state->End();
        throw;
    }
    state->End();
}

void Corridor::Render(State* state)
{
    camera.Update();
    state->Time.Push(ProbeValue<float>("EffectTime").GetValue());
    Texture gra("corridor/gra.png"), normals("corridor/lamp-nm.jpg");
    // Counts the pushes that succeeded, so that the handler undoes just those. If program.Get()
    // throws, the count is 5 and everything but GraphicsProgram is popped.
    int pushed = 0;
    try
    {
        state->DiffuseMap.Push(gra.Get());
        pushed = 1;
        state->NormalMap.Push(normals.Get());
        pushed = 2;
        state->ReflectionMap.Push(gra.Get());
        pushed = 3;
        state->RasterizerState.Peek().cullFace = Graphics::CullFaceNone;
        Graphics::DepthStencilStateDescriptor& depth = state->DepthStencilState.Peek();
        depth.depthTest = true;
        depth.depthFunction = Graphics::CompareFunctionLess;
        depth.depthWrite = true;
        // The copy takes the blend changes, so the caller's entry returns with the pop.
        state->BlendState.Duplicate();
        pushed = 4;
        Graphics::BlendStateDescriptor& blend = state->BlendState.Peek();
        blend.enabled = true;
        // Source alpha weighs new against old: at alpha 0.25 a pixel keeps 0.75 of what was there,
        // so the result depends on drawing order.
        blend.srcOperand = Graphics::BlendOperandSrcAlpha;
        blend.dstOperand = Graphics::BlendOperandOneMinusSrcAlpha;
        Graphics::Device* device = state->GraphicsDevice.Peek();
        state->CameraPosition.SetTop(camera.GetPosition());
        state->View.SetTop(
            Math::Matrix4::CreateLookAt(camera.GetPosition(), camera.GetTarget(), camera.GetUp()));
        state->Projection.SetTop(Math::Matrix4::CreatePerspective(
            device->GetClipSpaceConvention(), camera.GetFov(), 16.0f / 9.0f, 1.0f, 1000.0f));
        state->TargetEffect.Push(this);
        pushed = 5;
        state->GraphicsProgram.Push(program.Get());
        pushed = 6;
        scene.Get()->Traverse(state);
    }
    catch (...)
    {
        if (pushed >= 4)
            state->BlendState.Pop();
        if (pushed >= 6)
            state->GraphicsProgram.Pop();
        if (pushed >= 5)
            state->TargetEffect.Pop();
        if (pushed >= 3)
            state->ReflectionMap.Pop();
        if (pushed >= 2)
            state->NormalMap.Pop();
        if (pushed >= 1)
            state->DiffuseMap.Pop();
        state->Time.Pop();
        throw;
    }
    state->BlendState.Pop();
    state->GraphicsProgram.Pop();
    state->TargetEffect.Pop();
    state->ReflectionMap.Pop();
    state->NormalMap.Pop();
    state->DiffuseMap.Pop();
    state->Time.Pop();
}
