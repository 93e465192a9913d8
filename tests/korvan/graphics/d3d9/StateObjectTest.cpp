// The Direct3D 9 state objects: conversion and validation of descriptors, and the render and sampler states
// they set.
#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9BlendState.h"
#include "korvan/graphics/d3d9/D3D9DepthStencilState.h"
#include "korvan/graphics/d3d9/D3D9RasterizerState.h"
#include "korvan/graphics/d3d9/D3D9SamplerState.h"
#include "tests/korvan/graphics/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;
using Strings = std::vector<std::string>;

namespace
{
// Runs f and requires a Korvan Exception whose message and code both match exactly. If f returns
// normally, ADD_FAILURE records the miss; an exception of another type is not caught here and
// reaches the test framework.
void ExpectThrow(const std::function<void()>& f, const std::string& message, int code)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception, expected " << message;
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(message, e.GetMessage().GetCString());
        EXPECT_EQ(code, e.GetCode());
    }
}

// Builds the text the recording device is expected to log for one render state, with both numbers
// in decimal: State(27, 1) gives "SetRenderState 27 1".
std::string State(int state, unsigned value)
{
    return "SetRenderState " + std::to_string(state) + " " + std::to_string(value);
}
} // namespace

TEST(StateObjectTest, SamplerRefusesWhatDirect3DCannotSample)
{
    struct Case
    {
        const char* what;
        std::function<void(SamplerStateDescriptor&)> change;
        const char* message;
    };
    // Each case spoils one field of an otherwise default descriptor, so the exception can be
    // traced to that field.
    const Case cases[] = {
        {"no magnification filter", [](SamplerStateDescriptor& d) { d.magFilter = FilterModeNone; },
         "Illegal filter mode enum"},
        {"no minification filter", [](SamplerStateDescriptor& d) { d.minFilter = FilterModeNone; },
         "Illegal filter mode enum"},
        {"filter 4", [](SamplerStateDescriptor& d) { d.mipFilter = static_cast<FilterMode>(4); },
         "Illegal filter mode enum"},
        {"address 2", [](SamplerStateDescriptor& d) { d.addressV = static_cast<AddressMode>(2); },
         "Illegal filter mode enum"},
        {"anisotropy 0", [](SamplerStateDescriptor& d) { d.maxAnisotropy = 0; },
         "Max anisotropy can not be less than 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SamplerStateDescriptor d;
        c.change(d);
        // Construction alone must throw, before there is a device to apply the state to.
        ExpectThrow([&] { D3D9SamplerState s(d); }, c.message, 4);
    }
}

TEST(StateObjectTest, SamplerSetsItsNineStatesInOrder)
{
    SamplerStateDescriptor d;
    d.mipFilter = FilterModeNone; // accepted for the mip filter alone
    d.addressU = AddressModeClamp;
    d.magFilter = FilterModePoint;
    d.maxAnisotropy = 4;
    d.mipLODBias = -0.5f;
    d.maxMipLevel = 2.7f;
    D3D9SamplerState state(d);
    Testing::RecordingDevice device;
    state.Apply(&device, 3);
    // Vector equality checks order and count as well as content, so a missing, extra or reordered
    // call fails. Fields left at their defaults, such as addressV and minFilter, are sent too.
    const Strings expected = {
        "SetSamplerState 3 1 3",          "SetSamplerState 3 2 1", "SetSamplerState 3 3 1",
        "SetSamplerState 3 6 2",          "SetSamplerState 3 5 1", "SetSamplerState 3 7 0",
        "SetSamplerState 3 10 4",
        "SetSamplerState 3 8 3204448256", // the bits of -0.5f
        "SetSamplerState 3 9 2",          // 2.7 truncated
    };
    EXPECT_EQ(expected, device.calls);
}

TEST(StateObjectTest, BlendOperandsCountOnlyWhenBlending)
{
    BlendStateDescriptor d;
    // 10 lies outside the valid operands and stays in d until the second half of the test.
    d.srcOperand = static_cast<BlendOperand>(10);
    d.writeGreen = false;
    d.writeBlue = false;
    D3D9BlendState off(d); // accepted: a disabled state does not look at its operands
    Testing::RecordingDevice device;
    off.Apply(&device);
    // The write mask is sent even with blending off: red 1 plus alpha 8 gives 9, as green 2 and
    // blue 4 were cleared. No operand state follows the 0 for state 27.
    EXPECT_EQ((Strings{State(168, 9), State(27, 0)}), device.calls);

    // Only the switch changes, so the operand accepted above is now what makes the constructor
    // throw.
    d.enabled = true;
    ExpectThrow([&] { D3D9BlendState s(d); }, "Invalid blend operand enum", 4);

    // Four different operands make a mix-up of source with destination, or of colour with alpha,
    // show in the log.
    d.srcOperand = BlendOperandOne;
    d.dstOperand = BlendOperandOneMinusDstColor;
    d.srcAlphaOperand = BlendOperandZero;
    d.dstAlphaOperand = BlendOperandDstAlpha;
    D3D9BlendState on(d);
    device.calls.clear();
    on.Apply(&device);
    EXPECT_EQ((Strings{State(168, 9), State(27, 1), State(19, D3DBLEND_ONE), State(20, D3DBLEND_INVDESTCOLOR),
                       State(206, 1), State(207, D3DBLEND_ZERO), State(208, D3DBLEND_DESTALPHA)}),
              device.calls);
}

TEST(StateObjectTest, DepthStencilSkipsWhatIsSwitchedOff)
{
    DepthStencilStateDescriptor d;                             // depth test off, stencil off
    d.stencilPassOperation = static_cast<StencilOperation>(9); // not looked at while stencil is off
    D3D9DepthStencilState off(d);
    Testing::RecordingDevice device;
    off.Apply(&device);
    EXPECT_EQ((Strings{State(7, 0), State(52, 0)}), device.calls);

    d.depthTest = true;
    d.depthFunction = CompareFunctionGreaterEqual;
    d.depthWrite = false;
    d.stencilEnabled = true;
    // The pass operation is still 9 from above; enabling stencil is what makes it count.
    ExpectThrow([&] { D3D9DepthStencilState s(d); }, "Invalid stencil operation enum", 4);
    // Both the function and the pass operation are invalid now, so the expected message also fixes
    // that the function is checked first.
    d.stencilFunction = static_cast<CompareFunction>(8);
    ExpectThrow([&] { D3D9DepthStencilState s(d); }, "Invalid compare function enum", 4);

    d.stencilFunction = CompareFunctionEqual;
    d.stencilReference = 5;
    // The two masks differ so that swapping them would be noticed; the write mask, state 59, is
    // expected before the read mask, state 58.
    d.stencilReadMask = 0x0F;
    d.stencilWriteMask = 0xF0;
    d.stencilFailOperation = StencilOperationIncrement;
    d.stencilDepthFailOperation = StencilOperationDecrement;
    d.stencilPassOperation = StencilOperationReplace;
    D3D9DepthStencilState on(d);
    device.calls.clear();
    on.Apply(&device);
    EXPECT_EQ((Strings{State(7, 1), State(23, D3DCMP_GREATEREQUAL), State(14, 0), State(52, 1),
                       State(56, D3DCMP_EQUAL), State(57, 5), State(59, 0xF0), State(58, 0x0F),
                       State(53, D3DSTENCILOP_INCR), State(54, D3DSTENCILOP_DECR),
                       State(55, D3DSTENCILOP_REPLACE)}),
              device.calls);
}

// Direct3D names the winding to discard, not the face. With counter-clockwise fronts, back faces
// are clockwise, so culling the back needs D3DCULL_CW; flipping the winding or the face swaps the
// result, and no culling ignores both.
TEST(StateObjectTest, CullModeFollowsTheFrontFaceWinding)
{
    struct Case
    {
        CullFace cull;
        int counterClockwise;
        DWORD expected;
    };
    const Case cases[] = {
        {CullFaceNone, 1, D3DCULL_NONE}, {CullFaceNone, 0, D3DCULL_NONE}, {CullFaceBack, 1, D3DCULL_CW},
        {CullFaceBack, 0, D3DCULL_CCW},  {CullFaceFront, 1, D3DCULL_CCW}, {CullFaceFront, 0, D3DCULL_CW},
    };
    for (const Case& c : cases)
    {
        RasterizerStateDescriptor d;
        d.cullFace = c.cull;
        d.frontFaceCounterClockwise = c.counterClockwise;
        EXPECT_EQ(c.expected, D3D9RasterizerState(d).cullMode) << c.cull << " " << c.counterClockwise;
    }
    RasterizerStateDescriptor d;
    d.cullFace = static_cast<CullFace>(3);
    ExpectThrow([&] { D3D9RasterizerState s(d); }, "Invalid cull face enum", 4);

    // The winding keeps its default, which the expected D3DCULL_CW shows to be counter-clockwise.
    d.cullFace = CullFaceBack;
    d.pointSize = 2.0f;
    d.scissorTest = true;
    Testing::RecordingDevice device;
    D3D9RasterizerState(d).Apply(&device);
    // The point size travels as the raw bits of the float: 2.0f is 0x40000000, not the integer 2.
    EXPECT_EQ((Strings{State(154, 0x40000000), State(22, D3DCULL_CW), State(174, 1)}), device.calls);
}
