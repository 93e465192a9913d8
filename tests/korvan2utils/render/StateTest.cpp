// The render state: its defaults as automatic parameters, the matrix products and inverses, the conform
// offset and factor, material maps with their samplers, the state objects it holds between Begin and End,
// the framebuffer it binds, and its failures.
#include "FakeDevice.h"

#include "korvan/core/Exception.h"
#include "korvan/platform/StaticTables.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/FramebufferProxy.h"
#include "korvan2utils/render/State.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Korvan;
using Testing::FakeDevice;
using Testing::FakeParameter;
using Testing::FakeProgram;
using Calls = std::vector<std::string>;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// Names of the parameters the fixture's program declares, handed to FakeProgram so that one Begin
// has to fill the whole range. Tests look them up through P(). A name missing here is missing from
// that program too, so a new automatic parameter needs an entry before a test can check it.
const std::set<std::string> AllParameters = {"World",
                                             "WorldView",
                                             "WorldViewProjection",
                                             "View",
                                             "ViewProjection",
                                             "Projection",
                                             "NormalMatrix",
                                             "WorldInverse",
                                             "WorldViewInverse",
                                             "WorldViewProjectionInverse",
                                             "ViewInverse",
                                             "ViewProjectionInverse",
                                             "ProjectionInverse",
                                             "CameraPosition",
                                             "ScreenSpaceConformOffset",
                                             "ViewportConformFactor",
                                             "Resolution",
                                             "Time",
                                             "Shininess",
                                             "Transparency",
                                             "Displacement",
                                             "Reflectivity",
                                             "Normal",
                                             "Diffuse",
                                             "Specular",
                                             "Emission",
                                             "Reflection",
                                             "ShininessMap",
                                             "TransparencyMap",
                                             "DisplacementMap",
                                             "ReflectivityMap",
                                             "NormalMap",
                                             "DiffuseMap",
                                             "SpecularMap",
                                             "EmissionMap",
                                             "ReflectionMap"};

// Copies the 16 elements in storage order, so a matrix can be compared with the float vector a
// FakeParameter records, and gtest can print both on a mismatch.
std::vector<float> Floats(const Math::Matrix4& m)
{
    return std::vector<float>(m.GetData(), m.GetData() + 16);
}

// Takes the matrix by value because Invert() works in place: the caller's matrix stays as it was
// and can still serve as the expected value of another parameter.
Math::Matrix4 Inverse(Math::Matrix4 m)
{
    m.Invert();
    return m;
}

// By value for the same reason as Inverse(), since Transpose() also changes its object. Together
// they build the expected normal matrix.
Math::Matrix4 Transposed(Math::Matrix4 m)
{
    m.Transpose();
    return m;
}

// Compares element by element within 1e-5, for values that went through products or inverses and
// may differ in rounding. The ASSERT guards the indexing below. It leaves just this helper, so
// after a size mismatch the calling test runs on with its next check.
void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " element " << i;
}

// Fixture with a state that is ready to draw: device and program are on their stacks, everything
// else is at its default. Tests push values, call Begin and End, then read what arrived through
// P() or from the device's call log.
class StateTest : public ::testing::Test
{
protected:
    // These two stacks start empty, and Begin refuses to run without either of them, so they are
    // filled here for each test.
    StateTest() : program(new FakeProgram(AllParameters))
    {
        state.GraphicsDevice.Push(&device);
        state.GraphicsProgram.Push(program);
    }

    ~StateTest() override
    {
        // Gives back the reference from new. Members are destroyed after this body, so the state
        // and its stacks still exist when the next line demands an empty ParameterSetCache.
        program->Release();
        EXPECT_EQ(ParameterSetCache.GetCount(), 0);
    }

    // Shorthand for a parameter of the fixture's program. It shows the last setter, count and
    // values, or the texture and sampler, and these stay readable after End.
    FakeParameter* P(const std::string& name) { return program->Param(name); }

