// The separable blur (radius 1, one pass each way) against a copy, both between 800 x 600 framebuffers on
// the Direct3D 9 device; the GPU is waited for in every iteration. One blur should cost at most 8 copies.
// Run with SDL_VIDEODRIVER=offscreen where there is no display.
#include "korvan/core/Managed.h"
#include "korvan2utils/render/Filters.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/FramebufferProxy.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

using namespace Korvan;
using namespace Korvan::Graphics;

namespace
{
const int kWidth = 800, kHeight = 600;

struct FilterStand
{
    Window* window = TestWindows::Make(kWidth, kHeight);
    Device* device = nullptr;
    Utils::FramebufferProxy* proxy = nullptr;
    Utils::Effects::Filters* filters = nullptr;
    Utils::Framebuffer* source = nullptr;
    Utils::Framebuffer* target = nullptr;

    FilterStand()
    {
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, 0);
        proxy = new Utils::FramebufferProxy(device);
        filters = new Utils::Effects::Filters(device);
        source = new Utils::Framebuffer(kWidth, kHeight, 0, PixelFormatRGBA8, false, false);
        target = new Utils::Framebuffer(kWidth, kHeight, 0, PixelFormatRGBA8, false, false);
        source->Lock();
        target->Lock();
        source->Clear(ClearFlagColor, 0.5f, 0.25f, 1, 1, 1, 0);
        // The blur's temporaries come from the pool from the first blur on.
        filters->Blur(source, target, 1.0f, 1);
        glFinish();
    }
    ~FilterStand()
    {
        source->Unlock();
        target->Unlock();
        delete target;
        delete source;
        filters->Release();
        proxy->Release();
        device->Release();
        window->Release();
    }
};
} // namespace

static void FilterCopy(benchmark::State& run)
{
    FilterStand s;
    for (auto _ : run)
    {
        s.filters->Copy(s.source, s.target);
        glFinish();
    }
}
BENCHMARK(FilterCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void FilterBlur(benchmark::State& run)
{
    FilterStand s;
    for (auto _ : run)
    {
        s.filters->Blur(s.source, s.target, 1.0f, 1);
        glFinish();
    }
}
BENCHMARK(FilterBlur)->Unit(benchmark::kMicrosecond)->UseRealTime();
