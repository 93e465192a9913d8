// Effects, targets, drawables and solids: Apply hands each kind to its own operation and ignores values
// that are not exactly one kind; an effect that draws leaves the render state as it found it.
#include "FakeDevice.h"

#include "korvan/platform/StaticTables.h"
#include "korvan2utils/render/Drawable.h"
#include "korvan2utils/render/Effect.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/render/Solid.h"
#include "korvan2utils/render/State.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvan;
using Testing::FakeDevice;
using Testing::FakeProgram;
using Calls = std::vector<std::string>;

namespace
{

// A drawable that reports whatever kind it is given and counts its draws.
class KindTarget : public Utils::Drawable
{
public:
    // The kind is taken as a plain int so that a test can also pass values that are not a single
    // kind, such as 0, 3 or 24.
    explicit KindTarget(int kind) : kind(kind) {}
    Utils::TargetType GetTargetType() override { return static_cast<Utils::TargetType>(kind); }
    void Draw() override { draws++; }

    int kind;
    int draws = 0;
};

// Records each operation reached, with the target and state it received.
class RecordingEffect : public Utils::Effect
{
public:
    // All five operations are overridden, so a target sent to the wrong one shows up under the
    // wrong name instead of disappearing in the base class.
    void ApplyToSolid(Utils::Target* t, Utils::State* s) override { Record("Solid", t, s); }
    void ApplyToCamera(Utils::Target* t, Utils::State* s) override { Record("Camera", t, s); }
    void ApplyToLight(Utils::Target* t, Utils::State* s) override { Record("Light", t, s); }
    void ApplyToPlayable(Utils::Target* t, Utils::State* s) override { Record("Playable", t, s); }
    void ApplyToDrawable(Utils::Drawable* d, Utils::State* s) override { Record("Drawable", d, s); }

    // The three lists grow together, so entry i of each belongs to the same call. The pointers are
    // stored without references and are good for comparison while the test still holds the
    // objects.
    void Record(const char* operation, Utils::Target* t, Utils::State* s)
    {
        reached.push_back(operation);
        targets.push_back(t);
        states.push_back(s);
    }

    std::vector<std::string> reached;
    std::vector<Utils::Target*> targets;
    std::vector<Utils::State*> states;
};

// An effect that draws as effects do: push its program and what else it changes, Begin, Draw, End, pop.
class DrawingEffect : public Utils::Effect
{
public:
    // The program is kept without a reference, so the caller must hold it for as long as the
    // effect may draw.
    explicit DrawingEffect(Graphics::Program* program) : program(program) {}

    void ApplyToDrawable(Utils::Drawable* drawable, Utils::State* state) override
    {
        // Everything the draw depends on is pushed before Begin, and nothing is popped until End
        // has run.
        state->GraphicsProgram.Push(program);
        state->World.Push(Math::Matrix4::CreateTranslation(1, 2, 3));
        // Duplicate pushes a copy of the top entry, so the change of addressU below lands on the
        // copy. Without it the write would alter the caller's own sampler entry, and the Pop
        // further down would remove it.
        state->DiffuseMapSampler.Duplicate();
        state->DiffuseMapSampler.Peek().addressU = Graphics::AddressModeClamp;
        state->Begin();
        drawable->Draw();
        state->End();
        // Each Push or Duplicate above has exactly one Pop on the same stack; a missing or extra
        // one shows up as a changed number in StackCounts.
        state->DiffuseMapSampler.Pop();
        state->World.Pop();
        state->GraphicsProgram.Pop();
    }