    // Declared before the state on purpose of lifetime: members are destroyed in reverse order, so
    // the device is still there while the state gives back what it holds.
    FakeDevice device;
    FakeProgram* program;
    Utils::State state;
};

TEST_F(StateTest, AFreshStateSetsEveryAutomaticParameterFromItsDefaults)
{
    state.Begin();
    // With World, View and Projection at identity, the products, the inverses and the normal
    // matrix are identity as well, which is why one expected value and an exact comparison serve
    // for the whole list.
    const std::vector<float> identity = Floats(Math::Matrix4());
    for (const char* matrix :
         {"World", "WorldView", "WorldViewProjection", "View", "ViewProjection", "Projection", "NormalMatrix",
          "WorldInverse", "WorldViewInverse", "WorldViewProjectionInverse", "ViewInverse",
          "ViewProjectionInverse", "ProjectionInverse"})
    {
        EXPECT_EQ(P(matrix)->setter, "Matrix4") << matrix;
        EXPECT_EQ(P(matrix)->count, 1) << matrix;
        EXPECT_EQ(P(matrix)->values, identity) << matrix;
    }
    struct Value
    {
        const char* name;
        const char* setter;
        std::vector<float> values;
    };
    // The offset is half a pixel in clip space: the range of 2 across 800 pixels is 2/800 per
    // pixel, half of that 1/800, to the left and, with 600 rows, 1/600 upwards. It follows the
    // device's viewport, while Resolution comes from its own stack; both happen to be 800 by 600
    // here.
    const Value values[] = {
        {"CameraPosition", "Float3", {0, 0, 0}},
        {"ScreenSpaceConformOffset", "Float4", {-1.0f / 800, 1.0f / 600, 0, 0}},
        {"ViewportConformFactor", "Float4", {1, 1, 1, 1}},
        {"Resolution", "Float2", {800, 600}},
        {"Time", "Float", {0}},
        {"Shininess", "Float", {0}},
        {"Transparency", "Float", {0}},
        {"Displacement", "Float", {0}},
        {"Reflectivity", "Float", {0}},
        {"Normal", "Float3", {0, 0, 1}},
        {"Diffuse", "Float3", {1, 1, 1}},
        {"Specular", "Float3", {0, 0, 0}},
        {"Emission", "Float3", {0, 0, 0}},
        {"Reflection", "Float3", {0, 0, 0}},
    };
    for (const Value& v : values)
    {
        EXPECT_EQ(P(v.name)->setter, v.setter) << v.name;
        EXPECT_EQ(P(v.name)->count, 1) << v.name;
        EXPECT_EQ(P(v.name)->values, v.values) << v.name;
    }
    // Maps with empty stacks are left alone.
    EXPECT_EQ(P("DiffuseMap")->setCount, 0);
    // The order counts as well as the content: the program goes first, the three state objects
    // after it. With an empty Framebuffer stack there is no SetRenderTargets call at all.
    EXPECT_EQ(device.Take(), Calls({"SetProgram", "SetBlendState(blend0)", "SetDepthStencilState(depth0)",
                                    "SetRasterizerState(raster0)"}));
    EXPECT_EQ(device.program, program);
    state.End();
}

