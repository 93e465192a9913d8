// The default 2D effect on the recording device: how it builds its program, the draw wrapped in the render
// state, and a failing draw that still leaves the state usable.
#include "korvan2utils/draw2d/Default2DEffect.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/draw2d/GraphicsDeviceBlitter.h"
#include "korvan2utils/render/State.h"
#include "tests/korvan2utils/draw2d/BlitterDevice.h"

#include <gtest/gtest.h>

using namespace Korvan;
using namespace Korvan::Utils;
using Testing::BlitterDevice;

namespace
{

class Probe : public Drawable
{
public:
    explicit Probe(State* state) : state(state) {}
    void Draw() override
    {
        draws++;
        program = state->GraphicsProgram.Peek();
        if (fail)
            throw Exception("drawing failed");
    }
    State* state;
    Graphics::Program* program = nullptr;
    int draws = 0;
    bool fail = false;
};

} // namespace

TEST(Default2DEffect, CompilesBothStagesAndNeedsAShaderLanguage)
{
    BlitterDevice device;
    {
        Managed<Effects::Default2DEffect> effect(new Effects::Default2DEffect(&device));
        EXPECT_EQ(device.shaders, (std::vector<std::string>{"1 vsMain", "0 psMain"}));
        EXPECT_NE(effect->GetProgram(), nullptr);
    }
    device.shaderLanguages = false;
    try
    {
        Managed<Effects::Default2DEffect> effect(new Effects::Default2DEffect(&device));
        ADD_FAILURE() << "no exception";
    }
    catch (const Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetCString(),
                     "Draw2D::Default2DEffect requires a graphics device with CG/HLSL support (for now)");
    }
}

TEST(Default2DEffect, DrawsOnceWithItsProgramAndLeavesTheStateAsItFoundIt)
{
    BlitterDevice device;
    Managed<Effects::Default2DEffect> effect(new Effects::Default2DEffect(&device));
    Managed<State> state(new State);
    state->GraphicsDevice.Push(&device);
    Managed<Probe> probe(new Probe(state.Get()));
    effect->ApplyToDrawable(probe.Get(), state.Get());
    EXPECT_EQ(probe->draws, 1);
    EXPECT_EQ(probe->program, effect->GetProgram());
    EXPECT_EQ(device.program, effect->GetProgram());
    EXPECT_TRUE(state->GraphicsProgram.IsEmpty());

    // A draw that throws (here the blitter drawn inside its own frame) ends the state and pops the program
    // before the error goes on, so the next Begin works.
    Managed<Draw2D::GraphicsDeviceBlitter> blitter(new Draw2D::GraphicsDeviceBlitter(&device, 4));
    blitter->Begin();
    try
    {
        effect->ApplyToDrawable(blitter.Get(), state.Get());
        ADD_FAILURE() << "no exception";
    }
    catch (const Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetCString(),
                     "GraphicsDeviceBlitter::Draw(): Can not draw between Begin()/End()");
    }
    blitter->End();
    EXPECT_TRUE(state->GraphicsProgram.IsEmpty());
    probe->fail = true;
    EXPECT_THROW(effect->ApplyToDrawable(probe.Get(), state.Get()), Exception);
    probe->fail = false;
    effect->ApplyToDrawable(probe.Get(), state.Get());
    EXPECT_EQ(probe->draws, 3);
    EXPECT_TRUE(state->GraphicsProgram.IsEmpty());
}
