// Metaballs: the balls' paths, the field filled and polygonised each frame, and its one draw.
#include "demos/quelfor/Metaballs.h"

#include "demos/quelfor/DemoRandom.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan/math/Matrix4.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/State.h"

#include <cmath>

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{

// -1 to 1 from one draw of the demo's generator.
float Symmetric()
{
    // A draw of 0 gives -1 and 65535 gives 1.
    return DemoRandom().Next() / 65535.0f * 2.0f - 1.0f;
}

// Undoes the four pushes in Render, one pop for each; a push added there needs its pop here, as
// both ways out of Render rely on it.
void PopMaps(State* state)
{
    state->SpecularMap.Pop();
    state->NormalMap.Pop();
    state->DiffuseMap.Pop();
    state->GraphicsProgram.Pop();
}

} // namespace

// The field gets 10 points along each axis, kernels of 5 and room for 50000 vertices, which is
// 16666 whole triangles.
Metaballs::Metaballs(Application* application)
    : camera(String("Metaballs.Camera")), field(application->GetGraphicsDevice(), 10, 10, 10, 5, 50000)
{
    program = "balls.cg";
    specularTexture = "dock.hdr";
    normalTexture = "mooooo.jpg";
    diffuseTexture = "dock-diffuse.hdr";

    amplitudes.SetCount(BallCount);
    frequencies.SetCount(BallCount);
    centres.SetCount(BallCount);
    positions.SetCount(BallCount);
    for (int b = 0; b < BallCount; ++b)
    {
        // Each ball takes nine draws in a fixed order: frequencies, amplitudes, direction.
        // Reordering or adding draws changes the balls' paths and shifts the sequence for later
        // users of the same generator.
        frequencies[b].x = Symmetric() * 1.5f;
        frequencies[b].y = Symmetric() * 1.5f;
        frequencies[b].z = Symmetric() * 1.5f;
        amplitudes[b].x = Symmetric() * 3.0f;
        amplitudes[b].y = Symmetric() * 3.0f;
        amplitudes[b].z = Symmetric() * 3.0f;
        Math::Vector3t<float> direction;
        direction.x = Symmetric();
        direction.y = Symmetric();
        direction.z = Symmetric();
        const float length =
            std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        // Three draws of exactly 0 would leave no direction; the ball then starts at the middle.
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        centres[b] = Math::Vector3t<float>(5.0f + direction.x * scale, 5.0f + direction.y * scale,
                                           5.0f + direction.z * scale);
        positions[b] = centres[b];
    }
}

Metaballs::~Metaballs() {}

void Metaballs::Render(State* state)
{
    camera.Update();
    field.Clear();
    const float t = static_cast<float>(state->Time.Peek());
    for (int b = 0; b < BallCount; ++b)
    {
        // Computed from the absolute time rather than stepped, so a given time gives the same
        // shape at any frame rate, and time 0 gives the centres. The swing is up to 3 cells either
        // way; AddBall clamps what leaves its range, while positions keeps the unclamped value.
        positions[b].x = std::sin(t * frequencies[b].x) * amplitudes[b].x + centres[b].x;
        positions[b].y = std::sin(t * frequencies[b].y) * amplitudes[b].y + centres[b].y;
        positions[b].z = std::sin(t * frequencies[b].z) * amplitudes[b].z + centres[b].z;
        field.AddBall(positions[b].x, positions[b].y, positions[b].z);
    }
    // Has to follow the last AddBall and precede Draw, which shows whatever mesh was built last.
    field.Polygonise();
    ProbeValue<int>("Metaballs.VertexCount").SetValue(field.GetVertexCount());

    // These two settings are written into the top entries in place and aren't put back on return.
    state->RasterizerState.Peek().cullFace = Graphics::CullFaceNone;
    state->DepthStencilState.Peek().depthTest = true;
    state->GraphicsProgram.Push(program.Get());

    Graphics::Device* device = state->GraphicsDevice.Peek();
    state->CameraPosition.SetTop(camera.GetPosition());
    state->View.SetTop(Math::Matrix4::CreateLookAt(camera.GetPosition(), camera.GetTarget(), camera.GetUp()));
    state->Projection.SetTop(Math::Matrix4::CreatePerspective(device->GetClipSpaceConvention(),
                                                              camera.GetFov(), 16.0f / 9.0f, 1.0f, 10000.0f));
    // Pushed rather than set, so that the map stacks keep their depths for the caller.
    state->DiffuseMap.Push(diffuseTexture.Get());
    state->NormalMap.Push(normalTexture.Get());
    state->SpecularMap.Push(specularTexture.Get());

    state->Begin();
    try
    {
        field.Draw();
    }
    catch (...)
    {
        // Repeats the normal ending before passing the exception on, so the caller finds the
        // program and map stacks at their former depth.
        state->End();
        PopMaps(state);
        throw;
    }
    state->End();
    PopMaps(state);
}