// Values are pushed above the defaults before Begin, since that is when the stacks are read. Types
// are converted on the way: Time is pushed as a double and Resolution as integers, and both arrive
// as floats.
TEST_F(StateTest, StackTopsBecomeTheirParameters)
{
    state.Time.Push(2.5);
    state.Resolution.Push(Math::Vector2t<int>(1280, 720));
    state.CameraPosition.Push(Math::Vector3t<float>(1, 2, 3));
    state.Shininess.Push(0.5f);
    state.Reflectivity.Push(0.25f);
    state.Diffuse.Push(Math::Vector3t<float>(0.1f, 0.2f, 0.3f));
    state.Reflection.Push(Math::Vector3t<float>(4, 5, 6));
    state.Begin();
    state.End();
    EXPECT_EQ(P("Time")->values, std::vector<float>({2.5f}));
    EXPECT_EQ(P("Resolution")->values, std::vector<float>({1280, 720}));
    EXPECT_EQ(P("CameraPosition")->values, std::vector<float>({1, 2, 3}));
    EXPECT_EQ(P("Shininess")->values, std::vector<float>({0.5f}));
    EXPECT_EQ(P("Reflectivity")->values, std::vector<float>({0.25f}));
    EXPECT_EQ(P("Diffuse")->values, std::vector<float>({0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(P("Reflection")->values, std::vector<float>({4, 5, 6}));
    // Nothing was pushed here, so the default must arrive, not the value of a neighbouring
    // material stack.
    EXPECT_EQ(P("Transparency")->values, std::vector<float>({0}));
}

TEST_F(StateTest, MatrixParametersAreTheProductsAndInversesOfWorldViewAndProjection)
{
    // A translation and a rotation do not commute, so w and v give a different result if the state
    // multiplies in the wrong order.
    const Math::Matrix4 w =
        Math::Matrix4::CreateTranslation(1, 2, 3) * Math::Matrix4::CreateRotation(30, 0, 0, 1);
    const Math::Matrix4 v =
        Math::Matrix4::CreateTranslation(0, 0, -5) * Math::Matrix4::CreateRotation(20, 1, 0, 0);
    const Math::Matrix4 p = Math::Matrix4::CreatePerspective(0, 60, 4.0f / 3, 1, 100);
    state.World.Push(w);
    state.View.Push(v);
    state.Projection.Push(p);
    // The rightmost factor acts first on a point: World, then View, then Projection. Inverses are
    // taken of the finished product. NormalMatrix is the inverse transpose of World alone, so View
    // has no part in it. The expected values use Matrix4's own operators, so the table checks
    // which matrices are combined, not the arithmetic itself.
    const struct
    {
        const char* name;
        Math::Matrix4 value;
    } expected[] = {
        {"World", w},
        {"WorldView", v * w},
        {"WorldViewProjection", p * v * w},
        {"View", v},
        {"ViewProjection", p * v},
        {"Projection", p},
        {"NormalMatrix", Transposed(Inverse(w))},
        {"WorldInverse", Inverse(w)},
        {"WorldViewInverse", Inverse(v * w)},
        {"WorldViewProjectionInverse", Inverse(p * v * w)},
        {"ViewInverse", Inverse(v)},
        {"ViewProjectionInverse", Inverse(p * v)},
        {"ProjectionInverse", Inverse(p)},
    };
    // The second Begin with the same stacks gives the same values: the stacks are not changed by inverting.
    for (int round = 0; round < 2; round++)
    {
        state.Begin();
        state.End();
        for (const auto& e : expected)
            ExpectNear(P(e.name)->values, Floats(e.value), e.name);
    }
    // Compared exactly, unlike the parameters above. A top that was inverted in place and then
    // inverted back could differ by rounding alone, and ExpectNear would let that pass.
    EXPECT_EQ(Floats(state.World.Peek()), Floats(w));
    EXPECT_EQ(Floats(state.View.Peek()), Floats(v));
    EXPECT_EQ(Floats(state.Projection.Peek()), Floats(p));
}

TEST_F(StateTest, AnInverseAloneIsTakenOfItsProductAndASingularMatrixIsItsOwnInverse)
{
    // This program asks for inverses without their plain products, so Begin has to compute P x V
    // and P x V x W even though no parameter receives them. Pushed above the fixture's program, it
    // is the one Begin uses.
    FakeProgram* inverses =
        new FakeProgram({"WorldViewProjectionInverse", "ViewProjectionInverse", "WorldInverse"});
    // Zero scale in y makes the determinant 2 * 0 * 1 = 0, so no inverse exists.
    const Math::Matrix4 singular = Math::Matrix4::CreateScale(2, 0, 1);
    // Together with the scale below this stays invertible: P x V takes x to 2 * (x + 3) = 2x + 6,
    // and its inverse takes x to x / 2 - 3.
    const Math::Matrix4 v = Math::Matrix4::CreateTranslation(3, 0, 0);
    const Math::Matrix4 p = Math::Matrix4::CreateScale(2, 2, 1);
    state.GraphicsProgram.Push(inverses);
    state.World.Push(singular);
    state.View.Push(v);
    state.Projection.Push(p);
    state.Begin();
    state.End();
    // World is not a factor of this product, so its singularity must not spill over: a real
    // inverse is expected.
    ExpectNear(inverses->Param("ViewProjectionInverse")->values, Floats(Inverse(p * v)),
               "ViewProjectionInverse");
    // P x V x W is singular too.
    ExpectNear(inverses->Param("WorldViewProjectionInverse")->values, Floats(p * v * singular),
               "WorldViewProjectionInverse");
    // Exact, because a matrix that cannot be inverted has to come through unchanged, without a
    // half-finished elimination in it.
    EXPECT_EQ(inverses->Param("WorldInverse")->values, Floats(singular));
    // World was needed for the computation, but the program does not declare it, so it must not be
    // set.
    EXPECT_EQ(inverses->Param("World")->setCount, 0);
    // Popped before the Release, so the fixture's program is on top again and the state no longer
    // refers to the one this test gives up.
    state.GraphicsProgram.Pop();
    inverses->Release();
}

// Two inputs decide the result: the device's screen space convention and whether a framebuffer is
// bound. Convention 0 shifts by half a pixel in both situations. Convention 1 needs no shift, but
// flips y while a framebuffer is bound.
TEST_F(StateTest, TheConformOffsetAndFactorFollowTheScreenSpaceConvention)
{
    Utils::FramebufferProxy* proxy = new Utils::FramebufferProxy(&device);
    Utils::Framebuffer target(64, 32, 0, Graphics::PixelFormatRGBA8, false, false);
    // Binding an unlocked framebuffer throws, so the lock has to be in place before the first
    // bound case and stay until the last one is done.
    target.Lock();
    struct Case
    {
        int convention;
        bool bound;
        Math::Rect viewport;
        std::vector<float> offset;
        std::vector<float> factor;
    };
    // The rectangles hold left, top, right and bottom. The third one, {100, 50, 300, 150}, is
    // therefore 200 wide and 100 high, giving -1/200 and 1/100. Taking 300 and 150 as the size
    // would give -1/300 and 1/150 and fail.
    const Case cases[] = {
        {0, false, {0, 0, 800, 600}, {-1.0f / 800, 1.0f / 600, 0, 0}, {1, 1, 1, 1}},
        {0, true, {0, 0, 64, 32}, {-1.0f / 64, 1.0f / 32, 0, 0}, {1, 1, 1, 1}},
        // The viewport's size counts, not its position.
        {0, false, {100, 50, 300, 150}, {-1.0f / 200, 1.0f / 100, 0, 0}, {1, 1, 1, 1}},
        {1, false, {0, 0, 800, 600}, {0, 0, 0, 0}, {1, 1, 1, 1}},
        {1, true, {0, 0, 64, 32}, {0, 0, 0, 0}, {1, -1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("convention " + std::to_string(c.convention) + (c.bound ? " bound" : ""));
        // Convention and viewport are set before Begin, which computes both parameters from them.
        device.screenSpaceConvention = c.convention;
        device.viewport = c.viewport;
        if (c.bound)
            state.Framebuffer.Push(&target);
        state.Begin();
        // Has to be checked before End, which unbinds the framebuffer again. It proves that the
        // case really ran in the situation it names.
        EXPECT_EQ(device.renderTargetCount, c.bound ? 1 : 0);
        state.End();
        if (c.bound)
            state.Framebuffer.Pop();
        ExpectNear(P("ScreenSpaceConformOffset")->values, c.offset, "offset");
        EXPECT_EQ(P("ViewportConformFactor")->values, c.factor);
    }
    target.Unlock();
    proxy->Release();
}

// Texture and sampler travel together into one parameter, but come from two stacks. DiffuseMap
// gets a changed sampler and NormalMap keeps the default, so a mix-up between the sampler stacks
// would show.
TEST_F(StateTest, MapsAreBoundWithTheSamplerOfTheirOwnSamplerStack)
{
    FakeDevice textures;
    Graphics::Texture2D* diffuse = textures.CreateTexture2D(4, 4, Graphics::PixelFormatRGBA8, false);
    Graphics::Texture2D* normal = textures.CreateTexture2D(4, 4, Graphics::PixelFormatRGBA8, false);
    state.DiffuseMap.Push(diffuse);
    state.NormalMap.Push(normal);
    // Duplicate pushes a copy of the top, and Peek gives access to that copy. Without the
    // Duplicate the edits below would overwrite the stack's default entry itself.
    state.DiffuseMapSampler.Duplicate();
    state.DiffuseMapSampler.Peek().addressU = Graphics::AddressModeClamp;
    state.DiffuseMapSampler.Peek().minFilter = Graphics::FilterModePoint;
    state.Begin();
    state.End();
    EXPECT_EQ(P("DiffuseMap")->texture, diffuse);
    ASSERT_NE(P("DiffuseMap")->sampler, nullptr);
    EXPECT_EQ(static_cast<Testing::FakeSamplerState*>(P("DiffuseMap")->sampler)->descriptor,
              state.DiffuseMapSampler.Peek());
    EXPECT_EQ(P("NormalMap")->texture, normal);
    EXPECT_EQ(static_cast<Testing::FakeSamplerState*>(P("NormalMap")->sampler)->descriptor,
              Graphics::SamplerStateDescriptor());
    // Two different descriptors were in use, the clamped one and the default, hence two sampler
    // objects.
    EXPECT_EQ(device.samplers.size(), 2u);

    // With its stack emptied a map keeps the texture it had; a null top is skipped the same way.
    state.DiffuseMap.Pop();
    // Covers the null top, while DiffuseMap covers the empty stack. The texture pushed earlier
    // lies underneath and must not be used in place of the null.
    state.NormalMap.Push(nullptr);
    // The counts are taken before the second Begin. Comparing textures alone would not reveal a
    // map that was set again to the same texture.
    const int diffuseSets = P("DiffuseMap")->setCount;
    const int normalSets = P("NormalMap")->setCount;
    state.Begin();
    state.End();
    EXPECT_EQ(P("DiffuseMap")->setCount, diffuseSets);
    EXPECT_EQ(P("DiffuseMap")->texture, diffuse);
    EXPECT_EQ(P("NormalMap")->setCount, normalSets);
    EXPECT_EQ(P("NormalMap")->texture, normal);
    // Two pops: the first removes the null, the second the texture, before the test releases its
    // own references.
    state.NormalMap.Pop();
    state.NormalMap.Pop();
    diffuse->Release();
    normal->Release();
}

TEST_F(StateTest, StateObjectsComeFromTheTopDescriptorsAndAreHeldOnlyUntilEnd)
{
    // Additive blending, source times one plus destination times one, differs from the default in
    // several fields and so identifies the object that was built from the pushed descriptor.
    Graphics::BlendStateDescriptor additive;
    additive.enabled = true;
    additive.srcOperand = Graphics::BlendOperandOne;
    additive.dstOperand = Graphics::BlendOperandOne;
    state.BlendState.Push(additive);
    state.RasterizerState.Duplicate();
    state.RasterizerState.Peek().cullFace = Graphics::CullFaceBack;
    state.Begin();
    // Exactly one blend object: the default descriptor below the top must not lead to an object of
    // its own.
    ASSERT_EQ(device.blends.size(), 1u);
    Testing::FakeBlendState* blend = device.blends.begin()->second;
    EXPECT_EQ(blend->descriptor, additive);
    EXPECT_EQ(device.blendState, blend);
    EXPECT_EQ(static_cast<Testing::FakeRasterizerState*>(device.rasterizerState)->descriptor.cullFace,
              Graphics::CullFaceBack);
    // The device's reference and the state's.
    EXPECT_EQ(blend->GetReferenceCount(), 2);
    EXPECT_EQ(device.rasterizerState->GetReferenceCount(), 2);
    state.End();
    // The pointer can still be used here because the device keeps its reference; the count going
    // from 2 to 1 is the state's share being returned.
    EXPECT_EQ(blend->GetReferenceCount(), 1);
    EXPECT_EQ(device.rasterizerState->GetReferenceCount(), 1);
    // Its stack was left alone, so this covers an object made from a default descriptor.
    EXPECT_EQ(device.depthStencilState->GetReferenceCount(), 1);

    // What a caller acquires between Begin and End is given back by End too.
    state.Begin();
    // The count of 2 is again the device's reference plus the state's. The caller gets none of its
    // own, so it must not release the sampler and should not count on it beyond End.
    Graphics::SamplerState* sampler = state.AcquireSamplerState(Graphics::SamplerStateDescriptor());
    EXPECT_EQ(sampler->GetReferenceCount(), 2);
    state.End();
    EXPECT_EQ(sampler->GetReferenceCount(), 1);
}

TEST_F(StateTest, BeginWithoutEndProgramOrDeviceThrowsAndChangesNothing)
{
    state.Begin();
    // The rejected call leaves the first Begin in force. The single End below therefore still
    // matches it, and the Begin after that succeeds.
    EXPECT_EQ(MessageOf([&] { state.Begin(); }),
              "State::Begin(): Previous call to Begin() not matched by a call to End()");
    state.End();
    EXPECT_EQ(MessageOf([&] { state.Begin(); }), NoException);
    state.End();

    // A state without the fixture's pushes. With both stacks empty the program is reported, so it
    // is checked before the device. The following message names the device rather than an
    // unmatched Begin, which shows that a failed Begin leaves the state idle.
    Utils::State bare;
    EXPECT_EQ(MessageOf([&] { bare.Begin(); }), "State::Begin(): No GraphicsProgram set");
    bare.GraphicsProgram.Push(program);
    EXPECT_EQ(MessageOf([&] { bare.Begin(); }), "State::Begin(): No GraphicsDevice set");
    bare.GraphicsProgram.Pop();
    bare.GraphicsDevice.Push(&device);
    EXPECT_EQ(MessageOf([&] { bare.Begin(); }), "State::Begin(): No GraphicsProgram set");

    // A stack popped below its default is reported before the device is touched.
    device.Take();
    state.World.Pop();
    EXPECT_EQ(MessageOf([&] { state.Begin(); }), "State::Begin(): Empty World stack");
    // Puts a default back before the next stack is emptied; otherwise World would be reported
    // again in place of Diffuse.
    state.World.Push(Math::Matrix4());
    state.Diffuse.Pop();
    EXPECT_EQ(MessageOf([&] { state.Begin(); }), "State::Begin(): Empty Diffuse stack");
    state.Diffuse.Push(Math::Vector3t<float>(1, 1, 1));
    // Not even SetProgram was logged: the stacks are checked before anything is sent to the
    // device.
    EXPECT_EQ(device.Take(), Calls());
    state.Begin();
    state.End();
}

TEST_F(StateTest, BeginBindsTheTopFramebufferAndEndUnbindsIt)
{
    Utils::FramebufferProxy* proxy = new Utils::FramebufferProxy(&device);
    Utils::Framebuffer target(64, 32, 0, Graphics::PixelFormatRGBA8, true, false);

    // End without Begin and without a framebuffer does nothing.
    state.End();
    EXPECT_EQ(device.Take(), Calls());

    // An unlocked framebuffer fails the bind: the program and the matrices are set, the state stays idle.
    state.Framebuffer.Push(&target);
    // The program is set before the framebuffer is bound, so its call is in the log although Begin
    // fails. The state objects come later and are absent.
    EXPECT_EQ(MessageOf([&] { state.Begin(); }), "Framebuffer::BindAsFramebuffer(): Must be locked first");
    EXPECT_EQ(device.Take(), Calls({"SetProgram"}));
    // End unbinds the top framebuffer even if no Begin succeeded, and the framebuffer objects.
    // Calling End without a matching Begin is thus harmless with an empty Framebuffer stack, but
    // throws with one pushed.
    EXPECT_EQ(MessageOf([&] { state.End(); }), "Framebuffer::UnbindAsFramebuffer(): Not bound");

    target.Lock();
    // Drops whatever Lock logged, so the next comparison holds Begin's calls alone.
    device.Take();
    state.Begin();
    // The target is bound after the program and before the state objects. That order is what makes
    // the failure below happen while the target is bound.
    EXPECT_EQ(device.Take(),
              Calls({"SetProgram", "SetRenderTargets(1, t1.0, depth s2)", "SetBlendState(blend0)",
                     "SetDepthStencilState(depth0)", "SetRasterizerState(raster0)"}));
    state.End();
    EXPECT_EQ(device.Take(), Calls({"SetRenderTargets(0)"}));

    // A device failure after the bind gives the target and the acquired objects back.
    device.failNext = "CreateDepthStencilState";
    EXPECT_EQ(MessageOf([&] { state.Begin(); }), "CreateDepthStencilState failed");
    EXPECT_EQ(device.renderTargetCount, 0);
    EXPECT_EQ(device.blends.begin()->second->GetReferenceCount(), 1);
    // A further Begin works, so the failed one did not leave the state marked as begun.
    state.Begin();
    state.End();

    state.Framebuffer.Pop();
    target.Unlock();
    proxy->Release();
}

TEST_F(StateTest, DrawingLeavesEveryStackAsItWas)
{
    state.World.Push(Math::Matrix4::CreateTranslation(1, 0, 0));
    state.Begin();
    state.End();
    state.World.Pop();
    // Every stack holds its one default again (and the two pushed by the fixture).
    EXPECT_EQ(state.World.GetCount(), 1);
    EXPECT_EQ(state.TargetType.GetCount(), 1);
    EXPECT_EQ(state.TargetType.Peek(), Utils::TargetDrawable);
    EXPECT_EQ(state.Resolution.GetCount(), 1);
    EXPECT_EQ(state.ReflectionMapSampler.GetCount(), 1);
    // These stacks have no default entry: for them empty is the normal condition, which Begin
    // accepts, unlike an empty World or Diffuse stack.
    EXPECT_TRUE(state.TargetEffect.IsEmpty());
    EXPECT_TRUE(state.Framebuffer.IsEmpty());
    EXPECT_TRUE(state.ShininessMapComponent.IsEmpty());
    EXPECT_EQ(state.GraphicsProgram.GetCount(), 1);
    EXPECT_EQ(state.GraphicsDevice.GetCount(), 1);
}

TEST_F(StateTest, AStateDestroyedBetweenBeginAndEndGivesItsStateObjectsBack)
{
    // Created with new because the test needs to choose the moment of destruction: the Release
    // below drops the sole reference while drawing is still in progress, with no End called.
    Utils::State* drawing = new Utils::State;
    drawing->GraphicsDevice.Push(&device);
    drawing->GraphicsProgram.Push(program);
    drawing->Begin();
    Graphics::BlendState* blend = device.blendState;
    EXPECT_EQ(blend->GetReferenceCount(), 2);
    drawing->Release();
    // Without a release in the destructor the count would remain 2. Reading it is possible because
    // the device still holds the blend state.
    EXPECT_EQ(blend->GetReferenceCount(), 1);
}

} // namespace
