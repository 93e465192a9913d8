// Slime: the creature's shells moved from the sync data and streamed into its vertex buffers, then the hall.
#include "demos/quelfor/Slime.h"

#include "demos/quelfor/Postproc.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan/graphics/VertexBuffer.h"
#include "korvan/math/Matrix4.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/probes/ProbeVector.h"
#include "korvan2utils/render/Drawable.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/studio/Block.h"
#include "korvan2utils/studio/Pattern.h"
#include "korvan2utils/studio/SyncData.h"

#include <cmath>

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{

// The shells move six patterns: translation x, y, z and rotation about x, y, z in degrees.
const int MovedPatterns = 6;
// A shell of radius k follows the keys this many qticks per unit of k late.
const double LagPerRadius = 0.15;
const float CreatureScale = 0.3f;

// Mesh attributes the part rewrites each frame: the position, the normal and the direction of attribute 3.
const int PositionAttribute = 0, NormalAttribute = 1, DirectionAttribute = 3;

void Require(Mesh* mesh, int attribute)
{
    if (mesh->GetAttributeCount() <= attribute)
        throw Exception(String::Format("Slime: the creature mesh has no attribute %d", attribute));
    const Mesh::Attribute* a = mesh->GetAttribute(attribute);
    if (a->components != 3 || a->values.GetCount() < mesh->GetVertexCount() * 3)
        throw Exception(
            String::Format("Slime: attribute %d of the creature mesh is not three floats", attribute));
}

// Draws one drawable between Begin and End, ending the state also when the draw throws.
void DrawBetween(State* state, Drawable* drawable)
{
    state->Begin();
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

} // namespace

int Slime::ShellRadius(float distance)
{
    return static_cast<int>(std::pow(distance / 448.0f, 1.5f) * 448.0f);
}

Slime::Slime(Application* application, Studio::Root* studioRoot)
    : camera(String("Camera")), shellCount(0), root(studioRoot)
{
    if (studioRoot)
        studioRoot->AddRef();
    framebuffer = std::make_unique<Framebuffer>(512, 512, 0, Graphics::PixelFormatRGBA8, true, true);
    Resource<Scene, ResourceTypeScene> creatureScene("slime_me.dae");
    shadowProgram = "shadowmap.cg";
    creatureProgram = "slime_me.cg";
    specularTexture = "dock.hdr";
    normalTexture = "mooooo.jpg";
    diffuseTexture = "dock-diffuse.hdr";
    hallScene = "slimehall.wynml{Path=slime}";
    hallProgram = "slime/slimehall.cg";
    completeHallProgram = "slime/slimehall_complete.cg";
    hallDiffuseTexture = "white.png";
    hallSpecularTexture = "white.png";
    ProbeVector<Math::Vector3t<float>, 3>("Slime.Translation");
    ProbeVector<Math::Vector3t<float>, 3>("Slime.Rotation");
    ProbeValue<float>("Slime.Time");

    // The creature: its rest shape in system memory, a drawable copy streamed every frame, and each
    // vertex's shell by its distance from the origin.
    mesh = creatureScene.Get()->GetGeometry(0).Get()->CreateMesh();
    Require(mesh.Get(), PositionAttribute);
    Require(mesh.Get(), NormalAttribute);
    Require(mesh.Get(), DirectionAttribute);
    geometry =
        mesh->CreateGeometry(ResourceProxy::GetGlobal()->GetGraphicsDevice(), Graphics::BufferModeVolatile);
    const int vertices = mesh->GetVertexCount();
    const float* rest = mesh->GetAttribute(PositionAttribute)->values.GetData();
    vertexShell.SetCount(vertices);
    for (int i = 0; i < vertices; ++i)
    {
        const float x = rest[3 * i], y = rest[3 * i + 1], z = rest[3 * i + 2];
        const int k = ShellRadius(std::sqrt(x * x + y * y + z * z));
        int shell = 0;
        while (shell < shellRadii.GetCount() && shellRadii[shell] != k)
            ++shell;
        if (shell == shellRadii.GetCount())
            shellRadii.Add(k);
        vertexShell[i] = shell;
    }
    shellCount = shellRadii.GetCount();
    postproc = new Postproc(application->GetGraphicsDevice(), 800.0f, 480.0f);
    // Before the first block the creature keeps its rest shape.
    shellRotations.SetCount(shellCount);
    shellTranslations.SetCount(shellCount);
    for (int j = 0; j < shellCount; ++j)
    {
        shellRotations[j] = Math::Matrix3::CreateIdentity();
        shellTranslations[j] = Math::Vector3t<float>(0.0f, 0.0f, 0.0f);
    }
}

Slime::~Slime() {}

void Slime::Move(double qticks)
{
    Studio::Block* block = nullptr;
    if (!root->GetSyncData()->FindBlock(qticks, String(".Slime"), block) || !block)
        return;
    const int patterns = block->patterns.GetCount();
    for (int j = 0; j < shellCount; ++j)
    {
        const double t = qticks - shellRadii[j] * LagPerRadius - block->start;
        // A pattern the block lacks reads 0.
        float v[MovedPatterns];
        for (int p = 0; p < MovedPatterns; ++p)
            v[p] = p < patterns && block->patterns[p] ? block->patterns[p]->GetValue(t) : 0.0f;
        shellTranslations[j] = Math::Vector3t<float>(v[0], v[1], v[2]);
        Math::Matrix3 rotation = Math::Matrix3::CreateIdentity();
        rotation.Rotate(v[3], 1, 0, 0);
        rotation.Rotate(v[4], 0, 1, 0);
        rotation.Rotate(v[5], 0, 0, 1);
        shellRotations[j] = rotation;
    }
}

void Slime::Deform()
{
    const int vertices = mesh->GetVertexCount();
    const int attributes[3] = {PositionAttribute, NormalAttribute, DirectionAttribute};
    for (int a : attributes)
    {
        Graphics::VertexBuffer* buffer = geometry->GetVertexBuffer(a);
        const float* from = mesh->GetAttribute(a)->values.GetData();
        float* to = static_cast<float*>(buffer->Lock(Graphics::LockModeWrite, 0, buffer->GetSize()));
        for (int i = 0; i < vertices; ++i)
        {
            const int j = vertexShell[i];
            Math::Vector3t<float> v = shellRotations[j].Transform(
                Math::Vector3t<float>(from[3 * i], from[3 * i + 1], from[3 * i + 2]));
            if (a == PositionAttribute)
                v = v + shellTranslations[j];
            to[3 * i] = v.x;
            to[3 * i + 1] = v.y;
            to[3 * i + 2] = v.z;
        }
        buffer->Unlock();
    }
}

void Slime::ApplyToDrawable(Drawable* drawable, State* state)
{
    // A drawable whose material brought no specular map of its own is drawn through the complete program.
    const bool plain =
        !state->SpecularMap.IsEmpty() &&
        state->SpecularMap.Peek() == static_cast<Graphics::Texture*>(hallSpecularTexture.Get());
    state->GraphicsProgram.SetTop(plain ? completeHallProgram.Get() : hallProgram.Get());
    DrawBetween(state, drawable);
}

void Slime::Render(State* state)
{
    const double qticks = root->GetTimeInQticks();
    Move(qticks);
    Deform();
    camera.Update();

    Graphics::Device* device = state->GraphicsDevice.Peek();
    // The creature at a third of its size on an identity world; an empty World stack gets one for the part.
    const bool ownWorld = state->World.IsEmpty();
    if (ownWorld)
        state->World.Push(Math::Matrix4::CreateIdentity());
    else
        state->World.SetTop(Math::Matrix4::CreateIdentity());
    state->World.Push(Math::Matrix4::CreateScale(CreatureScale, CreatureScale, CreatureScale));
    state->DepthStencilState.Peek().depthTest = true;
    state->CameraPosition.SetTop(camera.GetPosition());
    state->View.SetTop(Math::Matrix4::CreateLookAt(camera.GetPosition(), camera.GetTarget(), camera.GetUp()));
    state->Projection.SetTop(Math::Matrix4::CreatePerspective(device->GetClipSpaceConvention(),
                                                              camera.GetFov(), 16.0f / 9.0f, 1.0f, 1000.0f));
    state->TargetEffect.Push(this);
    state->GraphicsProgram.Push(creatureProgram.Get());
    // The creature's maps, pushed rather than written over the tops so that the caller's stacks keep their
    // depths.
    state->DiffuseMap.Push(diffuseTexture.Get());
    state->NormalMap.Push(normalTexture.Get());
    state->SpecularMap.Push(specularTexture.Get());
    auto popCreature = [&]
    {
        state->SpecularMap.Pop();
        state->NormalMap.Pop();
        state->DiffuseMap.Pop();
        state->GraphicsProgram.Pop();
        state->World.Pop();
    };
    auto popAll = [&]
    {
        state->TargetEffect.Pop();
        if (ownWorld)
            state->World.Pop();
    };
    try
    {
        DrawBetween(state, geometry.Get());
    }
    catch (...)
    {
        popCreature();
        popAll();
        throw;
    }
    popCreature();

    state->DiffuseMap.Push(hallDiffuseTexture.Get());
    state->SpecularMap.Push(hallSpecularTexture.Get());
    state->GraphicsProgram.Push(hallProgram.Get());
    auto popHall = [&]
    {
        state->GraphicsProgram.Pop();
        state->DiffuseMap.Pop();
        state->SpecularMap.Pop();
    };
    try
    {
        hallScene.Get()->Traverse(state);
    }
    catch (...)
    {
        popHall();
        popAll();
        throw;
    }
    popHall();
    popAll();
}
