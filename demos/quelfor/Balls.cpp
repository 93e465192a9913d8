// Balls: the collecting pass, the field, and the four draws of the frame.
#include "demos/quelfor/Balls.h"

#include "korvan/graphics/Enumerations.h"
#include "korvan/math/Vector4t.h"
#include "korvan2utils/probes/ProbeVector.h"
#include "korvan2utils/render/Drawable.h"
#include "korvan2utils/render/State.h"

using namespace Korvan;
using namespace Korvan::Utils;

Balls::Balls(Application* application)
    : collecting(false), field(application->GetGraphicsDevice(), 40, 40, 60, 8, 25000),
      camera(String("Camera")), fieldOrigin(GetFieldOrigin()), fieldScale(GetFieldScale()),
      diffuseColour(1, 1, 1), effectTime("EffectTime")
{
    fieldMatrix = Math::Matrix4() *
                  Math::Matrix4::CreateTranslation(fieldOrigin.x, fieldOrigin.y, fieldOrigin.z) *
                  Math::Matrix4::CreateScale(0.0075f, 0.0075f, 0.0075f);
    ballsScene = "balls_alone.wynml{Path=balls}";
    bowlScene = "balls_bowl.wynml{Path=balls}";
    iceBlockScene = "balls_iceblock.wynml{Path=balls}";
    fluffyScene = "fluffy.wynml{Path=balls}";
    surfaceProgram = "balls/balls_alone.cg";
    bowlProgram = "balls/balls_bowl.cg";
    iceBlockProgram = "balls/balls_iceblock.cg";
    fluffyProgram = "balls/fluffy.cg";
    specularTexture = "dock.hdr";
    diffuseTexture = "dock-diffuse.hdr";
    shadowProgram = "shadowmap.cg";
}

Balls::~Balls() {}

void Balls::ApplyToDrawable(Drawable* drawable, State* state)
{
    if (collecting)
    {
        const Math::Vector4t<float> p = state->World.Peek().Transform(Math::Vector4t<float>(0, 0, 0, 1));
        const float qx = (p.x - fieldOrigin.x) * fieldScale;
        const float qy = (p.y - fieldOrigin.y) * fieldScale;
        const float qz = (p.z - fieldOrigin.z) * fieldScale;
        if (qx >= 0 && qx <= 40 && qy >= 0 && qy <= 40 && qz >= 0 && qz <= 60)
            field.AddBall(qx, qy, qz);
        return;
    }
    state->Diffuse.Push(diffuseColour);
    state->Begin();
    try
    {
        drawable->Draw();
    }
    catch (...)
    {
        state->End();
        state->Diffuse.Pop();
        throw;
    }
    state->End();
    state->Diffuse.Pop();
}

void Balls::Render(State* state)
{
    state->Time.Push(effectTime.GetValue());
    camera.Update();
    field.Clear();
    // Pushed rather than set on the top, so that the caller's stacks keep their depths.
    state->TargetEffect.Push(this);
    state->GraphicsProgram.Push(surfaceProgram.Get());
    int pushedMaps = 0;
    bool pushedDepth = false, pushedBlend = false;
    try
    {
        collecting = true;
        try
        {
            ballsScene.Get()->Traverse(state);
        }
        catch (...)
        {
            collecting = false;
            throw;
        }
        collecting = false;
        field.Polygonise();
        ProbeValue<int>("Balls.MetaballsVC").SetValue(field.GetVertexCount());

        Graphics::Device* device = state->GraphicsDevice.Peek();
        state->CameraPosition.SetTop(camera.GetPosition());
        state->View.SetTop(camera.GetViewMatrix());
        state->Projection.SetTop(camera.GetProjectionMatrix(device, 16.0f / 9.0f, 1.0f, 10000.0f));
        state->DiffuseMap.Push(diffuseTexture.Get());
        ++pushedMaps;
        state->SpecularMap.Push(specularTexture.Get());
        ++pushedMaps;
        state->DepthStencilState.Duplicate();
        pushedDepth = true;
        state->DepthStencilState.Peek().depthTest = true;
        state->DepthStencilState.Peek().depthWrite = true;
        state->RasterizerState.Peek().cullFace = Graphics::CullFaceBack;

        // The bowl.
        diffuseColour = ProbeVector<Math::Vector3t<float>, 3>("Balls.BowlDiffuse").GetValue();
        state->GraphicsProgram.SetTop(bowlProgram.Get());
        bowlScene.Get()->Traverse(state);

        // The surface is closed: every ball's kernel box lies inside the grid, whose border points stay 0. So
        // only its outer side is ever seen, and its triangles run clockwise seen from outside: culling the
        // front faces leaves the picture as it is without culling and spares the hidden inner side's
        // triangles and pixels.
        state->RasterizerState.Peek().cullFace = Graphics::CullFaceFront;
        state->GraphicsProgram.SetTop(surfaceProgram.Get());
        state->World.Push(fieldMatrix);
        try
        {
            state->Begin();
            try
            {
                field.Draw();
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
            state->World.Pop();
            throw;
        }
        state->World.Pop();

        // The fluffy thing, in the bowl's colour.
        state->RasterizerState.Peek().cullFace = Graphics::CullFaceBack;
        state->GraphicsProgram.SetTop(fluffyProgram.Get());
        fluffyScene.Get()->Traverse(state);

        // The ice block adds its light to what lies behind it: blending is switched on with the One / One
        // operands, else the block would be drawn opaque.
        state->BlendState.Duplicate();
        pushedBlend = true;
        Graphics::BlendStateDescriptor& blend = state->BlendState.Peek();
        blend.enabled = true;
        blend.srcOperand = Graphics::BlendOperandOne;
        blend.dstOperand = Graphics::BlendOperandOne;
        blend.srcAlphaOperand = Graphics::BlendOperandOne;
        blend.dstAlphaOperand = Graphics::BlendOperandOne;
        state->DepthStencilState.Peek().depthWrite = false;
        diffuseColour = ProbeVector<Math::Vector3t<float>, 3>("Balls.BlockDiffuse").GetValue();
        state->GraphicsProgram.SetTop(iceBlockProgram.Get());
        iceBlockScene.Get()->Traverse(state);
    }
    catch (...)
    {
        if (pushedBlend)
            state->BlendState.Pop();
        if (pushedMaps > 0)
            state->DiffuseMap.Pop();
        if (pushedMaps > 1)
            state->SpecularMap.Pop();
        if (pushedDepth)
            state->DepthStencilState.Pop();
        state->GraphicsProgram.Pop();
        state->TargetEffect.Pop();
        state->Time.Pop();
        throw;
    }
    state->BlendState.Pop();
    state->DiffuseMap.Pop();
    state->SpecularMap.Pop();
    state->DepthStencilState.Pop();
    state->GraphicsProgram.Pop();
    state->TargetEffect.Pop();
    state->Time.Pop();
}
