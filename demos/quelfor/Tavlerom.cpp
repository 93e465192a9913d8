// Tavlerom: the board room drawn through its program, every drawable coming back through the part.
#include "demos/quelfor/Tavlerom.h"

#include "korvan/graphics/Enumerations.h"
#include "korvan/math/Matrix4.h"
#include "korvan2utils/render/Drawable.h"
#include "korvan2utils/render/State.h"

using namespace Korvan;
using namespace Korvan::Utils;

// Renders one scene through a single program with alpha blending, the part itself serving as the
// target effect. Render clears the target, sets camera and state, then starts the traversal,
// during which ApplyToDrawable issues each draw between Begin and End. Both pass errors on only
// after undoing what they opened, so a failed draw leaves the pushed stacks balanced.
Tavlerom::Tavlerom(Graphics::Device*) : camera(String("Camera"))
{
    scene = "tgroom.wynml";
    program = "tgroom.cg";
    whiteTexture = "white.png";
}

Tavlerom::~Tavlerom() {}

void Tavlerom::ApplyToDrawable(Drawable* drawable, State* state)
{
    state->Begin();
    // Begin has already succeeded here, so End must follow on both ways out.
    try
    {
        drawable->Draw();
    }
    catch (...)
    {
        state->End();
        throw;
    }
    state->End();
}

void Tavlerom::Render(State* state)
{
    camera.Update();
    Graphics::Device* device = state->GraphicsDevice.Peek();
    device->Clear(Graphics::ClearFlagColor | Graphics::ClearFlagDepth, 0, 0, 0, 0, 1.0f, 0);

    Graphics::Texture2D* white = whiteTexture.Get();
    state->DiffuseMap.Push(white);
    state->SpecularMap.Push(white);
    // Duplicate stacks a copy of the top entry and Peek edits that copy, so the Pop at the end
    // brings back the caller's depth settings.
    state->DepthStencilState.Duplicate();
    state->DepthStencilState.Peek().depthWrite = true;
    state->DepthStencilState.Peek().depthTest = true;
    state->RasterizerState.Peek().cullFace = Graphics::CullFaceNone;
    state->BlendState.Duplicate();
    Graphics::BlendStateDescriptor& blend = state->BlendState.Peek();
    blend.enabled = true;
    blend.srcOperand = Graphics::BlendOperandSrcAlpha;
    blend.dstOperand = Graphics::BlendOperandOneMinusSrcAlpha;

    state->CameraPosition.SetTop(camera.GetPosition());
    state->View.SetTop(Math::Matrix4::CreateLookAt(camera.GetPosition(), camera.GetTarget(), camera.GetUp()));
    state->Projection.SetTop(Math::Matrix4::CreatePerspective(device->GetClipSpaceConvention(),
                                                              camera.GetFov(), 16.0f / 9.0f, 1.0f, 1000.0f));
    state->TargetEffect.Push(this);
    try
    {
        state->GraphicsProgram.Push(program.Get());
        try
        {
            scene.Get()->Traverse(state);
        }
        catch (...)
        {
            state->GraphicsProgram.Pop();
            throw;
        }
    }
    catch (...)
    {
        // The program is absent from these pops: the inner handler has already popped it, or
        // program.Get() threw before it was pushed.
        state->TargetEffect.Pop();
        state->SpecularMap.Pop();
        state->DiffuseMap.Pop();
        state->BlendState.Pop();
        state->DepthStencilState.Pop();
        throw;
    }
    state->GraphicsProgram.Pop();
    state->TargetEffect.Pop();
    state->SpecularMap.Pop();
    state->DiffuseMap.Pop();
    state->BlendState.Pop();
    state->DepthStencilState.Pop();
}