    Graphics::Program* program;
};

// The number of entries of every stack of the state, in declaration order.
std::vector<int> StackCounts(const Utils::State& s)
{
    // Two results are compared element by element, so the index of a difference tells which stack
    // is off. A stack left out of this list goes unchecked, so one added to the state belongs here
    // too.
    return {s.TargetEffect.GetCount(),
            s.TargetType.GetCount(),
            s.CullingShape.GetCount(),
            s.Time.GetCount(),
            s.Name.GetCount(),
            s.Framebuffer.GetCount(),
            s.Resolution.GetCount(),
            s.CameraPosition.GetCount(),
            s.World.GetCount(),
            s.View.GetCount(),
            s.Projection.GetCount(),
            s.Bounds.GetCount(),
            s.BlendState.GetCount(),
            s.DepthStencilState.GetCount(),
            s.RasterizerState.GetCount(),
            s.Shininess.GetCount(),
            s.Transparency.GetCount(),
            s.Displacement.GetCount(),
            s.Reflectivity.GetCount(),
            s.Normal.GetCount(),
            s.Diffuse.GetCount(),
            s.Specular.GetCount(),
            s.Emission.GetCount(),
            s.Reflection.GetCount(),
            s.ShininessMap.GetCount(),
            s.TransparencyMap.GetCount(),
            s.DisplacementMap.GetCount(),
            s.ReflectivityMap.GetCount(),
            s.ShininessMapComponent.GetCount(),
            s.TransparencyMapComponent.GetCount(),
            s.DisplacementMapComponent.GetCount(),
            s.ReflectivityMapComponent.GetCount(),
            s.NormalMap.GetCount(),
            s.DiffuseMap.GetCount(),
            s.SpecularMap.GetCount(),
            s.EmissionMap.GetCount(),
            s.ReflectionMap.GetCount(),
            s.ShininessMapSampler.GetCount(),
            s.TransparencyMapSampler.GetCount(),
            s.DisplacementMapSampler.GetCount(),
            s.ReflectivityMapSampler.GetCount(),
            s.NormalMapSampler.GetCount(),
            s.DiffuseMapSampler.GetCount(),
            s.SpecularMapSampler.GetCount(),
            s.EmissionMapSampler.GetCount(),
            s.ReflectionMapSampler.GetCount(),
            s.GraphicsProgram.GetCount(),
            s.GraphicsDevice.GetCount()};
}

// The kinds 1, 2, 4, 8 and 16 are single bits. The last three rows are no bit at all, 3 = 1 + 2,
// and 24 = 8 + 16; their null operation means that nothing may be reached.
TEST(EffectTest, ApplyHandsEachKindToItsOwnOperationAndIgnoresTheRest)
{
    const struct
    {
        int kind;
        const char* operation;
    } cases[] = {{1, "Drawable"}, {2, "Playable"}, {4, "Light"}, {8, "Camera"},
                 {16, "Solid"},   {0, nullptr},    {3, nullptr}, {24, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        RecordingEffect* effect = new RecordingEffect;
        KindTarget* target = new KindTarget(c.kind);
        Utils::State* state = new Utils::State;
        effect->Apply(target, state);
        if (c.operation)
        {
            EXPECT_EQ(effect->reached, std::vector<std::string>({c.operation}));
            // ASSERT ends the test here if the size is wrong, so that the index 0 used below
            // exists.
            ASSERT_EQ(effect->targets.size(), 1u);
            EXPECT_EQ(effect->targets[0], target);
            EXPECT_EQ(effect->states[0], state);
        }
        else
            EXPECT_TRUE(effect->reached.empty());
        // Handing a target over takes no reference, and dispatch alone draws nothing.
        EXPECT_EQ(target->GetReferenceCount(), 1);
        // The counts are still 1, the reference from creation, so each Release below destroys its
        // object.
        EXPECT_EQ(state->GetReferenceCount(), 1);
        EXPECT_EQ(target->draws, 0);
        state->Release();
        target->Release();
        effect->Release();
    }
}

TEST(EffectTest, TheBaseEffectDoesNothingWithAnyKind)
{
    FakeDevice device;
    Utils::State* state = new Utils::State;
    state->GraphicsDevice.Push(&device);
    // The counts are taken after the device was pushed, so that push is part of the baseline and
    // not a difference.
    const std::vector<int> before = StackCounts(*state);
    Utils::Effect* effect = new Utils::Effect;
    for (int kind : {1, 2, 4, 8, 16})
    {
        KindTarget* target = new KindTarget(kind);
        effect->Apply(target, state);
        EXPECT_EQ(target->draws, 0) << kind;
        target->Release();
    }
    EXPECT_EQ(StackCounts(*state), before);
    // The device has recorded nothing at all, which covers setting up the state as well as the
    // five calls to Apply.
    EXPECT_TRUE(device.Take().empty());
    effect->Release();
    state->Release();
}

TEST(EffectTest, TheTargetClassesReportTheirKindThroughTheBase)
{
    struct Shape : Utils::Solid
    {
    };
    struct Stream : Utils::Drawable
    {
        void Draw() override {}
    };
    // The objects are held through the base type, so the checks go through the virtual
    // GetTargetType, as Apply has to do.
    Utils::Target* solid = new Shape;
    Utils::Target* drawable = new Stream;
    EXPECT_EQ(solid->GetTargetType(), Utils::TargetSolid);
    EXPECT_EQ(drawable->GetTargetType(), Utils::TargetDrawable);
    RecordingEffect* effect = new RecordingEffect;
    // A null state is fine because RecordingEffect only stores the pointer.
    effect->Apply(solid, nullptr);
    effect->Apply(drawable, nullptr);
    EXPECT_EQ(effect->reached, std::vector<std::string>({"Solid", "Drawable"}));
    effect->Release();
    drawable->Release();
    solid->Release();
}

// One triangle is drawn by an effect that changes the program, the world matrix and a sampler. The
// state is compared before and after, and the device record and the program's parameters show that
// the changes were in force during the draw.
TEST(EffectTest, AnEffectThatDrawsAStreamLeavesEveryStackAsItFoundIt)
{
    FakeDevice device;
    // Only these two names are valid parameters of the program. It is created outside the block
    // below so that it outlives the state and the effect that point to it.
    FakeProgram* program = new FakeProgram({"World", "DiffuseMap"});
    {
        Utils::State* state = new Utils::State;
        state->GraphicsDevice.Push(&device);
        Utils::GeoStream* stream = new Utils::GeoStream(&device, 3);
        stream->Begin(Graphics::PrimitiveTypeTriangles);
        stream->Vertex(0, 0);
        stream->Vertex(1, 0);
        stream->Vertex(0, 1);
        stream->End(false);
        DrawingEffect* effect = new DrawingEffect(program);
        // The effect goes onto the stack before the counts are taken, so the baseline includes it.
        state->TargetEffect.Push(effect);
        const std::vector<int> before = StackCounts(*state);
        // This is a copy, not a reference into the stack, so a change made to the entry itself
        // would show in the comparison.
        const Graphics::SamplerStateDescriptor sampler = state->DiffuseMapSampler.Peek();
        // Calls recorded while the stream was built are thrown away, so that the first call seen
        // later comes from Apply.
        device.Take();

        state->TargetEffect.Peek()->Apply(stream, state);
        EXPECT_EQ(StackCounts(*state), before);
        EXPECT_TRUE(state->DiffuseMapSampler.Peek() == sampler);
        // Element 12 holds the x translation. It would read 1 if the effect's matrix had been left
        // on top.
        EXPECT_EQ(state->World.Peek().GetData()[12], 0.0f);
        EXPECT_EQ(state->TargetEffect.Peek(), effect);
        // The stream was drawn between Begin and End, with the effect's world matrix.
        const Calls calls = device.Take();
        // ASSERT stops the test before front and back are used on an empty list, which would be
        // undefined.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), "SetProgram");
        EXPECT_EQ(calls.back(), "Draw(0, 3)");
        // The parameter keeps the last value set on it, so the x translation of 1 can still be
        // read after the matrix was popped.
        EXPECT_EQ(program->Param("World")->values[12], 1.0f);
        // The count is 1 while the effect is still on the TargetEffect stack, so that stack holds
        // no reference. This is why the Pop comes before the Release below.
        EXPECT_EQ(effect->GetReferenceCount(), 1);

        state->TargetEffect.Pop();
        effect->Release();
        stream->Release();
        state->Release();
    }
    program->Release();
    // Nothing may remain in the cache once both the state and the program are gone, so this check
    // has to come after the program's Release.
    EXPECT_EQ(ParameterSetCache.GetCount(), 0);
}

} // namespace
