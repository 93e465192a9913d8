// The studio tools' recording host: the widget tests' recording root stands in for the studio root, with
// a probe proxy and sync data of its own; new probe monitors become its children.
#pragma once

#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/ProbeMonitor.h"
#include "korvan2utils/studio/ToolHost.h"
#include "tests/korvan2utils/gui/RecordingHost.h"

#include <set>
#include <vector>

namespace ToolTesting
{

using namespace Korvan;
using namespace Korvan::Utils;

// Answers the studio tools from plain public fields that a test sets, and records what the tools
// ask for in fields that it reads back. A derived fixture's SetUp calls this one first, because
// the probe proxy and sync data are created there and TearDown releases them without a null check.
// Time is held once, in qticks, and seconds are converted on the way in and out.
class RecordingToolHost : public GuiTesting::RecordingHost, public Studio::ToolHost
{
public:
    void SetUp() override
    {
        RecordingHost::SetUp();
        probes = new ProbeProxy;
        probes->SetGlobal();
        syncData = new Studio::SyncData;
    }

    void TearDown() override
    {
        // The base goes first, so the sync data and the probe proxy still exist while it runs.
        RecordingHost::TearDown();
        syncData->Release();
        probes->Release();
    }

    GUI::Widget* GetHostWidget() override { return root; }
    GUI::DefaultSkin* GetSkin() const override { return skin; }
    Graphics::Device* GetGraphicsDevice() override { return nullptr; }
    Studio::SyncData* GetSyncData() const override { return syncData; }
    void RenderBlitter() override { ++flushes; }
    Application* GetApplication() const override { return application; }
    double GetTimeInQticks() const override { return qticks; }
    void SetTimeInQticks(double t) override { qticks = t; }
    bool IsPaused() const override { return paused; }
    // 140 beats a minute at 16 qticks a beat: 60 seconds become 2240 qticks. Negative seconds
    // clamp to 0, whereas SetTimeInQticks stores what it is given.
    void SetTime(double seconds) override { qticks = (seconds < 0.0 ? 0.0 : seconds) * 140.0 / 60.0 * 16.0; }
    double GetTime() const override { return qticks / 16.0 * 60.0 / 140.0; }
    bool IsKeyDown(int code) override { return keysDown.count(code) > 0; }
    Studio::Tracker* GetTracker() const override { return tracker; }
    void ForgetTracker(Studio::Tracker* window) override
    {
        // Another window leaves the current tracker in place.
        if (window == tracker)
            tracker = nullptr;
    }
    void OpenCameraEditor(Studio::Block* block) override { cameraEditorBlocks.push_back(block); }
    Studio::ProbeMonitor* CreateProbeMonitor() override
    {
        Studio::ProbeMonitor* monitor = new Studio::ProbeMonitor(skin);
        root->AddChild(monitor);
        monitor->Show();
        monitor->Focus();
        monitors.push_back(monitor);
        return monitor;
    }

    // The widget's top-left corner in window coordinates.
    static Math::Vector2t<int> At(GUI::Widget* w) { return w->GetParentOrigin() + w->GetPosition(); }

    ProbeProxy* probes = nullptr;
    Studio::SyncData* syncData = nullptr;
    int flushes = 0;
    Application* application = nullptr;
    double qticks = 0.0;
    bool paused = true;
    std::set<int> keysDown;
    // GetTracker answers from this field; a derived fixture's own tracker member hides it and
    // leaves it null.
    Studio::Tracker* tracker = nullptr;
    std::vector<Studio::Block*> cameraEditorBlocks;
    std::vector<Studio::ProbeMonitor*> monitors;
};

} // namespace ToolTesting
