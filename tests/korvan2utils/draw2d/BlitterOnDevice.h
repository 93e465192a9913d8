// The blitter on the real Direct3D 9 device, drawn the way the studio root draws it: the atlas on
// DiffuseMap with linear filtering and no mip filter, premultiplied blending (One, OneMinusSrcAlpha) and the
// default 2D effect; the back buffer read as 0xAARRGGBB pixels, row 0 (the top) first.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/platform/StaticTables.h"
#include "korvan2utils/draw2d/Default2DEffect.h"
#include "korvan2utils/draw2d/GraphicsDeviceBlitter.h"
#include "korvan2utils/render/State.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace BlitterOnDevice
{

using namespace Korvan;
using namespace Korvan::Graphics;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Draw2D;

// Alpha is made unsigned before the shift because 255 << 24 does not fit a signed int. The
// channels are not masked, so each must be 0 to 255; (255, 128, 0, 255) gives 0xFFFF8000.
inline uint32_t Argb(int r, int g, int b, int a)
{
    return (static_cast<uint32_t>(a) << 24) | (r << 16) | (g << 8) | b;
}

// Shift 24 picks alpha, 16 red, 8 green and 0 blue. The result is signed so that Near can subtract
// two channels without wrapping round.
inline int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 255);
}

// Every channel within the tolerance.
inline bool Near(uint32_t a, uint32_t b, int tolerance)
{
    // The limit is inclusive and applies to each channel alone: with a tolerance of 2, 100 and 102
    // are near but 100 and 103 are not.
    for (int shift : {0, 8, 16, 24})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
            return false;
    return true;
}

// The default clip reaches far beyond the 48 x 32 window, so a quad on screen is cut only when a
// test passes its own. Values are narrowed to 16 bits and must fit.
inline Quad MakeQuad(int x, int y, int w, int h, int bitmap, Math::Vector4t<unsigned char> color,
                     Math::Rect clip = Math::Rect(-1000, -1000, 1000, 1000))
{
    return {static_cast<int16_t>(x),
            static_cast<int16_t>(y),
            static_cast<int16_t>(w),
            static_cast<int16_t>(h),
            static_cast<int16_t>(clip.left),
            static_cast<int16_t>(clip.top),
            static_cast<int16_t>(clip.right),
            static_cast<int16_t>(clip.bottom),
            color,
            bitmap};
}

// Colours meant for the premultiplied blend carry alpha already multiplied in: half-transparent
// white is (128, 128, 128, 128).
inline Math::Vector4t<unsigned char> Rgba(int r, int g, int b, int a)
{
    return Math::Vector4t<unsigned char>(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                         static_cast<unsigned char>(b), static_cast<unsigned char>(a));
}

class Fixture : public ::testing::Test
{
protected:
    static const int kWidth = 48, kHeight = 32;

    void SetUp() override
    {
        window = TestWindows::Make(kWidth, kHeight);
        // A failure here ends SetUp and skips the test body, but TearDown still runs. That is why
        // the members start as null and are checked before their release.
        ASSERT_NE(nullptr, window);
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, 0);
        blitter = new GraphicsDeviceBlitter(device, 1000);
        effect = new Effects::Default2DEffect(device);
        state = new State;
        state->GraphicsDevice.Push(device);
        state->Resolution.Push(Math::Vector2t<int>(kWidth, kHeight));
    }

    void TearDown() override
    {
        for (Object* o : std::initializer_list<Object*>{state, effect, blitter, device, window})
            if (o)
                o->Release();
        // Checked after the releases, so a parameter set that is still held by then fails the
        // test.
        EXPECT_EQ(ParameterSetCache.GetCount(), 0);
    }

    // One frame of the queued groups, drawn over a cleared back buffer.
    void Frame(std::initializer_list<Blitter::Quads*> groups, float clear = 0)
    {
        // Queues the groups, then clears, then draws; the clear value goes to red, green and blue
        // alike, with alpha 1.
        blitter->Begin();
        for (Blitter::Quads* g : groups)
            blitter->DrawQuads(g);
        blitter->End();
        device->Clear(ClearFlagColor, clear, clear, clear, 1, 1, 0);
        Draw(blitter->GetTexture().Get());
    }

    // The blitter drawn with the given atlas texture.
    void Draw(Texture* atlas)
    {
        state->DiffuseMap.Push(atlas);
        state->DiffuseMapSampler.Duplicate();
        SamplerStateDescriptor& sampler = state->DiffuseMapSampler.Peek();
        sampler.magFilter = FilterModeLinear;
        sampler.minFilter = FilterModeLinear;
        sampler.mipFilter = FilterModeNone;
        state->BlendState.Duplicate();
        BlendStateDescriptor& blend = state->BlendState.Peek();
        blend.enabled = true;
        // The source is added unscaled: (64, 0, 0, 128) over white gives 64 + 127 = 191 in red and
        // 127 in green and blue.
        blend.srcOperand = blend.srcAlphaOperand = BlendOperandOne;
        blend.dstOperand = blend.dstAlphaOperand = BlendOperandOneMinusSrcAlpha;
        effect->ApplyToDrawable(blitter, state);
        // Undoes the three pushes above, so each Draw starts from the state SetUp left.
        state->BlendState.Pop();
        state->DiffuseMapSampler.Pop();
        state->DiffuseMap.Pop();
    }

    std::vector<uint32_t> Read() { return EngineDrawing::Read(device, device->GetBackBuffer()); }

    // Rows are 48 pixels wide with the top one first, so (3, 2) is element 99. Nothing checks the
    // range.
    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[y * kWidth + x]; }

    Window* window = nullptr;
    Device* device = nullptr;
    GraphicsDeviceBlitter* blitter = nullptr;
    Effects::Default2DEffect* effect = nullptr;
    State* state = nullptr;
};

} // namespace BlitterOnDevice
