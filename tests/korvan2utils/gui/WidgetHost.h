// The widget tests' host: a root widget on a blitter over the real Direct3D 9 device, run one frame at a
// time as the studio root runs it (Begin, the root's Render, End, the blitter drawn through the default 2D
// effect with the atlas on DiffuseMap, linear filtering without mips and blending One / OneMinusSrcAlpha,
// then the collection), with mouse and key events handed to the root. The back buffer is cleared to
// (0, 0, 0, 0) and read as 0xAARRGGBB pixels, the top row first. Every test ends with the registry empty.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan/platform/StaticTables.h"
#include "korvan2utils/draw2d/Default2DEffect.h"
#include "korvan2utils/draw2d/GraphicsDeviceBlitter.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/render/State.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace GuiTesting
{

using namespace Korvan;
using namespace Korvan::Graphics;
using namespace Korvan::Utils;

inline uint32_t Argb(int r, int g, int b, int a)
{
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

inline Math::Vector4t<unsigned char> Rgba(int r, int g, int b, int a)
{
    return Math::Vector4t<unsigned char>(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                         static_cast<unsigned char>(b), static_cast<unsigned char>(a));
}

inline Input::MouseEvent MouseEvent(Input::MouseEventKind kind, int buttons, int x, int y, int wheel = 0)
{
    Input::MouseEvent e = {};
    e.kind = kind;
    e.buttons = buttons;
    e.x = x;
    e.y = y;
    e.wheel = wheel;
    return e;
}

class WidgetHost : public ::testing::Test
{
public:
    static const int kWidth = 200, kHeight = 150;

    void SetUp() override
    {
        window = TestWindows::Make(kWidth, kHeight);
        ASSERT_NE(nullptr, window);
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, 0);
        blitter = new Draw2D::GraphicsDeviceBlitter(device, 4000);
        effect = new Effects::Default2DEffect(device);
        state = new State;
        state->GraphicsDevice.Push(device);
        state->Resolution.Push(Math::Vector2t<int>(kWidth, kHeight));
        root = new GUI::Widget(blitter);
        root->SetSize(kWidth, kHeight);
    }

    void TearDown() override
    {
        if (root)
            root->Release();
        root = nullptr;
        GUI::Widget::CollectGarbage();
        EXPECT_EQ(0, GlobalWidgets.GetCount());
        for (Object* o : std::initializer_list<Object*>{state, effect, blitter, device, window})
            if (o)
                o->Release();
    }

    // One host frame.
    void Frame()
    {
        blitter->Begin();
        root->Render();
        blitter->End();
        device->Clear(ClearFlagColor, 0, 0, 0, 0, 1, 0);
        Resource<Texture2D, ResourceTypeTexture2D> atlas = blitter->GetTexture();
        state->DiffuseMap.Push(atlas.Get());
        state->DiffuseMapSampler.Duplicate();
        SamplerStateDescriptor& sampler = state->DiffuseMapSampler.Peek();
        sampler.magFilter = FilterModeLinear;
        sampler.minFilter = FilterModeLinear;
        sampler.mipFilter = FilterModeNone;
        state->BlendState.Duplicate();
        BlendStateDescriptor& blend = state->BlendState.Peek();
        blend.enabled = true;
        blend.srcOperand = blend.srcAlphaOperand = BlendOperandOne;
        blend.dstOperand = blend.dstAlphaOperand = BlendOperandOneMinusSrcAlpha;
        effect->ApplyToDrawable(blitter, state);
        state->BlendState.Pop();
        state->DiffuseMapSampler.Pop();
        state->DiffuseMap.Pop();
        GUI::Widget::CollectGarbage();
    }

    void Mouse(Input::MouseEventKind kind, int buttons, int x, int y, int wheel = 0)
    {
        root->HandleMouseEvent(Math::Vector2t<int>(x, y), MouseEvent(kind, buttons, x, y, wheel));
    }
    void Move(int x, int y) { Mouse(Input::MouseEventMove, 0, x, y); }
    void Click(int x, int y, int buttons = 1)
    {
        Mouse(Input::MouseEventDown, buttons, x, y);
        Mouse(Input::MouseEventUp, buttons, x, y);
    }
    void Key(int code, int kind) { root->HandleKeyEvent(code, kind); }

    std::vector<uint32_t> Read() { return EngineDrawing::Read(device, device->GetBackBuffer()); }
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[y * kWidth + x]; }

    Window* window = nullptr;
    Device* device = nullptr;
    Draw2D::GraphicsDeviceBlitter* blitter = nullptr;
    Effects::Default2DEffect* effect = nullptr;
    State* state = nullptr;
    GUI::Widget* root = nullptr;
};

} // namespace GuiTesting
