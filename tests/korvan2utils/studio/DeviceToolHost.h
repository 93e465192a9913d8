// The studio tools' device host: the widget tests' device root stands in for the studio root, drawing a
// frame as the root does (clear, Begin, the tree, End, the flush) so that tools may flush in between;
// the default skin, the test font and a framebuffer pool on the device.
#pragma once

#include "korvan2utils/gui/DefaultSkin.h"
#include "korvan2utils/render/FramebufferProxy.h"
#include "korvan2utils/studio/ToolHost.h"
#include "tests/korvan2utils/gui/TestFont.h"
#include "tests/korvan2utils/gui/WidgetHost.h"

namespace ToolTesting
{

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Graphics;

// Runs studio tools against a real device and lets a test count how often the blitter is flushed.
// SetUp builds the skin on the base class's blitter and the pool on its device, so the base must
// be set up first. Frame renders the widget tree; a tool may call RenderBlitter through the
// ToolHost interface in the middle of that, and Frame calls it once more after End. Both paths use
// the same render state stacks and the same flush counter.
class DeviceToolHost : public GuiTesting::WidgetHost, public Studio::ToolHost
{
public:
    void SetUp() override
    {
        WidgetHost::SetUp();
        // Leaves SetUp when there is no device; skin and pool then stay null, which is why
        // TearDown tests both.
        ASSERT_NE(nullptr, device);
        root->SetFont(GuiTesting::MakeTestFont());
        skin = new GUI::DefaultSkin(blitter);
        pool = new FramebufferProxy(device);
    }

    void TearDown() override
    {
        WidgetHost::TearDown();
        if (pool)
            pool->Release();
        if (skin)
            skin->Release();
    }

    void Frame()
    {
        device->SetScissorRects(0, nullptr);
        device->Clear(ClearFlagColor, 0, 0, 0, 0, 1, 0);
        blitter->Begin();
        root->Render();
        blitter->End();
        RenderBlitter();
        GUI::Widget::CollectGarbage();
    }

    GUI::Widget* GetHostWidget() override { return root; }
    GUI::DefaultSkin* GetSkin() const override { return skin; }
    Graphics::Device* GetGraphicsDevice() override { return device; }
    // Tools get no sync data, tracker or application here, and time stands still at zero, paused,
    // whatever they set.
    Studio::SyncData* GetSyncData() const override { return nullptr; }
    Studio::ProbeMonitor* CreateProbeMonitor() override { return nullptr; }
    Application* GetApplication() const override { return nullptr; }
    double GetTimeInQticks() const override { return 0.0; }
    void SetTimeInQticks(double) override {}
    bool IsPaused() const override { return true; }
    void SetTime(double) override {}
    double GetTime() const override { return 0.0; }
    bool IsKeyDown(int) override { return false; }
    Studio::Tracker* GetTracker() const override { return nullptr; }
    void ForgetTracker(Studio::Tracker*) override {}
    void OpenCameraEditor(Studio::Block*) override {}
    void RenderBlitter() override
    {
        ++flushes;
        Resource<Texture2D, ResourceTypeTexture2D> atlas = blitter->GetTexture();
        state->DiffuseMap.Push(atlas.Get());
        // The changes go to a copy on top of the stack; the pops at the end, in reverse order,
        // bring back the state found on entry.
        state->DiffuseMapSampler.Duplicate();
        SamplerStateDescriptor& sampler = state->DiffuseMapSampler.Peek();
        sampler.magFilter = FilterModeLinear;
        sampler.minFilter = FilterModeLinear;
        sampler.mipFilter = FilterModeNone;
        state->BlendState.Duplicate();
        BlendStateDescriptor& blend = state->BlendState.Peek();
        blend.enabled = true;
        // Blends premultiplied alpha: the source is added unscaled and the target is scaled by one
        // minus the source alpha.
        blend.srcOperand = blend.srcAlphaOperand = BlendOperandOne;
        blend.dstOperand = blend.dstAlphaOperand = BlendOperandOneMinusSrcAlpha;
        effect->ApplyToDrawable(blitter, state);
        state->BlendState.Pop();
        state->DiffuseMapSampler.Pop();
        state->DiffuseMap.Pop();
    }

    GUI::DefaultSkin* skin = nullptr;
    FramebufferProxy* pool = nullptr;
    // Grows with each flush and is not reset by Frame, so a test compares the readings before and
    // after a frame.
    int flushes = 0;
};

} // namespace ToolTesting
